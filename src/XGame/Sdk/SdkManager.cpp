/*
 * Chooses the SDK stub for the running platform and turns shell messages into events for
 * listeners. OnInit hands this manager to the stub as its client, and messages delivered to
 * OnMessageEvent go out through the event manager.
 */
#include "XGame/Sdk/SdkManager.h"

#include "XGame/Sdk/SdkStub_Android.h"
#include "XGame/Sdk/SdkStub_Empty.h"
#include "XGame/Sdk/SdkStub_iOS.h"
#include "engine/core/Application.h"
#include "engine/java/JavaBridge.h"
#include "engine/lua/Register.h"

namespace VIror {

void SdkManager::OnInit() {
    switch (engine::Application::GetPlatform()) {
    case engine::RuntimePlatform::Android:
        try {
            // If the constructor throws, nothing has been assigned yet, and the handler installs
            // the empty stub instead. Other exception types pass through to the caller.
            _platformSdk = std::make_unique<SdkStub_Android>(this);
        } catch (const engine::java::JavaException&) {
            // The shell's class is not there: a debug build without the shell.
            _platformSdk = std::make_unique<SdkStub_Empty>(this);
        }
        break;
    case engine::RuntimePlatform::IPhonePlayer:
        _platformSdk = std::make_unique<SdkStub_iOS>(this);
        break;
    default:
        _platformSdk = std::make_unique<SdkStub_Empty>(this);
        break;
    }
}

EventManager* SdkManager::GetEventManager() {
    // Created on first request, so listeners can be added before the first message arrives.
    if (!_eventManger) _eventManger = std::make_unique<EventManager>();
    return _eventManger.get();
}

void SdkManager::OnMessageEvent(const std::string& type, const std::string& param) {
    _msgEventData->type = type;
    _msgEventData->param = param;
    // The event carries a pointer to one object that is refilled for each message. A listener that
    // needs the values later must copy them.
    GetEventManager()->DispatchEvent(SdkMsgEvent, std::any(_msgEventData.get()));
}

ENGINE_REGISTER(SdkManager) {
    using M = SdkManager;
    // SdkMsgEvent is writable from Lua, and OnMessageEvent reads it at each dispatch, so a new
    // name applies from the next message on.
    engine::lua::Class<M>("VIror.SdkManager")
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Static("DestoryInstance", [] { M::DestoryInstance(); })
        .StaticProperty("SdkMsgEvent", [] { return M::SdkMsgEvent; }, [](const std::string& name) { M::SdkMsgEvent = name; })
        .Property("EventManager", &M::GetEventManager)
        .Method("CallLogin", &M::CallLogin)
        .Method("CallPay", &M::CallPay)
        .Method("CallAnalytics", &M::CallAnalytics)
        .Method("CallSdk", &M::CallSdk)
        .Method("GetStringDef", &M::GetStringDef)
        .Method("GetIntDef", &M::GetIntDef)
        .Method("GetBoolDef", &M::GetBoolDef)
        .Method("OnMessageEvent", &M::OnMessageEvent);
    engine::lua::Class<M::SdkMsgEventData>("VIror.SdkManager.SdkMsgEventData")
        .Field("type", &M::SdkMsgEventData::type)
        .Field("param", &M::SdkMsgEventData::param);
}

}  // namespace VIror
