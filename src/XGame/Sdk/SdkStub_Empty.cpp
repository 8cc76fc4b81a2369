#include "XGame/Sdk/SdkStub_Empty.h"

#include "engine/core/Debug.h"

namespace VIror {

SdkStub_Empty::SdkStub_Empty(ISdkStubClient* client) : SdkStub_Base(client) {
    try {
        _jsonConfig.LoadFileAsync(ConfigFileName, nullptr);
    } catch (const std::exception& e) {
        // A broken settings file must not take the SDK door down: the scripts get their defaults.
        engine::Debug::LogError(std::string(ConfigFileName) + " is ignored: " + e.what());
    }
}

std::string SdkStub_Empty::GetStringDef(const std::string& key, const std::string& def) {
    return _jsonConfig.GetStringConfigDef(key, def);
}
int SdkStub_Empty::GetIntDef(const std::string& key, int def) { return _jsonConfig.GetIntConfigDef(key, def); }
bool SdkStub_Empty::GetBoolDef(const std::string& key, bool def) { return _jsonConfig.GetBoolConfigDef(key, def); }

}  // namespace VIror
