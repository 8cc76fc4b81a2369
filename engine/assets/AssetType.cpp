/*
 * Maps asset types to names, names back to types, and source file extensions to types. One name
 * table indexed by the enum value serves both name directions and the script enum, so they agree
 * with each other.
 */
#include "engine/assets/AssetType.h"

#include <cctype>
#include <string>
#include "engine/lua/Register.h"

namespace engine {

namespace {
// The order must follow the numeric values of AssetType. The array size is fixed, so a forgotten
// name leaves a null pointer at the end instead of failing the build.
const char* const Names[AssetTypeCount] = {
    "Any",      "Text",      "Texture",      "Sprite",    "Template",      "Scene", "Tile",     "RuleTile",
    "Material", "AudioClip", "SkeletonData", "UIPackage", "ComputeShader", "Data",  "Manifest",
    "TerrainTile",
};
}

const char* AssetTypeName(AssetType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < AssetTypeCount ? Names[i] : "Unknown";
}

// Accepts "Any" too, and leaves out unchanged when no name matches.
bool ParseAssetType(std::string_view name, AssetType& out) {
    for (int i = 0; i < AssetTypeCount; ++i)
        if (name == Names[i]) {
            out = static_cast<AssetType>(i);
            return true;
        }
    return false;
}

AssetType AssetTypeFromExtension(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    std::string ext(extension);
    // The cast to unsigned char is needed because tolower is undefined for negative values. ".PNG"
    // loses its dot, becomes "png" and answers Texture.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Row {
        const char* ext;
        AssetType type;
    };
    static const Row Rows[] = {
        {"png", AssetType::Texture},        {"jpg", AssetType::Texture},       {"jpeg", AssetType::Texture},
        {"wav", AssetType::AudioClip},      {"prefab", AssetType::Template},   {"scene", AssetType::Scene},
        {"tile", AssetType::Tile},          {"ruletile", AssetType::RuleTile},  {"terraintile", AssetType::TerrainTile},
        {"mat", AssetType::Material},       {"skel", AssetType::SkeletonData}, {"uipkg", AssetType::UIPackage},
        {"compute", AssetType::ComputeShader}, {"asset", AssetType::Data},
    };
    for (const Row& r : Rows)
        if (ext == r.ext) return r.type;
    return AssetType::Text;
}


ENGINE_REGISTER(AssetType) {
    auto e = lua::Enum<AssetType>("engine.AssetType");
    for (int i = 0; i < AssetTypeCount; ++i) e.Value(AssetTypeName(static_cast<AssetType>(i)), static_cast<AssetType>(i));
}

}  // namespace engine
