#pragma once
// What the home city's movement reads of a cell: its map cell, and the move weight and speed
// factor of the cell's movable tile resource. Used only by src/XGame/Actor.
#include <memory>
#include <optional>

#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/math/Vector.h"

namespace VIror {

class MainScene;
class MapCell;
class TilemapScene;

namespace detail {

// The scene as the home city; null for any other scene. Callers that ask per cell or per frame
// keep the answer: the type test is the costly part of a cell's lookup.
MainScene* AsHome(TilemapScene* scene);

// The map cell under a cell of the home scene; null without the home scene, without a map-cell
// manager, or outside the map-cell grid.
MapCell* HomeMapCell(const MainScene* home, engine::Vector3Int cell);
// Whether the cell is a road of the home scene's data; false without the home scene.
bool HomeIsRoad(const MainScene* home, engine::Vector3Int cell);

// A float weight as a cell weight: +infinity and NaN block (int's minimum); other values are
// truncated toward zero and saturate at int's ends.
int WeightFromFloat(float weight);

// The move weight of a tile resource; empty without a resource or when its float list is too short
// to hold the move weight.
std::optional<int> TileMoveWeight(const MainSceneMgr::TileRes* res);
// The weight of a cell of the home scene: the move weight of its map cell's movable tile; 1 when
// there is none (also on another scene and where there is no map cell).
int HomeTileWeight(const MainScene* home, engine::Vector3Int cell);

// The movable tile resource of a cell of the home scene; null without one (also on another scene
// and where there is no map cell).
std::shared_ptr<MainSceneMgr::TileRes> HomeMovableTile(const MainScene* home, engine::Vector3Int cell);
// The move-speed factor of a tile resource: its speed ratio; 1 without a resource, when the float
// list is too short, and for a ratio of 0 or less (or NaN).
float TileSpeedFactor(const MainSceneMgr::TileRes* res);

}  // namespace detail
}  // namespace VIror
