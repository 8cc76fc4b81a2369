/*
 * Forwards each SDK call to the static Java method of the same name and returns the getters'
 * answers as they come. The constructor finds the class, then builds the scene object whose
 * AndroidBridge points back at this stub; the destructor cuts that link.
 */
#include "XGame/Sdk/SdkStub_Android.h"

#include <algorithm>

#include "XGame/Sdk/AndroidBridge.h"
#include "engine/core/GameObject.h"

namespace VIror {

std::string SdkStub_Android::JniClassName() {
    std::string name = ContextClassName;
    // JNI names classes with slashes: "com.viror.game.SdkContext" becomes
    // "com/viror/game/SdkContext".
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

SdkStub_Android::SdkStub_Android(ISdkStubClient* client) : SdkStub_Base(client) {
    // This comes first because it throws when the class is absent, and by then no scene object has
    // been made.
    _bridgeContext = std::make_unique<engine::java::AndroidJavaClass>(JniClassName());
    engine::GameObject* go = engine::GameObject::Create(StubObjectName);
    engine::GameObject::DontDestroyOnLoad(go);
    auto* bridge = go->AddComponent<AndroidBridge>();
    bridge->androidStub = this;
    m_bridge = bridge;
}

SdkStub_Android::~SdkStub_Android() {
    // The scene object can outlive the stub, so its back pointer is cleared.
    if (AndroidBridge* bridge = GetBridge()) bridge->androidStub = nullptr;
}

AndroidBridge* SdkStub_Android::GetBridge() const { return static_cast<AndroidBridge*>(m_bridge.Get()); }

void SdkStub_Android::Login(const std::string& param) { _bridgeContext->CallStatic("Login", {param}); }
void SdkStub_Android::Pay(const std::string& param) { _bridgeContext->CallStatic("Pay", {param}); }
void SdkStub_Android::Analytics(const std::string& param) { _bridgeContext->CallStatic("Analytics", {param}); }
void SdkStub_Android::CallSdk(const std::string& param1, const std::string& param2) {
    _bridgeContext->CallStatic("CallSdk", {param1, param2});
}
std::string SdkStub_Android::GetStringDef(const std::string& key, const std::string& def) {
    return _bridgeContext->CallStaticString("GetStringDef", {key, def});
}
int SdkStub_Android::GetIntDef(const std::string& key, int def) {
    return _bridgeContext->CallStaticInt("GetIntDef", {key, def});
}
bool SdkStub_Android::GetBoolDef(const std::string& key, bool def) {
    return _bridgeContext->CallStaticBool("GetBoolDef", {key, def});
}

}  // namespace VIror
