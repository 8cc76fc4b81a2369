#include "engine/assets/Asset.h"

#include "engine/lua/Register.h"

#include <utility>

namespace engine {

Asset::Asset(AssetType type, std::string assetPath) : m_type(type), m_assetPath(std::move(assetPath)) {
    // The object name is the file name without folders and extension, as scripts and logs show it.
    std::string name = m_assetPath;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    SetName(std::move(name));
}

ENGINE_REGISTER(Asset) {
    lua::Class<Asset>("engine.Asset").Base<Object>()
        .Property("assetPath", &Asset::GetAssetPath);
}

}  // namespace engine
