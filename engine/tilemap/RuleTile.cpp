/*
 * Loads rule tiles from JSON assets and answers the same default sprite for whichever cell asks.
 * The static initialiser registers LoadRuleTile as the factory for its asset type, and the loader
 * builds the tile through its public setters.
 */
#include "engine/tilemap/RuleTile.h"

#include "engine/lua/Register.h"
#include "engine/render/Sprite.h"

#include <cstdint>

#include "engine/render/Sprite.h"
#include "engine/tilemap/detail/TileAssetJson.h"

namespace engine {

Sprite* RuleTile::GetSprite(Vector3Int) const { return GetDefaultSprite(); }

Sprite* RuleTile::GetDefaultSprite() const { return m_defaultSprite.Get(); }

void RuleTile::SetDefaultSprite(Sprite* sprite) { m_defaultSprite = Ref<Sprite>(sprite); }

namespace {

// A failed check throws, and the unique_ptr then frees the half-built tile, so no partly loaded
// tile is returned.
std::unique_ptr<Asset> LoadRuleTile(const std::string& path, std::string bytes, AssetLoadContext& context) {
    const auto j = detail::ParseTileJson("rule tile", path, bytes);
    auto tile = std::make_unique<RuleTile>(path);
    tile->SetName(path);
    tile->SetDefaultSprite(detail::TileSprite(j, "defaultSprite", "rule tile", path, context));
    if (j.contains("userData")) {
        const auto& v = j["userData"];
        // The type test comes first, so get is not called on a string or an object; 3.0 is refused
        // too, being stored as a float. The value is read as long long to compare it with the int
        // limits before it is narrowed.
        if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
            throw Error("rule tile '" + path + "': 'userData' must be a 32-bit integer");
        tile->m_UserData = static_cast<int>(v.get<long long>());
    }
    return tile;
}

const bool g_registered = (RegisterAssetFactory(AssetType::RuleTile, &LoadRuleTile), true);

}  // namespace

ENGINE_REGISTER(RuleTile) {
    lua::Class<RuleTile>("engine.Tilemaps.RuleTile").Base<TileBase>()
        .Property("m_DefaultSprite", &RuleTile::GetDefaultSprite, &RuleTile::SetDefaultSprite);
}

}  // namespace engine
