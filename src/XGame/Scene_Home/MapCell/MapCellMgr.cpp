/*
 * Carries warmth, fog and snow for the home grid: edits go into the cells and the compute records
 * and raise a change flag, and Update answers the flag with one compute step whose results return
 * to the cells and go out as lists of ints. Init makes the cells and the computer together and
 * Clear drops them together, so code that finds mapCellArray filled uses mMCComputer without a
 * null test. Edits before Init or after Clear change no cell. The compute side works in grid
 * coordinates; startX and startY are subtracted on the way in and added on the way out.
 */
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "VIror/Base/Log/CompositeFormat.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellLayout.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace VIror {

using MapCellGrid::Count;
using MapCellGrid::Side;

namespace {

template <class... Args>
void EngineLog(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
    engine::Debug::Log(FormatComposite(format, packed));
}

float Priority(const MainSceneMgr::TileRes* res) {
    if (!res) return 0;
    const int at = GameContext::TileResFloatConfig_MovablePriority;
    // A config too short for the priority counts as priority 0.
    return at >= 0 && static_cast<size_t>(at) < res->fConfig.size() ? res->fConfig[static_cast<size_t>(at)] : 0.0f;
}

}  // namespace

MapCellMgr::MapCellMgr() = default;

MapCellMgr::~MapCellMgr() { Clear(); }

void MapCellMgr::Init(engine::Vector3Int startPos, engine::Vector3Int size, MainScene* scene) {
    if (IsInitialised()) Clear();
    mainScene = scene;
    stopWatch = std::chrono::steady_clock::now();
    tickSum = tickCount = 0;
    mMCComputer = std::make_unique<MapCellComputer>();
    mMCComputer->Init();
    startX = startPos.x;
    startY = startPos.y;
    maxRow = size.x;
    maxCol = size.y;
    EngineLog("MapCellMgr.Init: aaaaaaaaaaaaaaaaaaaaaaaaaaaa {0} {1} ccccccccccccccccccccccccccc", size.y, size.x);
    // The block tests compare against these limits, so they must lie in 0 to Side: a size of 400
    // becomes 320, and a negative one 0, which leaves no cell inside the block.
    maxRow = std::clamp(maxRow, 0, Side);
    maxCol = std::clamp(maxCol, 0, Side);

    // Positions outside the block get a cell too, so a record's index does not depend on the
    // block's size and loops over the whole grid need no null test.
    mapCellArray.assign(Count, nullptr);
    for (int gx = 0; gx < Side; ++gx)
        for (int gy = 0; gy < Side; ++gy) {
            auto cell = std::make_shared<MapCell>(startX + gx, startY + gy, 0.0f, 1.0f);
            mMCComputer->UpdateMapCellData(gx, gy, *cell);
            mapCellArray[static_cast<size_t>(gx + Side * gy)] = std::move(cell);
        }
    // Room for a whole grid of changes, so no frame step grows a list.
    fogData->reserve(4 * static_cast<size_t>(Count));
    snowData->reserve(4 * static_cast<size_t>(Count));
    pendingFog.reserve(4 * static_cast<size_t>(Count));
    MakeLayout();
    TakeTagsFromLayers();
    MapCellEdits::NoteAll();
}

void MapCellMgr::MakeLayout() {
    if (!mainScene) return;
    engine::Transform* grid = mainScene->GetSceneObjectChild("Grid");
    if (!grid) return;
    engine::GameObject* go = engine::GameObject::Create("MapDegree", grid);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    go->AddComponent<engine::MeshFilter>();
    // The material is optional: without a provider serving it the overlay has none, and the
    // asset system is not asked (it would log the missing asset as an error).
    AssetManager* assets = AssetManager::Instance();
    bool served = false;
    for (const auto& provider : assets->GetProviderList()) served = served || (provider && provider->FileExists(MaterialPath));
    AssetObject* handle = served ? assets->LoadAsset(MaterialPath, engine::AssetType::Any) : nullptr;
    // The material goes on the renderer before the layout's init, because the layout sets its
    // texture only on a renderer that has one. Retain claims the asset until Clear releases it; a
    // handle that holds no material is not retained.
    if (engine::Material* mat = handle ? handle->assetAs<engine::Material>() : nullptr) {
        handle->Retain();
        matObject = handle;
        renderer->SetSharedMaterial(mat);
    }
    auto* layout = go->AddComponent<MapCellLayout>();
    mcLayout = layout;
    layout->init(mainScene);
}

// Needs the filled grid and the clamped limits, so it runs late in Init. A layer byte of 0 means
// no tile and adds nothing; cells outside the block get no tags.
void MapCellMgr::TakeTagsFromLayers() {
    MainSceneBlock* block = mainScene ? mainScene->GetMainSceneBlock() : nullptr;
    if (!block) return;
    const auto& table = block->GetTileTagData();
    if (table.empty()) return;
    for (int gx = 0; gx < maxRow; ++gx)
        for (int gy = 0; gy < maxCol; ++gy) {
            MapCell& cell = *mapCellArray[static_cast<size_t>(gx + Side * gy)];
            const int index = block->GetIndexFromPosition({startX + gx, startY + gy, 0});
            for (const auto& [tag, layer] : table)
                if (const uint8_t b = MainSceneBlock::ByteAt(layer, index)) ApplyTileRes(tag, cell, b);
        }
}

// Adds the tile's tag bits and lets its resource compete for the movable slot; a tag or type
// without a resource leaves the cell as it was. The first resource is taken whatever its priority.
// With priorities 2, 5, 5 and 3 in that order the third stays: it wins the tie, and 3 is too low.
void MapCellMgr::ApplyTileRes(int tag, MapCell& cell, int type) const {
    auto dict = MainSceneMgr::Instance()->GetTilemapRes(tag);
    if (!dict) return;
    auto it = dict->find(type);
    if (it == dict->end() || !it->second) return;
    const auto& res = it->second;
    cell.TilemapTag |= res->tilemapCode;
    // A later resource of equal priority wins.
    if (!cell.MovableTileRes || Priority(res.get()) >= Priority(cell.MovableTileRes.get())) cell.MovableTileRes = res;
}

void MapCellMgr::Clear() {
    if (mMCComputer) mMCComputer->Clear();
    mMCComputer.reset();
    mapCellArray.clear();
    mapCellArray.shrink_to_fit();
    pendingFog.clear();
    MapCellEdits::NoteAll();
    if (matObject) {
        matObject->Release();
        matObject = nullptr;
    }
}

std::shared_ptr<MapCell> MapCellMgr::GetMapCell(int cellX, int cellY) const {
    // Widened before the subtraction, so a cell far from the start cannot overflow into the range.
    // With a start of (100, 50), cell (105, 52) is grid cell (5, 2) at index 5 + 320 * 2 = 645.
    const long long gx = static_cast<long long>(cellX) - startX, gy = static_cast<long long>(cellY) - startY;
    if (gx < 0 || gy < 0 || gx >= maxRow || gy >= maxCol || mapCellArray.empty()) return nullptr;
    return mapCellArray[static_cast<size_t>(gx + Side * gy)];
}

// Tests against the whole grid rather than the block, so it also returns cells that GetMapCell
// refuses. The grid owns the cell; the plain pointer does not keep it alive.
MapCell* MapCellMgr::MapCellAt(int gx, int gy) const {
    if (gx < 0 || gy < 0 || gx >= Side || gy >= Side || mapCellArray.empty()) return nullptr;
    return mapCellArray[static_cast<size_t>(gx + Side * gy)].get();
}

void MapCellMgr::SetHeatPointState(int i, int j, bool bTurnOn, float degree) {
    if (!Inside(i, j) || mapCellArray.empty()) return;
    // Checked before the cell is touched, and also when the point is being turned off, although
    // the degree is then stored as 0.
    if (!std::isfinite(degree)) {
        XDebug::LogError("MapCellMgr.SetHeatPointState({0}, {1}): the degree is not a finite number", i, j);
        return;
    }
    MapCell& c = *mapCellArray[static_cast<size_t>(i + Side * j)];
    c.degree = bTurnOn ? degree : 0.0f;
    c.bLockDegree = bTurnOn;
    MapCellEdits::NoteCell({startX + i, startY + j, 0});
    // The record is written from the cell, so the cell's degree and lock must be set before this
    // call.
    mMCComputer->UpdateMapCellData(i, j, c);
    MarkDataChanged();
}

void MapCellMgr::SetTransmitFactor(int i, int j, float factor) {
    if (!Inside(i, j) || mapCellArray.empty()) return;
    if (!std::isfinite(factor)) {
        XDebug::LogError("MapCellMgr.SetTransmitFactor({0}, {1}): the factor is not a finite number", i, j);
        return;
    }
    mapCellArray[static_cast<size_t>(i + Side * j)]->factor = factor;
    // Only the factor: the record's warmth may have spread since the cell's last copy-back.
    mMCComputer->UpdateMapCellFactor(i, j, factor);
    MarkDataChanged();
}

void MapCellMgr::SetCellXYHeatPointState(int cellX, int cellY, bool bTurnOn, float degree) {
    SetHeatPointState(cellX - startX, cellY - startY, bTurnOn, degree);
}

void MapCellMgr::SetCellXYTransmitFactor(int cellX, int cellY, float factor) {
    SetTransmitFactor(cellX - startX, cellY - startY, factor);
}

void MapCellMgr::UpdateMapCellTileRes(int tilemapTag, engine::Vector3Int pos, int val) {
    std::shared_ptr<MapCell> cell = GetMapCell(pos.x, pos.y);
    if (!cell) return;
    MapCellEdits::NoteCell({pos.x, pos.y, 0});
    MapCell& c = *cell;
    MainSceneBlock* block = mainScene ? mainScene->GetMainSceneBlock() : nullptr;
    // Without a block there are no layers to rebuild from: a nonzero val is merged into what the
    // cell has, and 0 takes away the movable resource even if another tag supplied it.
    if (!block) {
        if (val != 0) {
            ApplyTileRes(tilemapTag, c, val);
        } else {
            c.MovableTileRes.reset();
            c.DetachTilemapTag(tilemapTag);
        }
        return;
    }
    // Rebuilt from the layers, also when one type replaces another: the old type's resource must
    // not stay behind.
    c.MovableTileRes.reset();
    c.DetachTilemapTag(tilemapTag);
    const int index = block->GetIndexFromPosition(pos);
    for (const auto& [tag2, layer] : block->GetTileTagData()) {
        // A layer is applied again when val is nonzero and it shares a bit with the changed tag,
        // or when the cell still has all of the layer's bits. The first case lets the new type in
        // although its tag was just detached: with tilemapTag 4, layer 4 passes by 4 & 4. The
        // second puts back the resources of the unchanged layers, which the reset above dropped.
        const bool changed = val != 0 && (tag2 & tilemapTag) != 0;
        if (!changed && (c.TilemapTag & tag2) != tag2) continue;
        if (const uint8_t b = MainSceneBlock::ByteAt(layer, index)) ApplyTileRes(tag2, c, b);
    }
}

// The maxima are excluded: xMin 3 and xMax 5 cover 3 and 4. Cells outside the block are skipped
// one by one, so the bounds may reach over its edge; of z only the minimum is used.
void MapCellMgr::UpdateMapCellBoundsTileRes(int tilemapTag, engine::BoundsInt bounds, int val) {
    for (int y = bounds.yMin(); y < bounds.yMax(); ++y)
        for (int x = bounds.xMin(); x < bounds.xMax(); ++x) UpdateMapCellTileRes(tilemapTag, {x, y, bounds.zMin()}, val);
}

// The coefficients are shared, not held per cell; pos only decides whether the call counts. No
// compute step is asked for, since no record changes; cached cell weights are only marked as
// outdated.
void MapCellMgr::UpdateMapCellSafety(engine::Vector3Int pos, float baseVal, float degreeRatio, float degreeReference) {
    if (!GetMapCell(pos.x, pos.y)) return;
    MCSafety::baseVal = baseVal;
    MCSafety::degreeRatio = degreeRatio;
    MCSafety::degreeReference = degreeReference;
    MapCellEdits::NoteAll();
}

void MapCellMgr::UpdateMapCellFogRatio(engine::Vector3Int pos, float fogLine) {
    if (!GetMapCell(pos.x, pos.y)) return;
    mMCComputer->UpdateMapCellFogRatio(fogLine);
    MarkDataChanged();
}

void MapCellMgr::UpdateMapCellSnowTilemap(std::vector<int>& changedData) {
    if (!mMCComputer) return;
    const size_t from = changedData.size();
    mMCComputer->ExportAllMapCellSnow(changedData);
    // Only the entries appended here are shifted; what the caller's list held before stays. With a
    // start of (100, 50), an entry's last two ints go from 5, 2 to 105, 52.
    for (size_t k = from; k + 3 < changedData.size(); k += 4) {
        changedData[k + 2] += startX;
        changedData[k + 3] += startY;
    }
    // The refresh ran a step: its fog changes reach the next fog application.
    const size_t fogFrom = pendingFog.size();
    mMCComputer->ExportMapCellFog(pendingFog);
    for (size_t k = fogFrom; k + 3 < pendingFog.size(); k += 4) {
        pendingFog[k + 2] += startX;
        pendingFog[k + 3] += startY;
    }
}

const MapCellComputer::SnowEnumTable& MapCellMgr::GetSnowEnumList() const {
    static const MapCellComputer::SnowEnumTable none;
    return mMCComputer ? mMCComputer->SnowEnumList() : none;
}

void MapCellMgr::MarkDataChanged() {
    if (mMCComputer) mMCComputer->SetDataChange(true);
    MapCellEdits::NoteAll();
}

// The list is new but shares the cells, so a change to a cell shows in both. Positions count by
// the block's own width: with maxRow 100, cell (5, 2) is at 205 here but at 645 in record order.
std::vector<std::shared_ptr<MapCell>> MapCellMgr::GetMapCellArray() const {
    std::vector<std::shared_ptr<MapCell>> list;
    if (mapCellArray.empty()) return list;
    list.reserve(static_cast<size_t>(maxRow) * static_cast<size_t>(maxCol));
    for (int gy = 0; gy < maxCol; ++gy)
        for (int gx = 0; gx < maxRow; ++gx) list.push_back(mapCellArray[static_cast<size_t>(gx + Side * gy)]);
    return list;
}

void MapCellMgr::SetLoaderTexture(engine::Object* la, engine::Texture2D* tex) {
    loader = la;
    texture = tex;
    textureErrorLogged = false;
}

MapCellLayout* MapCellMgr::GetLayout() const { return mcLayout.Get(); }

void MapCellMgr::RenderMapDegree() {
    if (MapCellLayout* layout = mcLayout.Get()) layout->RenderLayoutTexture(mapCellArray, baseDegree);
}

bool MapCellMgr::GetMapDegreeVisible() const {
    MapCellLayout* layout = mcLayout.Get();
    return layout && layout->GetLayoutTextureVisible();
}

void MapCellMgr::SetMapDegreeVisible(bool visible) {
    // Shown first and painted second, because the layout paints only while it is shown.
    if (MapCellLayout* layout = mcLayout.Get()) layout->SetLayoutTextureVisible(visible);
    if (visible) RenderMapDegree();
}

// Refills the shared list in place, so a holder of FogData or SnowData sees the new step in the
// same vector and must copy entries it wants to keep.
void MapCellMgr::AppendChanges(bool fog) {
    std::vector<int>& list = fog ? *fogData : *snowData;
    list.clear();
    if (fog) {
        list.insert(list.end(), pendingFog.begin(), pendingFog.end());
        pendingFog.clear();
    }
    // The pending entries became absolute when they were stored; starting the shift here keeps
    // them from being moved twice.
    const size_t from = list.size();
    if (fog)
        mMCComputer->ExportMapCellFog(list);
    else
        mMCComputer->ExportMapCellSnow(list);
    for (size_t k = from; k + 3 < list.size(); k += 4) {
        list[k + 2] += startX;
        list[k + 3] += startY;
    }
}

void MapCellMgr::Update() {
    const auto begin = std::chrono::steady_clock::now();
    if (mMCComputer && !mapCellArray.empty()) {
        if (mMCComputer->IsDataChange()) {
            mMCComputer->ExecuteVect();
            const float now = engine::Time::GetRealtimeSinceStartup();
            // A time of 0 means no step has run yet: the first step starts the wait instead of
            // copying. If that is at 10.0, a step at 10.3 does not copy unless the steps stop
            // there; one at 10.6 is past 10.5, copies, and starts the next wait.
            if (!(lastCpuTime > 0.001f)) lastCpuTime = now;
            if (now > lastCpuTime + 0.5f) {
                lastCpuTime = now;
                mMCComputer->ExportMapCellData(mapCellArray);
                MapCellEdits::NoteAll();
            } else if (!mMCComputer->IsDataChange()) {
                // The steps stop here: the cells end equal to the records, not up to 0.5 s behind.
                mMCComputer->ExportMapCellData(mapCellArray);
                MapCellEdits::NoteAll();
            }
            AppendChanges(true);
            AppendChanges(false);
        } else if (!pendingFog.empty()) {
            // No step ran this frame, but a snow refresh left fog changes. They are already
            // absolute and are added behind what the list still holds.
            fogData->insert(fogData->end(), pendingFog.begin(), pendingFog.end());
            pendingFog.clear();
        }
    }
    const auto end = std::chrono::steady_clock::now();
    stopWatch = end;
    // Each frame is cut to whole milliseconds, so one of 0.9 ms adds 0 to the sum.
    tickSum += std::chrono::duration_cast<std::chrono::milliseconds>(end - begin).count();
    if (++tickCount > 100) Report();
}

// Closes a window of 101 frames; the sums restart before the early return, so a quiet window does
// not run into the next. An average below 1 ms also skips the repaint of debug texture and
// overlay: a sum of 100 gives 0, one of 202 gives 2.
void MapCellMgr::Report() {
    const long long average = tickSum / tickCount;
    tickSum = tickCount = 0;
    if (average < 1) return;
    EngineLog("MapCellMgr: MapCellMgr's CPU Time: {0} ms", average);
    const MapCell* probe = MapCellAt(161, 160);
    EngineLog("MapCellMgr: aaaaaaaaaaaaaaaaaaaaaaaaaaaa {0} {1}: {2}   bbbbbbbbbbbbbbbbbb", 161, 160,
              probe ? probe->degree : 0.0f);
    if (loader) PaintDebugTexture();
    RenderMapDegree();
}

void MapCellMgr::PaintDebugTexture() {
    if (mapCellArray.empty()) return;
    engine::Texture2D* tex = texture.Get();
    if (!tex || !tex->IsReadable() || tex->GetWidth() < Side || tex->GetHeight() < Side) {
        if (!textureErrorLogged) {
            textureErrorLogged = true;
            XDebug::LogError("MapCellMgr: the debug texture must be readable and at least {0} x {0}", Side);
        }
        return;
    }
    for (int gy = 0; gy < Side; ++gy)
        for (int gx = 0; gx < Side; ++gx) {
            // Warmth goes to red and cold to blue, full at maxDegree: with 5, a degree of 2.5
            // gives red 0.5, -10 is cut to -5 and gives blue 1, and 0 gives black.
            const float v = std::clamp(mapCellArray[static_cast<size_t>(gx + Side * gy)]->degree, -maxDegree, maxDegree) / maxDegree;
            tex->SetPixel(gx, gy, engine::Color(std::clamp(v, 0.0f, 1.0f), 0, std::clamp(-v, 0.0f, 1.0f), 1));
        }
    tex->Apply();
}

ENGINE_REGISTER(MapCellMgr) {
    using M = MapCellMgr;
    using engine::Vector3Int;
    engine::lua::Class<M>("VIror.MapCellMgr")
        .Constructor<>()
        .Method("Init", &M::Init)
        .Method("Clear", &M::Clear)
        .Method("Update", &M::Update)
        .Method("GetMapCell", &M::GetMapCell)
        .Method("SetHeatPointState", &M::SetHeatPointState)
        .Method("SetTransmitFactor", &M::SetTransmitFactor)
        .Method("SetCellXYHeatPointState", &M::SetCellXYHeatPointState)
        .Method("SetCellXYTransmitFactor", &M::SetCellXYTransmitFactor)
        .Method("UpdateMapCellTileRes", &M::UpdateMapCellTileRes)
        .Method("UpdateMapCellBoundsTileRes", &M::UpdateMapCellBoundsTileRes)
        .Method("UpdateMapCellSafety", &M::UpdateMapCellSafety)
        .Method("UpdateMapCellFogRatio", &M::UpdateMapCellFogRatio)
        .Method("UpdateMapCellSnowTilemap",
                [](M& m, const engine::lua::SharedList<int>& list) {
                    // A null list from the script is ignored, because the manager's method takes a
                    // reference and could not be called with it.
                    if (list) m.UpdateMapCellSnowTilemap(*list);
                })
        .Method("GetSnowEnumList", &M::GetSnowEnumList)
        .Method("MarkDataChanged", &M::MarkDataChanged)
        .Method("GetMapCellArray", &M::GetMapCellArray)
        .Method("SetLoaderTexture", &M::SetLoaderTexture)
        .Method("RenderMapDegree", &M::RenderMapDegree)
        .Property("MapDegreeVisible", &M::GetMapDegreeVisible, &M::SetMapDegreeVisible)
        .Property("BaseDegree", &M::GetBaseDegree, &M::SetBaseDegree)
        .Property("FogData", &M::GetFogData)
        .Property("SnowData", &M::GetSnowData);
}

}  // namespace VIror
