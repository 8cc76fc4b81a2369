#pragma once
#include <string>

namespace VIror {

// What the SDK shell offers, whichever shell (or none) the platform has.
class ISdkStub {
public:
    virtual ~ISdkStub() = default;
    virtual void Login(const std::string& param) = 0;
    virtual void Pay(const std::string& param) = 0;
    virtual void Analytics(const std::string& param) = 0;
    virtual void CallSdk(const std::string& param1, const std::string& param2) = 0;
    virtual std::string GetStringDef(const std::string& key, const std::string& def) = 0;
    virtual int GetIntDef(const std::string& key, int def) = 0;
    virtual bool GetBoolDef(const std::string& key, bool def) = 0;
};

}  // namespace VIror
