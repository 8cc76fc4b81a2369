/*
 * Loads plain tiles from JSON assets and holds their sprite and colour. LoadTile is registered as
 * the factory for its asset type during static initialisation. The Lua registration at the end
 * also covers the base class that the tile kinds share.
 */
#include "engine/tilemap/Tile.h"

#include "engine/lua/Register.h"
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/tilemap/detail/TileAssetJson.h"

namespace engine {

Sprite* Tile::GetSprite(Vector3Int) const { return GetSprite(); }

Sprite* Tile::GetSprite() const { return m_sprite.Get(); }

void Tile::SetSprite(Sprite* sprite) { m_sprite = Ref<Sprite>(sprite); }

namespace {

std::unique_ptr<Asset> LoadTile(const std::string& path, std::string bytes, AssetLoadContext& context) {
    const auto j = detail::ParseTileJson("tile", path, bytes);
    auto tile = std::make_unique<Tile>(path);
    tile->SetName(path);
    tile->SetSprite(detail::TileSprite(j, "sprite", "tile", path, context));
    if (j.contains("color")) {
        const auto& c = j["color"];
        // The checks run from left to right: it must be an array before its size and elements mean
        // anything. Alpha is required, so [1, 1, 1] throws. The numbers are not clamped to 0..1.
        if (!c.is_array() || c.size() != 4 || !std::all_of(c.begin(), c.end(), [](auto& v) { return v.is_number(); }))
            throw Error("tile '" + path + "': 'color' must be 4 numbers");
        tile->SetColor({c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()});
    }
    return tile;
}

const bool g_registered = (RegisterAssetFactory(AssetType::Tile, &LoadTile), true);

}  // namespace

ENGINE_REGISTER(Tile) {
    // TileBase is registered here, ahead of Tile, which names it as its base.
    lua::Class<TileBase>("engine.Tilemaps.TileBase").Base<Asset>();
    // The lambda picks the GetSprite overload without a cell, since a bare member pointer would be
    // ambiguous between the two.
    lua::Class<Tile>("engine.Tilemaps.Tile").Base<TileBase>()
        .Property("sprite", [](Tile& t) { return t.GetSprite(); }, &Tile::SetSprite)
        .Property("color", &Tile::GetColor, &Tile::SetColor);
}

}  // namespace engine
