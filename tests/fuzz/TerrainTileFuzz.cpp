// The terrain tile asset over a valid bundle that also holds a sprite and two tiles its rules can
// name; a loaded terrain is then asked for every rule's variant at a few cells.
#include "Fuzz.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "common/BundleWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/base/Error.h"
#include "engine/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    const std::string bundle = testing_support::WriteBundle(
        "fuzz/terrain", {{"Assets/s.sprite", R"({"rect": [0, 0, 10, 10]})", engine::AssetType::Sprite},
                         {"Assets/a.tile", R"({"sprite": "Assets/s.sprite"})", engine::AssetType::Tile},
                         {"Assets/b.tile", "{}", engine::AssetType::Tile},
                         {"Assets/t", fuzz::Text(data, size), engine::AssetType::TerrainTile}});
    engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(bundle, "fuzz/terrain");
    if (!b) __builtin_trap();  // the bundle itself is valid
    if (auto* t = dynamic_cast<VIror::XTerrainTile*>(b->LoadAsset("Assets/t", engine::AssetType::TerrainTile))) {
        for (int i = -1; i <= VIror::XTerrainTile::MaxLength; ++i)
            for (engine::Vector3Int c : {engine::Vector3Int(0, 0, 0), engine::Vector3Int(-7, 1 << 30, 0)})
                if (engine::TileBase* tile = t->GetTile(i, c); tile && t->GetTileIndex(tile) < 0) __builtin_trap();
        (void)t->GetSprite({0, 0, 0});
    }
    b->Unload(true);
    engine::Engine::Shutdown();
    return 0;
}
