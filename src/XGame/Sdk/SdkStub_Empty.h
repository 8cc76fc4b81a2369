#pragma once
#include "VIror/Core/Util/JsonConfig.h"
#include "XGame/Sdk/SdkStub_Base.h"

namespace VIror {

// No shell: the settings come from "sdkconfig.json" (found through the asset search roots). A file
// that is missing gives the defaults; one that does not parse is logged and gives the defaults too.
class SdkStub_Empty : public SdkStub_Base {
public:
    static constexpr const char* ConfigFileName = "sdkconfig.json";
    explicit SdkStub_Empty(ISdkStubClient* client);

    std::string GetStringDef(const std::string& key, const std::string& def) override;
    int GetIntDef(const std::string& key, int def) override;
    bool GetBoolDef(const std::string& key, bool def) override;

protected:
    JsonConfig _jsonConfig;
};

}  // namespace VIror
