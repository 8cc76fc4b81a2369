/*
 * Maps a tag and a type number to a tile, loading the asset when it is first asked for.
 * Registrations end in Add, which files a TileRes in the tag's dictionary; the tile getters go
 * through Load, which finds that entry and fills in its tile. Registration has to come before the
 * lookup, since asking for an unknown type returns null and creates nothing.
 */
#include "XGame/Scene_Home/MainSceneMgr.h"

#include <optional>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"
#include "engine/tilemap/RuleTile.h"

namespace VIror {

// Both tables are keyed by the tag values of this moment. A tag changed later leaves its old key
// behind, and lookups with the new value miss.
MainSceneMgr::MainSceneMgr() {
    const std::pair<int, const char*> names[] = {
        {TerrainWaterTag, "Ground/Terrain/TerrainWater"}, {TerrainCanalTag, "Ground/Terrain/TerrainCanal"},
        {TerrainLandTag, "Ground/Terrain/TerrainLand"},   {WaterAnimTag, "Ground/WaterAnim"},
        {RoadTag, "Ground/Road"},                         {WallTag, "Ground/Wall"},
        {BlockTag, "Ground/Block"},                       {FogTag, "Ground/Fog"},
        {SnowTag, "Ground/Snow"},                         {PreviewTag, "Preview"},
        {UnlockTag, "Unlock"},                            {EnvirTag, "Envir"},
    };
    for (const auto& [tag, name] : names) tag2Name.emplace(tag, name);
    auto terrain = std::make_shared<TileResMap>();
    // These four tags point at one dictionary: a type registered under TerrainLandTag is also
    // found through SnowTag, and using the same type number under two of them is a duplicate.
    for (int tag : {TerrainWaterTag, TerrainCanalTag, TerrainLandTag, SnowTag}) tagTileResList.emplace(tag, terrain);
    // Each of these tags gets a dictionary of its own, so type 1 can exist for both roads and
    // walls. PreviewTag, UnlockTag and EnvirTag have a name but no dictionary.
    for (int tag : {WaterAnimTag, RoadTag, WallTag, BlockTag, FogTag})
        tagTileResList.emplace(tag, std::make_shared<TileResMap>());
    // With the default tags this is 1 | 2 | 4 = 7. SnowTag is left out although it shares the
    // terrain dictionary, so GetTile does not demand an XTerrainTile for it.
    terrainCode = TerrainWaterTag | TerrainCanalTag | TerrainLandTag;
}

void MainSceneMgr::Add(int tilemapTag, int type, std::shared_ptr<TileRes> res) {
    auto it = tagTileResList.find(tilemapTag);
    // A tag without a dictionary drops the registration silently; only a duplicate type throws.
    if (it == tagTileResList.end()) return;
    if (!it->second->emplace(type, std::move(res)).second)
        throw engine::Error("MainSceneMgr: an entry with the same key already exists: tag " + std::to_string(tilemapTag) +
                            ", type " + std::to_string(type));
}

void MainSceneMgr::AddTileCondfig(int tilemapTag, int type, const std::string& path,
                                  const std::vector<int>* excluTagList, std::vector<float> fConfigList,
                                  std::vector<std::string> strConfigList) {
    auto res = std::make_shared<TileRes>();
    res->path = path;
    res->tilemapCode = tilemapTag;
    // The excluded tags are folded into one bit mask: the list {16, 32} gives 48. Repeated tags
    // change nothing, and a null list leaves 0.
    if (excluTagList)
        for (int tag : *excluTagList) res->excluCode |= tag;
    res->fConfig = std::move(fConfigList);
    res->strConfig = std::move(strConfigList);
    Add(tilemapTag, type, std::move(res));
}

// Only the path is filled in, here and in the wall and terrain variants. Their tilemapCode and
// excluCode stay 0, so readers of those fields must not expect the tag there.
void MainSceneMgr::AddRoadConfig(int type, const std::string& path) {
    auto res = std::make_shared<TileRes>();
    res->path = path;
    Add(RoadTag, type, std::move(res));
}

void MainSceneMgr::AddWallConfig(int type, const std::string& path) {
    auto res = std::make_shared<TileRes>();
    res->path = path;
    Add(WallTag, type, std::move(res));
}

void MainSceneMgr::AddTerrainConfig(int type, const std::string& path) {
    auto res = std::make_shared<TileRes>();
    res->path = path;
    // Filed under the land tag but in the shared terrain dictionary, so a type already taken by
    // water, canal or snow throws too.
    Add(TerrainLandTag, type, std::move(res));
}

// Hands out the live dictionary, not a copy: changes made through the pointer show up in later
// lookups, for every tag that shares it.
std::shared_ptr<MainSceneMgr::TileResMap> MainSceneMgr::GetTilemapRes(int tilemapTag) const {
    auto it = tagTileResList.find(tilemapTag);
    return it == tagTileResList.end() ? nullptr : it->second;
}

// Looks up without loading, so the entry's tile can still be null until one of the tile getters
// has been called for it.
std::shared_ptr<MainSceneMgr::TileRes> MainSceneMgr::GetTileRes(int tilemapTag, int type) const {
    auto map = GetTilemapRes(tilemapTag);
    if (!map) return nullptr;
    auto it = map->find(type);
    return it == map->end() ? nullptr : it->second;
}

std::shared_ptr<MainSceneMgr::TileRes> MainSceneMgr::Load(int tilemapTag, int type) {
    auto res = GetTileRes(tilemapTag, type);
    if (!res) return nullptr;
    // A non-null assetObject marks the entry as loaded. When LoadAsset gives no handle it stays
    // null, and the next request tries again.
    if (!res->assetObject) {
        AssetObject* handle = AssetManager::Instance()->LoadAsset(res->path, engine::AssetType::Any);
        // An asset of another class leaves tile null but still sets assetObject below, so it is
        // not loaded again.
        res->tile = handle ? handle->assetAs<engine::TileBase>() : nullptr;
        res->assetObject = handle;
        // The registry's one claim, never given back: tiles stay loaded for the process.
        if (handle) handle->Retain();
    }
    return res;
}

engine::TileBase* MainSceneMgr::GetTile(int tilemapTag, int type) {
    auto res = Load(tilemapTag, type);
    if (!res) return nullptr;
    // Tags outside the terrain bits return here with no check of the tile's class or type number.
    if ((tilemapTag & terrainCode) == 0) return res->tile.Get();
    auto* terrain = dynamic_cast<XTerrainTile*>(res->tile.Get());
    // A mismatch is only logged. A terrain tile with the wrong m_UserData is still returned, while
    // a tile of another class becomes null through the cast, so callers must handle null.
    if (!terrain || terrain->m_UserData != type) XDebug::LogError("GetTile type:{0}-{1}", tilemapTag, type);
    return terrain;
}

// Null without a log means the type is not registered; null with a log means it did not load or is
// not a RuleTile. A RuleTile whose m_UserData differs is logged and still returned.
engine::RuleTile* MainSceneMgr::GetRoadTile(int type) {
    auto res = Load(RoadTag, type);
    if (!res) return nullptr;
    auto* rule = dynamic_cast<engine::RuleTile*>(res->tile.Get());
    if (!rule || rule->m_UserData != type) XDebug::LogError("GetRoadTile type:{0}", type);
    return rule;
}

engine::RuleTile* MainSceneMgr::GetWallTile(int type) {
    auto res = Load(WallTag, type);
    if (!res) return nullptr;
    auto* rule = dynamic_cast<engine::RuleTile*>(res->tile.Get());
    if (!rule || rule->m_UserData != type) XDebug::LogError("GetWallTile type:{0}", type);
    return rule;
}

XTerrainTile* MainSceneMgr::GetTerrainTile(int type) {
    auto res = Load(TerrainLandTag, type);
    if (!res) return nullptr;
    auto* terrain = dynamic_cast<XTerrainTile*>(res->tile.Get());
    if (!terrain || terrain->m_UserData != type) XDebug::LogError("GetTerrainTile type:{0}", type);
    return terrain;
}

std::string MainSceneMgr::GetTilemapNameWithTag(int tagName) const {
    auto it = tag2Name.find(tagName);
    // An unknown tag yields its decimal value, so 512 gives "512" rather than an empty name.
    return it == tag2Name.end() ? std::to_string(tagName) : it->second;
}

ENGINE_REGISTER(MainSceneMgr) {
    using R = MainSceneMgr::TileRes;
    // Scripts can read assetObject but not set it. A tile set by script before the first load is
    // overwritten when Load runs.
    engine::lua::Class<R>("VIror.MainSceneMgr.TileRes")
        .Constructor<>()
        .Field("path", &R::path)
        .Property("tile", [](R& r) { return r.tile.Get(); }, [](R& r, engine::TileBase* t) { r.tile = t; })
        .Property("assetObject", [](R& r) { return r.assetObject; })
        .Field("tilemapCode", &R::tilemapCode)
        .Field("excluCode", &R::excluCode)
        .Field("fConfig", &R::fConfig)
        .Field("strConfig", &R::strConfig);
    using M = MainSceneMgr;
    auto cls = engine::lua::Class<M>("VIror.MainSceneMgr");
    cls.StaticProperty("Instance", [] { return M::Instance(); })
        .Method("AddTileCondfig",
                [](M& m, int tag, int type, const std::string& path, std::optional<std::vector<int>> exclu,
                   std::optional<std::vector<float>> f, std::optional<std::vector<std::string>> s) {
                    // A nil list from Lua arrives as an empty optional and becomes a null pointer
                    // or an empty vector. The pointer to exclu is good for this call only, which
                    // is enough because its bits are folded at once.
                    m.AddTileCondfig(tag, type, path, exclu ? &*exclu : nullptr, f.value_or(std::vector<float>{}),
                                     s.value_or(std::vector<std::string>{}));
                })
        .Method("AddRoadConfig", &M::AddRoadConfig)
        .Method("AddWallConfig", &M::AddWallConfig)
        .Method("AddTerrainConfig", &M::AddTerrainConfig)
        .Method("GetTile", &M::GetTile)
        .Method("GetTileRes", &M::GetTileRes)
        // The tag's dictionary as a table {[type] = TileRes} (a copy of the dictionary holding the
        // entries themselves), or nil.
        .Method("GetTilemapRes",
                [](const M& m, int tag) -> std::optional<M::TileResMap> {
                    auto res = m.GetTilemapRes(tag);
                    if (!res) return std::nullopt;
                    return *res;
                })
        .Method("GetRoadTile", &M::GetRoadTile)
        .Method("GetWallTile", &M::GetWallTile)
        .Method("GetTerrainTile", &M::GetTerrainTile)
        .Method("GetTilemapNameWithTag", &M::GetTilemapNameWithTag);
    struct Tag {
        const char* name;
        int* value;
    };
    const Tag tags[] = {{"TerrainWaterTag", &M::TerrainWaterTag}, {"TerrainCanalTag", &M::TerrainCanalTag},
                        {"TerrainLandTag", &M::TerrainLandTag},   {"WaterAnimTag", &M::WaterAnimTag},
                        {"RoadTag", &M::RoadTag},                 {"WallTag", &M::WallTag},
                        {"BlockTag", &M::BlockTag},               {"FogTag", &M::FogTag},
                        {"SnowTag", &M::SnowTag},                 {"PreviewTag", &M::PreviewTag},
                        {"UnlockTag", &M::UnlockTag},             {"EnvirTag", &M::EnvirTag}};
    // The lambdas capture the pointer by value because the tags array ends with this function,
    // while the static ints it points to live on. Writing a tag does not rekey tables that are
    // already built.
    for (const Tag& t : tags)
        cls.StaticProperty(t.name, [v = t.value] { return *v; }, [v = t.value](int x) { *v = x; });
}

}  // namespace VIror
