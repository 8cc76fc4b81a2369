#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Fwd.h"

namespace engine {

// The built-in resources store: the folder "Resources" inside the package folder
// (Application::GetStreamingAssetsPath() + "/Resources"). A resource is named by its path below that
// folder without the extension ("ResourceFileList" is Resources/ResourceFileList.txt); its kind comes
// from the extension (AssetTypeFromExtension) unless a type is asked for. Main thread only.
class Resources {
public:
    // The same object for the same path and kind until it is unloaded; null when there is no such
    // file. A path that is absolute or climbs out with ".." is refused with an error log.
    static Asset* Load(const std::string& path, AssetType type = AssetType::Any);
    template <class T>
    static T* Load(const std::string& path) {
        return dynamic_cast<T*>(Load(path, T::StaticType));
    }
    // Done in the next frame; reading the asset of an unfinished request loads it at once.
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path, AssetType type = AssetType::Any);
    // Destroys and frees an asset the engine holds (a resource, or an asset of a bundle or left by
    // one); the next load makes a new object. Anything else is left alone.
    static void UnloadAsset(Asset* asset);
    // The sweep of unreferenced assets: frees resources and assets left by Unload(false) that have no
    // users (Asset::AddUser), and assets destroyed by someone else. Done at once.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    // Application::GetStreamingAssetsPath() + "/Resources".
    static std::string GetRootPath();
};

}  // namespace engine
