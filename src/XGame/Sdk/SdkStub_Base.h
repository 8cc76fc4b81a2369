#pragma once
#include "XGame/Sdk/ISdkStub.h"
#include "XGame/Sdk/ISdkStubClient.h"

namespace VIror {

// A stub whose calls do nothing; the getters answer their defaults. The client outlives the stub.
class SdkStub_Base : public ISdkStub {
public:
    explicit SdkStub_Base(ISdkStubClient* client) : _client(client) {}
    ISdkStubClient* client() const { return _client; }

    void Login(const std::string&) override {}
    void Pay(const std::string&) override {}
    void Analytics(const std::string&) override {}
    void CallSdk(const std::string&, const std::string&) override {}
    std::string GetStringDef(const std::string&, const std::string& def) override { return def; }
    int GetIntDef(const std::string&, int def) override { return def; }
    bool GetBoolDef(const std::string&, bool def) override { return def; }

protected:
    ISdkStubClient* _client;
};

}  // namespace VIror
