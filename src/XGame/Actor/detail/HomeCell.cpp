#include "XGame/Actor/detail/HomeCell.h"

#include <climits>
#include <cmath>

#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"

namespace VIror::detail {

MapCell* HomeMapCell(const TilemapScene*, engine::Vector3Int) { return nullptr; }

bool HomeIsRoad(const TilemapScene* scene, engine::Vector3Int cell) {
    const auto* home = dynamic_cast<const MainScene*>(scene);
    const MainSceneBlock* block = home ? home->GetMainSceneBlock() : nullptr;
    return block && block->IsRoad(cell);
}

int WeightFromFloat(float weight) {
    if (std::isnan(weight) || weight == INFINITY) return INT_MIN;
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

const MainSceneMgr::TileRes* MovableTile(const TilemapScene* scene, engine::Vector3Int cell) {
    const MapCell* mc = HomeMapCell(scene, cell);
    return mc ? mc->MovableTileRes.get() : nullptr;
}

}  // namespace

std::optional<int> TileMoveWeight(const MainSceneMgr::TileRes* res) {
    const std::optional<float> w = ConfigAt(res, GameContext::TileResFloatConfig_MoveWeigh);
    if (!w) return std::nullopt;
    return WeightFromFloat(*w);
}

int HomeTileWeight(const TilemapScene* scene, engine::Vector3Int cell) {
    return TileMoveWeight(MovableTile(scene, cell)).value_or(1);
}

float HomeTileSpeedFactor(const TilemapScene* scene, engine::Vector3Int cell) {
    const std::optional<float> f = ConfigAt(MovableTile(scene, cell), GameContext::TileResFloatConfig_MoveSpeedRadio);
    return f && *f > 0.0f ? *f : 1.0f;
}

}  // namespace VIror::detail
