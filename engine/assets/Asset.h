#pragma once
#include <string>

#include "engine/assets/AssetType.h"
#include "engine/base/Object.h"

namespace engine {

// Base of every loaded asset. Owned by the bundle (or the resources store) it came from: callers get
// raw pointers that are good until the asset is unloaded, and keep a Ref<T> to hold one past the
// current call. Main thread only.
class Asset : public Object {
public:
    static constexpr AssetType StaticType = AssetType::Any;

    Asset(AssetType type, std::string assetPath);
    AssetType GetAssetType() const { return m_type; }
    // As stored in the bundle index ("Assets/Res/Manifest.json") or the resources path ("ResourceFileList").
    const std::string& GetAssetPath() const { return m_assetPath; }
    const char* GetTypeName() const override { return "Asset"; }

    // Users: objects that draw, play or otherwise keep using the asset (a renderer, a source) add one
    // while they do. The sweep of unreferenced assets (Resources::UnloadUnusedAssets) frees only
    // assets without users. Unloading a bundle with its objects destroys them regardless.
    void AddUser() { ++m_users; }
    void RemoveUser() {
        if (m_users > 0) --m_users;
    }
    int GetUserCount() const { return m_users; }

private:
    AssetType m_type;
    std::string m_assetPath;
    int m_users = 0;
};

}  // namespace engine
