/*
 * Translates between corner masks and tiles, and builds terrain tiles from JSON. A rule's position
 * in m_TilingRules is its mask, so GetTile goes from mask to tile and GetTileIndex goes back; the
 * round trip holds only while no sub-tile is listed under two masks. The loader keeps the order of
 * the JSON rules for that reason. It is registered during static initialisation and ends with an
 * error on the first malformed entry, so no partly filled terrain is returned.
 */
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"

#include <cmath>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/core/Random.h"
#include "engine/lua/Register.h"
#include "engine/render/Sprite.h"

namespace VIror {

int XTerrainTile::GetTileIndex(engine::TileBase* tile) {
    if (!tile) return -1;
    const int id = tile->GetInstanceID();
    if (auto it = m_cacheTileIndexMap.find(id); it != m_cacheTileIndexMap.end()) return it->second;
    int found = -1;
    // The break leaves only the inner loop; the test of found ends the outer one. A tile listed in
    // rules 3 and 7 is therefore reported as 3.
    for (size_t i = 0; i < m_TilingRules.size() && found < 0; ++i)
        for (const auto& sub : m_TilingRules[i].m_SubTiles)
            if (sub.Get() == tile) {
                found = static_cast<int>(i);
                break;
            }
    // A miss is cached as -1 too. After m_TilingRules changes, ResetCache has to be called or old
    // answers, misses included, stay in use.
    m_cacheTileIndexMap.emplace(id, found);
    return found;
}

int32_t XTerrainTile::VariantSeed(int x, int y) {
    // Computed in 64 bits because x * 32769 can overflow a signed int; only the low 32 bits are
    // used. The later steps are unsigned, where wrap-around is defined: at x = 0 the subtraction
    // below gives 3042247135. Changing a constant or the order of steps can change the variants
    // that cells show.
    const int64_t a = int64_t{x} * 32769 + 0xABCD1234LL;
    const uint32_t low = static_cast<uint32_t>(a);
    const uint32_t b = (low >> 11) ^ static_cast<uint32_t>(y) ^ (static_cast<uint32_t>(x) * 32769u - 1252720161u);
    const uint32_t c = b * 129u;
    return static_cast<int32_t>((c + 88294316u) ^ (c * 2048u + 1620568064u));
}

engine::TileBase* XTerrainTile::GetTile(int index, engine::Vector3Int position) const {
    if (index < 0 || index >= static_cast<int>(m_TilingRules.size())) return nullptr;
    const auto& subs = m_TilingRules[static_cast<size_t>(index)].m_SubTiles;
    if (subs.empty()) return nullptr;
    // A single variant needs no choice, so the shared random stream is left untouched.
    if (subs.size() == 1) return subs[0].Get();
    // The engine's shared stream, seeded per cell: the variant depends on the cell alone.
    engine::Random::InitState(static_cast<uint32_t>(VariantSeed(position.x, position.y)));
    const float v = engine::Random::Value();
    // With 3 sub-tiles, v = 0.5 gives floor(1.5), slot 1. A v of 1 would give slot 3, one past the
    // end, which the next line pulls back to the last slot.
    size_t pick = static_cast<size_t>(std::floor(v * static_cast<float>(subs.size())));
    if (pick >= subs.size()) pick = subs.size() - 1;
    engine::TileBase* tile = subs[pick].Get();
    // An empty slot shows slot 0 instead, so in a rule of A, null, B the first variant is chosen
    // for two slots out of three. The result is null only if slot 0 is empty too.
    return tile ? tile : subs[0].Get();
}

engine::Sprite* XTerrainTile::GetSprite(engine::Vector3Int cell) const {
    if (!m_TilingRules.empty() && !m_TilingRules[0].m_SubTiles.empty())
        if (engine::TileBase* first = m_TilingRules[0].m_SubTiles[0].Get()) return first->GetSprite(cell);
    // Without a first sub-tile the terrain's own sprite is shown, the one the loader takes from
    // "sprite".
    return engine::Tile::GetSprite(cell);
}

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw engine::Error("terrain tile '" + path + "': " + why);
}

// {"userData": int, "sprite": path, "rules": [[tile path or null, ...], ...]} (at most 16 rules).
std::unique_ptr<engine::Asset> LoadTerrainTile(const std::string& path, std::string bytes,
                                               engine::AssetLoadContext& context) {
    const auto j = engine::ParseJson(bytes, "terrain tile '" + path + "'");
    if (!j.is_object()) Fail(path, "not a JSON object");
    auto tile = std::make_unique<XTerrainTile>(path);
    tile->SetName(path);
    if (j.contains("userData")) {
        const auto& v = j["userData"];
        // Compared as long long, so that 2147483648 is refused here instead of wrapping in the
        // cast to int.
        if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
            Fail(path, "'userData' must be a 32-bit integer");
        tile->m_UserData = static_cast<int>(v.get<long long>());
    }
    if (j.contains("sprite")) {
        if (!j["sprite"].is_string()) Fail(path, "'sprite' must be an asset path");
        // The cast gives null both for a missing asset and for one of another class, and both end
        // in the same error.
        auto* sprite = dynamic_cast<engine::Sprite*>(context.Load(j["sprite"].get<std::string>(), engine::AssetType::Sprite));
        if (!sprite) Fail(path, "sprite " + engine::JsonBrief(j["sprite"]) + " is not in bundle '" + context.GetSourceName() + "'");
        tile->SetSprite(sprite);
    }
    if (j.contains("rules")) {
        const auto& rules = j["rules"];
        if (!rules.is_array()) Fail(path, "'rules' must be an array, got " + engine::JsonBrief(rules));
        // Sixteen rules cover the masks 0 to 15. Fewer are accepted; GetTile then gives null for
        // the masks beyond the last rule.
        if (rules.size() > static_cast<size_t>(XTerrainTile::MaxLength))
            Fail(path, "'rules' holds " + std::to_string(rules.size()) + " rules, at most 16 are allowed");
        for (size_t i = 0; i < rules.size(); ++i) {
            const auto& subs = rules[i];
            if (!subs.is_array()) Fail(path, "rule " + std::to_string(i) + " must be an array, got " + engine::JsonBrief(subs));
            XTerrainTile::TilingRule rule;
            // Removes the slot a new rule starts with, so that the first listed sub-tile lands in
            // slot 0.
            rule.m_SubTiles.clear();
            for (const auto& s : subs) {
                if (s.is_null()) {
                    rule.m_SubTiles.emplace_back();
                    continue;
                }
                if (!s.is_string()) Fail(path, "rule " + std::to_string(i) + ": a sub-tile must be an asset path or null, got " + engine::JsonBrief(s));
                auto* sub = dynamic_cast<engine::TileBase*>(context.Load(s.get<std::string>(), engine::AssetType::Tile));
                if (!sub) Fail(path, "rule " + std::to_string(i) + ": tile " + engine::JsonBrief(s) + " is not in bundle '" + context.GetSourceName() + "'");
                rule.m_SubTiles.emplace_back(sub);
            }
            // An empty array becomes one empty slot and still takes its place in the list, so the
            // rules after it keep their masks.
            if (rule.m_SubTiles.empty()) rule.m_SubTiles.emplace_back();
            tile->m_TilingRules.push_back(std::move(rule));
        }
    }
    return tile;
}

// The comma expression exists for its side effect: the factory is registered while this constant
// is initialised.
const bool g_registered = (engine::RegisterAssetFactory(engine::AssetType::TerrainTile, &LoadTerrainTile), true);

}  // namespace

ENGINE_REGISTER(XTerrainTile) {
    using T = XTerrainTile;
    engine::lua::Class<T>("VIror.XTerrainTile")
        .Base<engine::Tile>()
        .Constant("MaxLength", T::MaxLength)
        .Field("m_UserData", &T::m_UserData)
        .Method("GetTileIndex", &T::GetTileIndex)
        .Method("GetTile", [](T& t, int index, engine::Vector3Int pos) { return t.GetTile(index, pos); })
        .Method("ResetCache", &T::ResetCache);
}

}  // namespace VIror
