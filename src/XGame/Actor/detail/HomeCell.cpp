/*
 * Looks up home-city cells and reads numbers from their movable tile's float list. A scene cell is
 * first shifted into the map-cell grid and range-checked, then its tile resource is taken and the
 * configured slot read. Each stage passes on null or an empty optional, and the outermost
 * functions turn that into their neutral value of 1.
 */
#include "XGame/Actor/detail/HomeCell.h"

#include <climits>
#include <cmath>

#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"

namespace VIror::detail {

MainScene* AsHome(TilemapScene* scene) { return dynamic_cast<MainScene*>(scene); }

MapCell* HomeMapCell(const MainScene* home, engine::Vector3Int cell) {
    const MapCellMgr* mgr = home ? home->GetMCMgr() : nullptr;
    if (!mgr) return nullptr;
    // The wide type keeps the subtraction from overflowing before the range test. With a grid
    // start of (-50,-50), cell (-48,-50) becomes (2,0); x is bounded by the row count and y by the
    // column count.
    const long long gx = static_cast<long long>(cell.x) - mgr->GetStartX();
    const long long gy = static_cast<long long>(cell.y) - mgr->GetStartY();
    if (gx < 0 || gy < 0 || gx >= mgr->GetMaxRow() || gy >= mgr->GetMaxCol()) return nullptr;
    return mgr->MapCellAt(static_cast<int>(gx), static_cast<int>(gy));
}

bool HomeIsRoad(const MainScene* home, engine::Vector3Int cell) {
    const MainSceneBlock* block = home ? home->GetMainSceneBlock() : nullptr;
    return block && block->IsRoad(cell);
}

int WeightFromFloat(float weight) {
    if (std::isnan(weight) || weight == INFINITY) return INT_MIN;
    // Compared as double, which holds both int limits exactly, because casting an out-of-range
    // value to int is undefined. So 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT_MAX.
    const double t = std::trunc(static_cast<double>(weight));
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(t);
}

namespace {

// fConfig[index] when the list holds it.
std::optional<float> ConfigAt(const MainSceneMgr::TileRes* res, int index) {
    if (!res || index < 0 || static_cast<size_t>(index) >= res->fConfig.size()) return std::nullopt;
    return res->fConfig[static_cast<size_t>(index)];
}

const MainSceneMgr::TileRes* MovableTile(const MainScene* home, engine::Vector3Int cell) {
    const MapCell* mc = HomeMapCell(home, cell);
    return mc ? mc->MovableTileRes.get() : nullptr;
}

}  // namespace

std::optional<int> TileMoveWeight(const MainSceneMgr::TileRes* res) {
    const std::optional<float> w = ConfigAt(res, GameContext::TileResFloatConfig_MoveWeigh);
    if (!w) return std::nullopt;
    return WeightFromFloat(*w);
}

int HomeTileWeight(const MainScene* home, engine::Vector3Int cell) {
    // Only a missing weight becomes 1; a stored weight of 0 stays 0.
    return TileMoveWeight(MovableTile(home, cell)).value_or(1);
}

std::shared_ptr<MainSceneMgr::TileRes> HomeMovableTile(const MainScene* home, engine::Vector3Int cell) {
    const MapCell* mc = HomeMapCell(home, cell);
    // Returns a shared reference, so the resource outlives a later change of the map cell's tile.
    return mc ? mc->MovableTileRes : nullptr;
}

float TileSpeedFactor(const MainSceneMgr::TileRes* res) {
    const std::optional<float> f = ConfigAt(res, GameContext::TileResFloatConfig_MoveSpeedRadio);
    return f && *f > 0.0f ? *f : 1.0f;
}

}  // namespace VIror::detail
