#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// Kind of asset, as stored in the bundle index and asked for by loaders. Any matches every kind.
// The numeric values are written into bundle files: never reorder, only append.
enum class AssetType : std::uint8_t {
    Any = 0,
    Text = 1,
    Texture = 2,
    Sprite = 3,
    Template = 4,
    Scene = 5,
    Tile = 6,
    RuleTile = 7,
    Material = 8,
    AudioClip = 9,
    SkeletonData = 10,
    UIPackage = 11,
    ComputeShader = 12,
    Data = 13,
    Manifest = 14,
    TerrainTile = 15,
};
constexpr int AssetTypeCount = 16;

// "Text", "Texture", ... ("Any" for Any).
const char* AssetTypeName(AssetType type);
// Parses the names AssetTypeName answers (exact spelling); false for anything else.
bool ParseAssetType(std::string_view name, AssetType& out);
// The kind a source file holds by default, from its extension with or without the dot (".png",
// "lua"); case-insensitive. Unknown extensions hold Text (raw bytes).
AssetType AssetTypeFromExtension(std::string_view extension);

}  // namespace engine
