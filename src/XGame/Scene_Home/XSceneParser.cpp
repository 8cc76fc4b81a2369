/*
 * Applies flat int lists to the layers of a scene. For block, road, wall and land, the Load
 * functions decode JSON and hand the list to Change, which writes each value into the live byte
 * layer, draws it and then updates the map cell. Restore goes the other way: it reads the bytes as
 * they are and only redraws. Fog and snow are drawn from groups of four ints and write no byte
 * layer. In all of these a missing target is logged and nothing is changed, while a cell outside
 * the scene is skipped and the rest of the list still applies.
 */
#include "XGame/Scene_Home/XSceneParser.h"

#include <array>
#include <cstdint>
#include <exception>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Scene/TilemapScene.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "engine/base/Json.h"
#include "engine/lua/Register.h"
#include "engine/math/ColorUtility.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

namespace {

using engine::Vector3Int;

// Values wrap rather than clamp: 258 becomes 2, 256 becomes 0 and -1 becomes 255.
uint8_t LowByte(int v) { return static_cast<uint8_t>(v & 0xFF); }

// The number of whole groups of `width` in the list; warns once about a trailing part.
size_t WholeGroups(const std::vector<int>& list, size_t width, const char* op) {
    // Five ints at width 2 give 2 groups and a warning about 1 trailing value; the complete groups
    // are still applied.
    if (list.size() % width != 0)
        XDebug::LogWarning("XSceneParser.{0}: {1} trailing value(s) of an incomplete group ignored", op,
                           static_cast<int>(list.size() % width));
    return list.size() / width;
}

MainSceneMgr& Registry() { return *MainSceneMgr::Instance(); }

// The registry's tile of each type of one tag, looked up once per call.
class TileCache {
public:
    explicit TileCache(int tag) : _tag(tag) {}
    engine::TileBase* Get(uint8_t type) {
        // Kept apart from _tiles so that a null answer is remembered as well and not looked up
        // again. The uint8_t index cannot leave the 256 entries, so no range test is needed.
        if (!_known[type]) {
            _known[type] = true;
            _tiles[type] = Registry().GetTile(_tag, type);
        }
        return _tiles[type];
    }

private:
    int _tag;
    std::array<engine::TileBase*, 256> _tiles{};
    std::array<bool, 256> _known{};
};

// The layer a change writes, with its tag and how to draw a value.
enum class Layer { Block, Road, Wall, Land };

struct LayerInfo {
    // op and name are used for log text alone; tag also selects the tilemap, the registry tiles
    // and the map cell entry.
    const char* op;
    const char* name;
    int tag;
};

LayerInfo Info(Layer layer) {
    switch (layer) {
        case Layer::Block: return {"ChangeSceneBlock", "block", MainSceneMgr::BlockTag};
        case Layer::Road: return {"ChangeSceneRoad", "road", MainSceneMgr::RoadTag};
        case Layer::Wall: return {"ChangeSceneWall", "wall", MainSceneMgr::WallTag};
        case Layer::Land: return {"ChangeSceneLand", "terrain", MainSceneMgr::TerrainLandTag};
    }
    return {"", "", 0};
}

const ByteArray* LayerOf(const MainSceneBlock& block, Layer layer) {
    switch (layer) {
        // The address of the block's own member is handed out, so these getters have to keep
        // returning references, and the pointer must not outlive the block.
        case Layer::Block: return &block.GetBlockData();
        case Layer::Road: return &block.GetRoadData();
        case Layer::Wall: return &block.GetWallData();
        case Layer::Land: return &block.GetTerrainData();
    }
    return nullptr;
}

// The home block and its layer, or null after one logged error.
const ByteArray* LiveLayer(MainScene* scene, Layer layer, const char* op, MainSceneBlock*& block) {
    block = scene ? scene->GetMainSceneBlock() : nullptr;
    const ByteArray* data = block ? LayerOf(*block, layer) : nullptr;
    // Two cases end here: there is no home block, or the block holds no buffer for this layer.
    // Callers may use block only when the result is not null.
    if (!data || !*data) {
        XDebug::LogError("XSceneParser.{0}: the home scene has no {1} layer", op, Info(layer).name);
        return nullptr;
    }
    return data;
}

// A null tile is passed on to the callers, which treat it differently: on a tilemap it empties the
// cell, while for land nothing is painted and the old ground stays drawn.
engine::TileBase* TileFor(Layer layer, uint8_t v) {
    switch (layer) {
        case Layer::Block: return Registry().GetTile(MainSceneMgr::BlockTag, v);
        case Layer::Road: return Registry().GetTile(MainSceneMgr::RoadTag, v);
        case Layer::Wall: return Registry().GetWallTile(v);
        case Layer::Land: return Registry().GetTerrainTile(v);
    }
    return nullptr;
}

void Change(MainScene* scene, const std::vector<int>& list, Layer layer) {
    const LayerInfo info = Info(layer);
    MainSceneBlock* block = nullptr;
    const ByteArray* data = LiveLayer(scene, layer, info.op, block);
    if (!data) return;
    const size_t pairs = WholeGroups(list, 2, info.op);
    const ByteArray layerData = *data;  // the block may not swap it during the walk
    const int length = static_cast<int>(layerData->size());
    engine::Tilemap* tilemap = layer == Layer::Land ? nullptr : scene->GetTilemap(info.tag);
    XSceneTerrain* terrain = layer == Layer::Land ? scene->GetSceneTerrain() : nullptr;
    // Logged without returning, because the bytes and the map cells are still updated when the
    // ground cannot be drawn. Restore does return in this case, since drawing is all it does.
    if (layer == Layer::Land && !terrain) XDebug::LogError("XSceneParser.ChangeSceneLand: the home scene has no terrain painter");
    MapCellMgr* cells = scene->GetMCMgr();
    for (size_t p = 0; p < pairs; ++p) {
        const int index = list[2 * p];
        // The test comes before the conversion to a position, so only indices inside the layer are
        // converted.
        if (index < 0 || index >= length) continue;
        const Vector3Int pos = block->GetPositionFromIndex(index);
        // The list holds pairs of index and value: 7, 258 writes byte 2 at index 7.
        const uint8_t v = LowByte(list[2 * p + 1]);
        engine::TileBase* tile = TileFor(layer, v);  // land: fetched before the write
        // The buffer passed here selects the layer that is written. Only the layer's bytes, not
        // its length, are expected to change during the walk, as length was read once above.
        block->SetData(pos, v, layerData);
        if (layer == Layer::Land) {
            if (terrain && tile) terrain->Paint(tile, pos);
        } else if (tilemap) {
            tilemap->SetTile(pos, tile);
        }
        // Runs even when nothing was drawn, so that the map cell follows the byte layer and not
        // the picture.
        if (cells) cells->UpdateMapCellTileRes(info.tag, pos, v);
    }
}

// Here the list holds bare indices, not pairs: 7, 9 redraws two cells, while Change would write
// value 9 at index 7. The value drawn comes from the live layer, so this undoes a preview that
// changed only the tiles.
void Restore(MainScene* scene, const std::vector<int>& list, Layer layer, const char* op) {
    MainSceneBlock* block = nullptr;
    const ByteArray* data = LiveLayer(scene, layer, op, block);
    if (!data) return;
    const ByteArray layerData = *data;
    const int length = static_cast<int>(layerData->size());
    engine::Tilemap* tilemap = layer == Layer::Land ? nullptr : scene->GetTilemap(Info(layer).tag);
    XSceneTerrain* terrain = layer == Layer::Land ? scene->GetSceneTerrain() : nullptr;
    if (layer == Layer::Land && !terrain) {
        XDebug::LogError("XSceneParser.{0}: the home scene has no terrain painter", op);
        return;
    }
    for (int index : list) {
        if (index < 0 || index >= length) continue;
        const Vector3Int pos = block->GetPositionFromIndex(index);
        const uint8_t v = (*layerData)[static_cast<size_t>(index)];
        engine::TileBase* tile = TileFor(layer, v);
        if (layer == Layer::Land) {
            if (tile) terrain->Paint(tile, pos);
        } else if (tilemap) {
            tilemap->SetTile(pos, tile);
        }
    }
}

void Load(MainScene* scene, const std::string& json, Layer layer) {
    // A list that fails to parse leaves the scene as it was; an empty array reaches Change and
    // writes nothing.
    if (auto list = XSceneParser::ParseJson(json)) Change(scene, *list, layer);
}

// The tilemap of a tag and the block, or null after one logged error.
engine::Tilemap* GroupTarget(MainScene* scene, int tag, const char* op, const char* what) {
    SceneBlock* block = scene ? scene->GetSceneBlock() : nullptr;
    engine::Tilemap* tilemap = scene ? scene->GetTilemap(tag) : nullptr;
    // The block is tested although only the tilemap is returned, because the callers dereference
    // GetSceneBlock() right after a non-null answer.
    if (!block || !tilemap) {
        XDebug::LogError("XSceneParser.{0}: the scene has no {1}", op, !block ? "block" : what);
        return nullptr;
    }
    return tilemap;
}

}  // namespace

std::optional<std::vector<int>> XSceneParser::ParseJson(const std::string& jsonStr) {
    // The result is all or nothing: one bad element drops the whole list, so callers never apply
    // half of it. Exceptions from the JSON parser are turned into a log line and nullopt here.
    try {
        const nlohmann::json doc = engine::ParseJson(jsonStr, "layer contents");
        if (!doc.is_array()) {
            // The message goes in as an argument, because the quoted JSON may contain braces,
            // which mark placeholders in the format string.
            XDebug::LogError("{0}", "layer contents: " + engine::JsonBrief(doc) + " is no array");
            return std::nullopt;
        }
        std::vector<int> out;
        out.reserve(doc.size());
        for (size_t i = 0; i < doc.size(); ++i) {
            std::optional<int> v = engine::JsonWholeInt(doc[i]);
            if (!v) {
                XDebug::LogError("{0}", "layer contents: element " + std::to_string(i) + " (" + engine::JsonBrief(doc[i]) +
                                            ") is no int");
                return std::nullopt;
            }
            out.push_back(*v);
        }
        return out;
    } catch (const std::exception& e) {
        XDebug::LogError("{0}", std::string(e.what()));
        return std::nullopt;
    }
}

void XSceneParser::LoadSceneBlock(MainScene* scene, const std::string& json) { Load(scene, json, Layer::Block); }
void XSceneParser::LoadSceneRoad(MainScene* scene, const std::string& json) { Load(scene, json, Layer::Road); }
void XSceneParser::LoadSceneWall(MainScene* scene, const std::string& json) { Load(scene, json, Layer::Wall); }
void XSceneParser::LoadSceneLand(MainScene* scene, const std::string& json) { Load(scene, json, Layer::Land); }

void XSceneParser::ChangeSceneBlock(MainScene* scene, const std::vector<int>& list) { Change(scene, list, Layer::Block); }
void XSceneParser::ChangeSceneRoad(MainScene* scene, const std::vector<int>& list) { Change(scene, list, Layer::Road); }
void XSceneParser::ChangeSceneWall(MainScene* scene, const std::vector<int>& list) { Change(scene, list, Layer::Wall); }
void XSceneParser::ChangeSceneLand(MainScene* scene, const std::vector<int>& list) { Change(scene, list, Layer::Land); }

void XSceneParser::RestoreSceneRoad(MainScene* scene, const std::vector<int>& list) {
    Restore(scene, list, Layer::Road, "RestoreSceneRoad");
}
void XSceneParser::RestoreSceneWall(MainScene* scene, const std::vector<int>& list) {
    Restore(scene, list, Layer::Wall, "RestoreSceneWall");
}
void XSceneParser::RestoreSceneLand(MainScene* scene, const std::vector<int>& list) {
    Restore(scene, list, Layer::Land, "RestoreSceneLand");
}

void XSceneParser::ChangeSceneFog(MainScene* scene, const std::vector<int>& list) {
    engine::Tilemap* fog = GroupTarget(scene, MainSceneMgr::FogTag, "ChangeSceneFog", "fog tilemap");
    if (!fog) return;
    const SceneBlock& block = *scene->GetSceneBlock();
    const size_t groups = WholeGroups(list, 4, "ChangeSceneFog");
    TileCache tiles(MainSceneMgr::FogTag);
    for (size_t g = 0; g < groups; ++g) {
        // In a group of four, the value is at offset 1, x at 2 and y at 3; the first int is not
        // read. The group 9, 2, 5, 6 draws type 2 at cell (5, 6).
        const Vector3Int cell{list[4 * g + 2], list[4 * g + 3], 0};
        if (!block.IsValid(cell)) continue;
        fog->SetTile(cell, tiles.Get(LowByte(list[4 * g + 1])));
    }
}

void XSceneParser::ChangeSceneSnow(MainScene* scene, const std::vector<int>& list) {
    engine::Tilemap* snow = GroupTarget(scene, MainSceneMgr::SnowTag, "ChangeSceneSnow", "snow tilemap");
    if (!snow) return;
    const SceneBlock& block = *scene->GetSceneBlock();
    MapCellMgr* cells = scene->GetMCMgr();
    const std::shared_ptr<MainSceneMgr::TileResMap> res = Registry().GetTilemapRes(MainSceneMgr::SnowTag);
    // The exclusion code of each registered type, looked up once per call.
    std::array<std::optional<int>, 256> exclu{};
    if (res)
        for (const auto& [type, entry] : *res)
            if (type >= 0 && type < 256 && entry) exclu[static_cast<size_t>(type)] = entry->excluCode;
    TileCache tiles(MainSceneMgr::SnowTag);
    const size_t groups = WholeGroups(list, 4, "ChangeSceneSnow");
    for (size_t g = 0; g < groups; ++g) {
        const Vector3Int cell{list[4 * g + 2], list[4 * g + 3], 0};
        if (!block.IsValid(cell)) continue;
        const uint8_t k = LowByte(list[4 * g + 1]);
        uint8_t type = k;
        // The map cell is fetched only for a type with a non-zero code, since a code of 0 shares
        // no bit with any tag.
        if (const std::optional<int>& code = exclu[k]; code && *code != 0 && cells) {
            const std::shared_ptr<MapCell> mc = cells->GetMapCell(cell.x, cell.y);
            // With code 6 and a map cell tag of 4, 4 & 6 is 4, so the cell is excluded. It then
            // gets the tile of type 0 rather than being skipped, which replaces snow drawn there
            // earlier.
            if (mc && (mc->TilemapTag & *code) != 0) type = 0;
        }
        snow->SetTile(cell, tiles.Get(type));
    }
}

void XSceneParser::SetTradeShadowLightUp(TilemapScene* scene, const std::string& tilemapName, const std::string& jsonStr) {
    SceneBlock* block = scene ? scene->GetSceneBlock() : nullptr;
    if (!block) {
        XDebug::LogError("XSceneParser.SetTradeShadowLightUp: the scene has no block");
        return;
    }
    // Tested before the JSON is parsed, so an unknown tilemap name gives this one error and no
    // parse errors.
    if (!scene->GetTilemap(tilemapName)) {
        XDebug::LogError("SetTiles tilemap==null name:{0}", tilemapName);
        return;
    }
    std::optional<std::vector<int>> list = ParseJson(jsonStr);
    if (!list) return;
    // The cells are collected first so that the scene gets one SetTiles call for the whole list;
    // the null tile passed to it clears them.
    std::vector<Vector3Int> cellsToClear;
    cellsToClear.reserve(list->size());
    for (int index : *list) cellsToClear.push_back(block->GetPositionFromIndex(index));
    scene->SetTiles(tilemapName, cellsToClear, nullptr);
}

engine::Color XSceneParser::GetUnityColorFrom16Color(const std::string& colorstr) {
    engine::Color c = engine::Color::Clear();
    // A failed parse returns a fresh clear colour, so whatever the parser may have left in c is
    // dropped.
    if (!engine::ColorUtility::TryParseHtmlString(colorstr, c)) return engine::Color::Clear();
    return c;
}

ENGINE_REGISTER(XSceneParser) {
    using P = XSceneParser;
    // No constructor is registered: scripts call these as static functions of the class.
    engine::lua::Class<P>("VIror.XSceneParser")
        .Static("ParseJson", &P::ParseJson)
        .Static("LoadSceneBlock", &P::LoadSceneBlock)
        .Static("LoadSceneRoad", &P::LoadSceneRoad)
        .Static("LoadSceneWall", &P::LoadSceneWall)
        .Static("LoadSceneLand", &P::LoadSceneLand)
        .Static("ChangeSceneBlock", &P::ChangeSceneBlock)
        .Static("ChangeSceneRoad", &P::ChangeSceneRoad)
        .Static("ChangeSceneWall", &P::ChangeSceneWall)
        .Static("ChangeSceneLand", &P::ChangeSceneLand)
        .Static("RestoreSceneRoad", &P::RestoreSceneRoad)
        .Static("RestoreSceneWall", &P::RestoreSceneWall)
        .Static("RestoreSceneLand", &P::RestoreSceneLand)
        .Static("ChangeSceneFog", &P::ChangeSceneFog)
        .Static("ChangeSceneSnow", &P::ChangeSceneSnow)
        .Static("SetTradeShadowLightUp", &P::SetTradeShadowLightUp)
        .Static("GetUnityColorFrom16Color", &P::GetUnityColorFrom16Color);
}

}  // namespace VIror
