#pragma once
#include <string>

namespace VIror {

// Receives the shell's messages.
class ISdkStubClient {
public:
    virtual ~ISdkStubClient() = default;
    virtual void OnMessageEvent(const std::string& type, const std::string& param) = 0;
};

}  // namespace VIror
