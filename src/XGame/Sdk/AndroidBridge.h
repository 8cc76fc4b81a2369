#pragma once
#include <string>

#include "engine/core/Behaviour.h"

namespace VIror {

class SdkStub_Android;

// On the scene object "AndroidStub": the shell sends its messages to OnRecvAndroidMessage.
class AndroidBridge : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "AndroidBridge"; }
    // Parses {"type": ..., "param": ...} (values that are not text are taken in their JSON form) and
    // hands both to the stub's client. Throws engine::Error for text that is not such an object.
    void OnRecvAndroidMessage(const std::string& jsonStr);
    bool ReceiveMessage(std::string_view method, const std::any& argument) override;

    SdkStub_Android* androidStub = nullptr;  // cleared when the stub goes away
};

}  // namespace VIror
