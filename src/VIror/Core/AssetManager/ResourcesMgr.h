#pragma once
#include <memory>
#include <string>
#include <unordered_set>

#include "VIror/Base/Singleton.h"
#include "engine/assets/Fwd.h"
#include "engine/core/Fwd.h"

namespace VIror {

// Guards the engine's built-in resources store with the two lists read at creation:
// "ResourceFileList" (the resources that may be loaded) and "RawFileList" (the package files that
// are copied to "raw/" before their first use). Each list is a text resource with one entry a line
// ("\n" or "\r\n"); empty lines are skipped and entries are taken exactly. Main thread only.
class ResourcesMgr : public Singleton<ResourcesMgr> {
public:
    bool IsResourceExist(const std::string& _assetName) const { return _resourcesList.count(_assetName) != 0; }
    bool IsRawResExist(const std::string& _assetName) const { return _rawAssetsList.count(_assetName) != 0; }
    // The built-in resource of that name when "ResourceFileList" lists it, else an error log and null.
    // The resource stays owned by the store until Unload.
    engine::Asset* LoadSync(const std::string& _assetName);
    std::shared_ptr<engine::ResourceRequest> LoadAsync(const std::string& _assetName);
    // Unloads a resource; scene objects are left alone.
    void Unload(engine::Object* asset);
    void AddRawRes(const std::string& _assetName) { _rawAssetsList.insert(_assetName); }

protected:
    void OnInit() override;

private:
    void ReadConfig(const std::string& fileName, std::unordered_set<std::string>& dataSet);

    std::unordered_set<std::string> _resourcesList;
    std::unordered_set<std::string> _rawAssetsList;
};

}  // namespace VIror
