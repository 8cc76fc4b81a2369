#pragma once
#include <memory>
#include <string>

#include "XGame/Sdk/SdkStub_Base.h"
#include "engine/base/Object.h"
#include "engine/java/AndroidJavaClass.h"
#include "engine/java/JavaBridge.h"

namespace VIror {

class AndroidBridge;

// Talks to the shell's context class through static calls; the shell answers through the scene
// object "AndroidStub" (kept across scene loads), whose AndroidBridge hands the messages to the client.
class SdkStub_Android : public SdkStub_Base {
public:
    // The shell's context class, package with dots; looked up with the dots turned into '/'.
    static inline std::string ContextClassName = "com.viror.game.SdkContext";
    static constexpr const char* StubObjectName = "AndroidStub";
    static std::string JniClassName();

    // Throws engine::java::JavaException when the shell's class is not there.
    explicit SdkStub_Android(ISdkStubClient* client);
    ~SdkStub_Android() override;

    void Login(const std::string& param) override;
    void Pay(const std::string& param) override;
    void Analytics(const std::string& param) override;
    void CallSdk(const std::string& param1, const std::string& param2) override;
    std::string GetStringDef(const std::string& key, const std::string& def) override;
    int GetIntDef(const std::string& key, int def) override;
    bool GetBoolDef(const std::string& key, bool def) override;

    AndroidBridge* GetBridge() const;

private:
    std::unique_ptr<engine::java::AndroidJavaClass> _bridgeContext;
    engine::Ref<engine::Object> m_bridge;
};

}  // namespace VIror
