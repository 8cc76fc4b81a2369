/*
 * Decides where a home building may stand, which cell serves as its entry and whether a touch hits
 * it. OnEnable stores the current home scene, and the placement and entry tests read that scene's
 * block through HomeBlock(), so without one they answer false. CanPlaceNow() judges the whole
 * footprint, while CanPlaceByPos() judges a single cell for the preview grid. A turn goes through
 * UpdateBoundByDir(), which resizes the footprint before the view mirrors and the grid is
 * refreshed; the tests and the light shape rely on that turned size.
 */
#include "XGame/Scene_Home/Building/BuildingComp.h"

#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/Building/BuildingViewComp.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "engine/lua/Register.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Light2D.h"

namespace VIror {

namespace {

using engine::Vector3Int;
constexpr int kLeft = static_cast<int>(BuildingEntrySideType::Left);
constexpr int kRight = static_cast<int>(BuildingEntrySideType::Right);

// None, Both and AllRound come back unchanged, since a turn swaps only the two single sides: 1
// gives 2, 2 gives 1, 3 stays 3.
int Swapped(int side) { return side == kLeft ? kRight : side == kRight ? kLeft : side; }

bool IsRiverCell(const MainSceneBlock& block, Vector3Int cell) {
    return block.IsValid(cell) && BuildingComp::CheckAllRiver(block, block.GetIndexFromPosition(cell));
}

}  // namespace

// A walkable building leaves its cell free, but a nonzero road or wall byte on the same cell still
// makes it occupied.
bool BuildingComp::CheckBlockBuilding(const MainSceneBlock& block, int i) {
    const uint8_t b = MainSceneBlock::ByteAt(block.GetBlockData(), i);
    return (b != SceneBlock::DataEmpty && b != SceneBlock::DataBlockWalkableBuilding) ||
           MainSceneBlock::ByteAt(block.GetRoadData(), i) != 0 || MainSceneBlock::ByteAt(block.GetWallData(), i) != 0;
}

bool BuildingComp::CheckAllLand(const MainSceneBlock& block, int i) {
    return MainSceneBlock::ByteAt(block.GetTerrainData(), i) != SceneBlock::DataTerrainRiver;
}

bool BuildingComp::CheckAllRiver(const MainSceneBlock& block, int i) {
    return MainSceneBlock::ByteAt(block.GetTerrainData(), i) == SceneBlock::DataTerrainRiver;
}

int BuildingComp::GetEntrySide() const { return IsTurned() ? Swapped(_entrySide) : _entrySide; }

MainSceneBlock* BuildingComp::HomeBlock() const {
    MainScene* scene = _mainScene.Get();
    return scene ? scene->GetMainSceneBlock() : nullptr;
}

void BuildingComp::OnEnable() {
    SceneObjectComp::OnEnable();
    // The cast gives null when the current scene is not a home scene; HomeBlock() then answers
    // null and the placement tests fail.
    _mainScene = dynamic_cast<MainScene*>(SceneContext::GetCurrentTilemapScene());
}

BuildingViewComp* BuildingComp::GetView() const {
    if (!_viewCmp) _viewCmp = GetGameObject()->GetComponent<BuildingViewComp>();
    return _viewCmp.Get();
}

void BuildingComp::UpdateBoundByDir() {
    BuildingViewComp* view = GetView();
    if (!view) return;
    // The size must change before the view is told, because the preview grid lays itself out from
    // the footprint's size. A source of 2 by 3 becomes 3 by 2 when turned; z stays.
    _boundsCell.size = IsTurned() ? Vector3Int{_srcSize.y, _srcSize.x, _srcSize.z} : _srcSize;
    view->SetDirChange(GetDir());
    view->UpdateGridValidState();
}

bool BuildingComp::CanPlaceNow() {
    if (_checkEntryOnPlace && !CheckEntrySide()) return false;
    const MainSceneBlock* block = HomeBlock();
    if (!block) return false;
    const engine::BoundsInt fp = GetCellBounds();
    auto blockBuilding = [](const SceneBlock& b, int i) { return CheckBlockBuilding(static_cast<const MainSceneBlock&>(b), i); };
    if (block->IsDataBoundsFuncAny(fp, blockBuilding)) return false;
    auto land = [](const SceneBlock& b, int i) { return CheckAllLand(static_cast<const MainSceneBlock&>(b), i); };
    auto river = [](const SceneBlock& b, int i) { return CheckAllRiver(static_cast<const MainSceneBlock&>(b), i); };
    const int xMin = fp.position.x, yMin = fp.position.y, xMax = xMin + fp.size.x, yMax = yMin + fp.size.y;
    switch (_placeType) {
        case BuildingPlaceType::Land: return block->IsDataBoundsFuncAll(fp, land);
        case BuildingPlaceType::River: return block->IsDataBoundsFuncAll(fp, river);
        case BuildingPlaceType::AdjacentRiver: {
            if (!block->IsDataBoundsFuncAll(fp, land)) return false;
            // The loops cover the footprint grown by one cell on each side, and only cells sharing
            // an edge with it count. For a 2 by 2 footprint at (5, 5) they run from 4 to 7: (4, 5)
            // is a column cell, while the corner (4, 4) is neither column nor row.
            for (int y = yMin - 1; y <= yMax; ++y)
                for (int x = xMin - 1; x <= xMax; ++x) {
                    const bool column = (x == xMin - 1 || x == xMax) && y >= yMin && y < yMax;
                    const bool row = (y == yMin - 1 || y == yMax) && x >= xMin && x < xMax;
                    if ((column || row) && IsRiverCell(*block, {x, y, 0})) return true;
                }
            return false;
        }
        case BuildingPlaceType::LandAndRiver: {
            // The river part is a w by h rectangle at the footprint's lowest corner and must match
            // cell for cell. With _placeCell (2, 1) on a 2 by 3 footprint, the first row must be
            // river and the other two not; turned, w is 1 and h is 2, so it is the first column of
            // the 3 by 2 footprint.
            const int w = IsTurned() ? _placeCell.y : _placeCell.x;
            const int h = IsTurned() ? _placeCell.x : _placeCell.y;
            for (int y = yMin; y < yMax; ++y)
                for (int x = xMin; x < xMax; ++x) {
                    const bool riverPart = x < xMin + w && y < yMin + h;
                    if (riverPart != IsRiverCell(*block, {x, y, 0})) return false;
                }
            return true;
        }
    }
    return true;
}

bool BuildingComp::CanPlaceByPos(Vector3Int pos) {
    if (!_boundsCell.Contains(pos)) return false;
    const MainSceneBlock* block = HomeBlock();
    if (!block || !block->GetBlockData()) return false;
    // The block index, inline: the preview asks this for every footprint cell on every drag step.
    const Vector3Int start = block->GetStartPosition(), size = block->GetSize();
    // The differences are taken in 64 bits so that distant coordinates cannot overflow before the
    // range test. With start (-10, -10) and width 20, cell (-8, -9) gives dx 2, dy 1 and index 22.
    const int64_t dx = int64_t{pos.x} - start.x, dy = int64_t{pos.y} - start.y;
    if (dx < 0 || dx >= size.x || dy < 0 || dy >= size.y) return false;
    const int i = static_cast<int>(dx + dy * size.x);
    if (CheckBlockBuilding(*block, i)) return false;
    if (_placeType == BuildingPlaceType::River) return CheckAllRiver(*block, i);
    if (_placeType == BuildingPlaceType::Land) return CheckAllLand(*block, i);
    // AdjacentRiver and LandAndRiver depend on the footprint as a whole, so here they pass on
    // occupancy alone and CanPlaceNow() decides their ground.
    return true;
}

// Stricter than CheckBlockBuilding() on the block byte, since a walkable building also blocks an
// entry, but road and wall bytes are not looked at. River cells and cells outside the block are
// not free. A count of 0 gives true.
bool BuildingComp::LineFree(const MainSceneBlock* block, Vector3Int from, Vector3Int step, int count) const {
    for (int k = 0; k < count; ++k) {
        const Vector3Int cell{from.x + step.x * k, from.y + step.y * k, 0};
        if (!block || !block->IsValid(cell)) return false;
        const int i = block->GetIndexFromPosition(cell);
        if (CheckAllRiver(*block, i) || MainSceneBlock::ByteAt(block->GetBlockData(), i) != SceneBlock::DataEmpty)
            return false;
    }
    return true;
}

// Left is the column at x - 1: for a 2 by 3 footprint at (5, 5) the cells (4, 5), (4, 6) and (4,
// 7) must all be free.
bool BuildingComp::LeftFree(const MainSceneBlock* block) const {
    const engine::BoundsInt fp = GetCellBounds();
    return LineFree(block, {fp.position.x - 1, fp.position.y, 0}, {0, 1, 0}, fp.size.y);
}

// Right is the row at y - 1, not the column past the width: for that same footprint, (5, 4) and
// (6, 4).
bool BuildingComp::RightFree(const MainSceneBlock* block) const {
    const engine::BoundsInt fp = GetCellBounds();
    return LineFree(block, {fp.position.x, fp.position.y - 1, 0}, {1, 0, 0}, fp.size.x);
}

bool BuildingComp::CheckEntrySide() {
    if (!_mainScene) return false;
    return CheckEntrySideInternal(GetEntrySide());
}

// Expects the effective side, with the numbers of BuildingEntrySideType. Both needs one of two
// lines free and AllRound one of four; a number outside the enum fails.
bool BuildingComp::CheckEntrySideInternal(int side) {
    const MainSceneBlock* block = HomeBlock();
    const engine::BoundsInt fp = GetCellBounds();
    const int xMin = fp.position.x, yMin = fp.position.y;
    switch (side) {
        case 0: return true;
        case 1: return LeftFree(block);
        case 2: return RightFree(block);
        case 3: return LeftFree(block) || RightFree(block);
        case 4:
            return LeftFree(block) || RightFree(block) || LineFree(block, {xMin + fp.size.x, yMin, 0}, {0, 1, 0}, fp.size.y) ||
                   LineFree(block, {xMin, yMin + fp.size.y, 0}, {1, 0, 0}, fp.size.x);
        default: return false;
    }
}

// Works from the raw side and does the turn swap itself, so passing it the effective side would
// swap twice. The cell returned is the first of its line, but the whole line must be free; the
// footprint's origin stands for a blocked line as well as for None.
Vector3Int BuildingComp::GetEntryPos() {
    const MainSceneBlock* block = HomeBlock();
    const engine::BoundsInt fp = GetCellBounds();
    const Vector3Int origin = fp.position;
    const Vector3Int left{origin.x - 1, origin.y, origin.z}, below{origin.x, origin.y - 1, origin.z};
    const int s = _entrySide;
    if (IsTurned() && s == kRight) return LeftFree(block) ? left : origin;
    if (IsTurned() && s == kLeft) return RightFree(block) ? below : origin;
    switch (static_cast<BuildingEntrySideType>(s)) {
        case BuildingEntrySideType::Left:
        case BuildingEntrySideType::Both:
        case BuildingEntrySideType::AllRound: return LeftFree(block) ? left : origin;
        case BuildingEntrySideType::Right: return RightFree(block) ? below : origin;
        default: return origin;
    }
}

void BuildingComp::updateLightBound() {
    MainScene* scene = _mainScene.Get();
    if (!scene) return;
    const engine::BoundsInt fp = GetCellBounds();
    const int xMin = fp.position.x, yMin = fp.position.y, xMax = xMin + fp.size.x, yMax = yMin + fp.size.y;
    const engine::Vector3 B = scene->CellToLocal({xMin, yMin, 0});
    const engine::Vector3 T = scene->CellToLocal({xMax, yMax, 0});
    const engine::Vector3 R = scene->CellToLocal({xMax, yMin, 0});
    const engine::Vector3 O = scene->CellToLocal(GetCellPos());
    // C is the diamond's centre, A runs from it to the top corner and D to the right one, so
    // doubling both doubles the diamond. With B (0, 0), R (1, 0.5) and T (0, 1), C is (0, 0.5) and
    // the path before O is subtracted is (0, -0.5), (2, 0.5), (0, 1.5), (-2, 0.5).
    const engine::Vector3 C = (B + T) * 0.5f;
    const engine::Vector3 A = T - C, D = R - C;
    _lightShapePath = {C - A * 2.0f - O, C + D * 2.0f - O, C + A * 2.0f - O, C - D * 2.0f - O};
    if (engine::Light2D* light = GetLight()) {
        light->SetShapePath({_lightShapePath.begin(), _lightShapePath.end()});
        light->UpdateMesh();
    }
}

engine::Light2D* BuildingComp::GetLight() const { return _light.Get(); }
void BuildingComp::SetLight(engine::Light2D* light) { _light = engine::Ref<engine::Light2D>(light); }

// The mask is compared as a whole value, not bit by bit, so 3 is refused. The base node's collider
// is preferred while that node is active, but a render node must exist in either case.
bool BuildingComp::GetTouchTarget(engine::Vector3 worldPos, int mask) {
    if (mask != 1 && mask != -1) return false;
    BuildingViewComp* view = GetView();
    if (!view || !view->GetRenderNode()) return false;
    engine::GameObject* node = view->GetBaseNode();
    if (!node || !node->IsActiveInHierarchy()) node = view->GetRenderNode();
    auto* collider = node->GetComponent<engine::Collider2D>();
    return collider && collider->OverlapPoint({worldPos.x, worldPos.y});
}

bool BuildingComp::GetTouchTargetCell(Vector3Int cellpos, int mask) {
    return (mask == 1 || mask == -1) && GetCellBounds().Contains(cellpos);
}

// Reads the render node's collider only, so the result can differ from the area GetTouchTarget()
// tests. A missing view, node or collider gives default bounds.
engine::Bounds BuildingComp::GetWolrdBounds() const {
    BuildingViewComp* view = GetView();
    engine::GameObject* node = view ? view->GetRenderNode() : nullptr;
    auto* collider = node ? node->GetComponent<engine::Collider2D>() : nullptr;
    return collider ? collider->GetBounds() : engine::Bounds();
}

ENGINE_REGISTER(BuildingComp) {
    engine::lua::Enum<BuildingPlaceType>("VIror.BuildingPlaceType")
        .Value("Land", BuildingPlaceType::Land)
        .Value("River", BuildingPlaceType::River)
        .Value("AdjacentRiver", BuildingPlaceType::AdjacentRiver)
        .Value("LandAndRiver", BuildingPlaceType::LandAndRiver);
    engine::lua::Enum<BuildingEntrySideType>("VIror.BuildingEntrySideType")
        .Value("None", BuildingEntrySideType::None)
        .Value("Left", BuildingEntrySideType::Left)
        .Value("Right", BuildingEntrySideType::Right)
        .Value("Both", BuildingEntrySideType::Both)
        .Value("AllRound", BuildingEntrySideType::AllRound);
    using M = BuildingComp;
    // EntrySide writes the raw side but reads the effective one: on a turned building, writing 1
    // reads back 2, while _entrySide reads back 1. Scripts reach members by these strings, so even
    // an odd spelling must stay.
    engine::lua::Class<M>("VIror.BuildingComp")
        .Base<SceneObjectComp>()
        .Property("_id", &M::GetId, &M::SetId)
        .Property("_entrySide", &M::GetRawEntrySide, &M::SetEntrySide)
        .Property("_checkEntryOnPlace", &M::GetCheckEntryOnPlace, &M::SetCheckEntryOnPlace)
        .Property("_placeType", &M::GetPlaceType, &M::SetPlaceType)
        .Property("_placeCell", &M::GetPlaceCellSize, &M::SetPlaceCellSize)
        .Property("Id", &M::GetId, &M::SetId)
        .Property("View", &M::GetView)
        .Property("EntrySide", &M::GetEntrySide, &M::SetEntrySide)
        .Property("CheckEntryOnPlace", &M::GetCheckEntryOnPlace, &M::SetCheckEntryOnPlace)
        .Property("PlaceType", &M::GetPlaceType, &M::SetPlaceType)
        .Property("PlaceCellSize", &M::GetPlaceCellSize, &M::SetPlaceCellSize)
        .Property("light", &M::GetLight, &M::SetLight)
        .Method("CanPlaceNow", &M::CanPlaceNow)
        .Method("CanPlaceByPos", &M::CanPlaceByPos)
        .Method("CheckEntrySide", &M::CheckEntrySide)
        .Method("GetEntryPos", &M::GetEntryPos)
        .Method("updateLightBound", &M::updateLightBound)
        .Method("GetTouchTarget", &M::GetTouchTarget)
        .Method("GetTouchTargetCell", &M::GetTouchTargetCell)
        .Method("GetTouchTargetSortIndex", &M::GetTouchTargetSortIndex)
        .Method("GetTouchTargetCellSortIndex", &M::GetTouchTargetCellSortIndex)
        .Method("GetWolrdBounds", &M::GetWolrdBounds)
        .Method("UpdateBoundByDir", &M::UpdateBoundByDir)
        .DocumentOnly({"_id", "_entrySide", "_checkEntryOnPlace", "_placeType", "_placeCell"});
}

}  // namespace VIror
