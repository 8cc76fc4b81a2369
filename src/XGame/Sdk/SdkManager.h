#pragma once
#include <memory>
#include <string>

#include "VIror/Base/Singleton.h"
#include "VIror/Core/Event/EventManager.h"
#include "XGame/Sdk/ISdkStub.h"
#include "XGame/Sdk/ISdkStubClient.h"

namespace VIror {

// The scripts' door to the phone's SDK shell. The stub is chosen at creation: on Android the shell's
// context class when it is there, else the empty stub that reads "sdkconfig.json"; the iPhone stub
// on iPhone; the empty stub everywhere else. Shell messages are dispatched as SdkMsgEvent with one
// reused SdkMsgEventData: listeners copy what they need during the dispatch. Main thread only.
class SdkManager : public Singleton<SdkManager>, public ISdkStubClient {
public:
    struct SdkMsgEventData {
        std::string type;
        std::string param;
    };
    static inline std::string SdkMsgEvent = "SdkMsgEvent";

    void CallLogin(const std::string& param) { _platformSdk->Login(param); }
    void CallPay(const std::string& param) { _platformSdk->Pay(param); }
    void CallAnalytics(const std::string& param) { _platformSdk->Analytics(param); }
    void CallSdk(const std::string& method, const std::string& param) { _platformSdk->CallSdk(method, param); }
    std::string GetStringDef(const std::string& key, const std::string& def) { return _platformSdk->GetStringDef(key, def); }
    int GetIntDef(const std::string& key, int def) { return _platformSdk->GetIntDef(key, def); }
    bool GetBoolDef(const std::string& key, bool def) { return _platformSdk->GetBoolDef(key, def); }

    void OnMessageEvent(const std::string& type, const std::string& param) override;
    EventManager* GetEventManager();

    ISdkStub* GetPlatformSdk() const { return _platformSdk.get(); }
    SdkMsgEventData* GetMsgEventData() const { return _msgEventData.get(); }

protected:
    void OnInit() override;

private:
    std::unique_ptr<ISdkStub> _platformSdk;
    std::unique_ptr<EventManager> _eventManger;
    std::unique_ptr<SdkMsgEventData> _msgEventData = std::make_unique<SdkMsgEventData>();
};

}  // namespace VIror
