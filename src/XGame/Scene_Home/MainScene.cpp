/*
 * Runs the home city scene: it loads the cell data, feeds it to path finding and to the map-cell
 * grid, and then draws changes each frame. LoadSceneData installs a block in the base scene, gives
 * its bytes to the finder and sizes the grid from it, so tile lookups and touch tests depend on
 * that load having succeeded. Update takes the fog and snow lists the grid has gathered and passes
 * them to XSceneParser. Tilemaps are addressed by integer tag here and by name in the base scene,
 * with msMgr translating between the two. The base scene owns the block; this class keeps a raw
 * pointer as a shortcut.
 */
#include "XGame/Scene_Home/MainScene.h"

#include <memory>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneCamera.h"
#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/Building/BuildingComp.h"
#include "XGame/Scene_Home/State/XSceneStateMrg.h"
#include "XGame/Scene_Home/XSceneParser.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace VIror {

// The grid object exists from construction, so scripts can reach mcMgr before the scene data is
// loaded; its cells are set up later by Init in LoadSceneData. msMgr is a borrowed pointer to the
// shared instance.
MainScene::MainScene() : mcMgr(std::make_shared<MapCellMgr>()), msMgr(MainSceneMgr::Instance()) {}

MainScene::~MainScene() = default;

engine::Material* MainScene::GetSceneMaterial() const { return _sceneMaterial.Get(); }
void MainScene::SetSceneMaterial(engine::Material* m) { _sceneMaterial = m; }
engine::Material* MainScene::GetSceneWaterMaterial() const { return _sceneWaterMaterial.Get(); }
void MainScene::SetSceneWaterMaterial(engine::Material* m) { _sceneWaterMaterial = m; }

MainSceneBlock* MainScene::GetMainSceneBlock() const {
    // The block this scene made, while the base scene still holds it (no cast on the hot path of
    // the placement tests).
    SceneBlock* held = GetSceneBlock();
    // _homeBlock is compared before it is handed out, so a block swapped in through the base scene
    // is never answered with the old pointer. Any other held block goes through the cast, which
    // gives null for a different type or when nothing is held.
    return held && held == _homeBlock ? _homeBlock : dynamic_cast<MainSceneBlock*>(held);
}

void MainScene::Awake() {
    TilemapScene::Awake();
    // Until this line has run, GetTouchHandler answers null and Update skips the state machine.
    _inputStateMgr = std::make_shared<XSceneStateMrg>();
}


SceneEventHandler* MainScene::GetTouchHandler() const { return _inputStateMgr.get(); }

// The building being moved wins over whatever the base scene would find at the same point. With
// another mask, no moved object, no BuildingComp on it or a miss on its own test, the search falls
// through to the base scene.
engine::GameObject* MainScene::GetTouchTarget(engine::Vector3 wolrdPos, int mask) {
    if (mask == 1)
        if (engine::GameObject* moved = GameContext::MoveStateTarget.Get())
            if (auto* b = moved->GetComponent<BuildingComp>(); b && b->GetTouchTarget(wolrdPos, 1)) return moved;
    return TilemapScene::GetTouchTarget(wolrdPos, mask);
}

// The same priority as GetTouchTarget, but tested by cell; keep the two in step so that touches by
// point and by cell pick the same building.
engine::GameObject* MainScene::GetTouchTargetByCell(engine::Vector3Int cellpos, int mask) {
    if (mask == 1)
        if (engine::GameObject* moved = GameContext::MoveStateTarget.Get())
            if (auto* b = moved->GetComponent<BuildingComp>(); b && b->GetTouchTargetCell(cellpos, 1)) return moved;
    return TilemapScene::GetTouchTargetByCell(cellpos, mask);
}

void MainScene::OnDestroy() {
    TilemapScene::OnDestroy();
    if (mcMgr) mcMgr->Clear();
    // The block belongs to the base scene, so this only drops the shortcut to it. The grid above
    // is emptied but its object stays, because scripts may share it.
    _homeBlock = nullptr;
    _sceneTerrain.Reset();
}

void MainScene::LoadSceneData() {
    auto reader = OpenSceneData();
    // Without a reader the block, finder and grid of an earlier load stay as they are.
    if (!reader) return;
    auto block = std::make_shared<MainSceneBlock>();
    // The block is installed before it is read: the base scene's ownership keeps _homeBlock valid,
    // and a file damaged late still leaves a usable block in place.
    SetSceneBlock(block);
    _homeBlock = block.get();
    try {
        block->LoadBlock(*reader);
    } catch (const engine::Error& e) {
        // The records read completely stay; the one cut short was never kept.
        XDebug::LogError("LoadSceneData {0}: {1}", _sceneData->GetAssetPath(), e.what());
    }
    reader->Close();
    // No block bytes means that the first record itself failed. The half-made block is taken out
    // again and the finder and grid are not touched, since there is no size to give them.
    if (!block->GetBlockData()) {
        SetSceneBlock(nullptr);
        _homeBlock = nullptr;
        return;
    }
    const engine::Vector3Int size = block->GetSize();
    GetAstartFinder()->LoadData(size.x, size.y, block->GetBlockData());
    // Comes last, so that the block is already in place for anything the grid reads through this
    // scene.
    if (mcMgr) mcMgr->Init(block->GetStartPosition(), size, this);
}

void MainScene::Update() {
    if (mcMgr) {
        mcMgr->Update();
        // Fog first, then snow; each list is emptied once drawn. Copies are drawn so a list the
        // scripts replace during the draw does not move under the walk.
        if (const MapCellMgr::IntList fog = mcMgr->GetFogData(); fog && !fog->empty()) {
            // The local handle keeps this list alive during the draw, and clear empties the list
            // that was drawn. A list put in its place meanwhile keeps its entries.
            XSceneParser::ChangeSceneFog(this, *fog);
            fog->clear();
        }
        if (const MapCellMgr::IntList snow = mcMgr->GetSnowData(); snow && !snow->empty()) {
            XSceneParser::ChangeSceneSnow(this, *snow);
            snow->clear();
        }
    }
    // Map cells advance even when another tilemap scene is current, but edit input is stepped for
    // the current one alone.
    if (SceneContext::CurrentTilemapSceneRaw.Get() == this && _inputStateMgr) _inputStateMgr->Update();
}

void MainScene::UpdateMapCellBoundsTileRes(int tilemapTag, engine::BoundsInt bounds, int val) {
    if (mcMgr) mcMgr->UpdateMapCellBoundsTileRes(tilemapTag, bounds, val);
}

// Draws from a local list at once, so changes waiting in the grid's own snow list are neither used
// nor cleared.
void MainScene::UpdateSnowTilemap() {
    std::vector<int> list;
    if (mcMgr) mcMgr->UpdateMapCellSnowTilemap(list);
    if (!list.empty()) XSceneParser::ChangeSceneSnow(this, list);
}

// Goes from cell to block index, from index to layer byte, and from byte to the tag's resource
// table: a byte of 3 looks up key 3. An index past the layer's end reads as 0, so key 0 is looked
// up then.
std::shared_ptr<MainSceneMgr::TileRes> MainScene::GetMapCellTileMapRes(int tilemapTag, engine::Vector3Int pos) const {
    if (!mcMgr || !mcMgr->GetMapCell(pos.x, pos.y)) return nullptr;
    MainSceneBlock* block = GetMainSceneBlock();
    if (!block) return nullptr;
    const ByteArray layer = block->FindTileTagData(tilemapTag);
    if (!layer) return nullptr;
    auto dict = msMgr->GetTilemapRes(tilemapTag);
    if (!dict) return nullptr;
    auto it = dict->find(MainSceneBlock::ByteAt(layer, block->GetIndexFromPosition(pos)));
    return it == dict->end() ? nullptr : it->second;
}

// Tag forms only turn the tag into a name and call the base scene, so a tag and its name reach the
// same tilemap.
void MainScene::SetTiles(int tagName, const std::vector<engine::Vector3Int>& list, engine::TileBase* tile) {
    TilemapScene::SetTiles(msMgr->GetTilemapNameWithTag(tagName), list, tile);
}

engine::Tilemap* MainScene::GetTilemap(int tagName) const {
    return TilemapScene::GetTilemap(msMgr->GetTilemapNameWithTag(tagName));
}

engine::TilemapRenderer* MainScene::GetTilemapRenderer(int tagName) const {
    return TilemapScene::GetTilemapRenderer(msMgr->GetTilemapNameWithTag(tagName));
}

// Created under the tag's name, which is the name GetTilemap and GetTilemapRenderer ask for with
// that tag.
engine::Tilemap* MainScene::NewTilemap(int tagName, int sortLayerId, int sortOrder) {
    return TilemapScene::NewTilemap(msMgr->GetTilemapNameWithTag(tagName), sortLayerId, sortOrder);
}

XSceneTerrain* MainScene::GetSceneTerrain() {
    if (XSceneTerrain* cached = _sceneTerrain.Get()) return cached;
    XSceneTerrain* found = GetGameObject()->GetComponentInChildren<XSceneTerrain>(false);
    // A failed search stores null, so the next call searches again and finds a painter that was
    // added or activated later.
    _sceneTerrain = found;
    return found;
}

engine::Transform* MainScene::GetSceneObjectChild(const std::string& name) const { return GetTransform()->Find(name); }

ENGINE_REGISTER(MainScene) {
    using M = MainScene;
    using engine::Vector3Int;
    // Scripts see tag and name forms under one method name, told apart by the type of the first
    // argument; the lambdas pick one C++ overload each. The MainSceneBlock property hands out a
    // shared pointer, so a script holding it keeps the block alive after the scene lets go.
    engine::lua::Class<M>("VIror.MainScene")
        .Base<TilemapScene>()
        .Property("_sceneMaterial", &M::GetSceneMaterial, &M::SetSceneMaterial)
        .Property("_sceneWaterMaterial", &M::GetSceneWaterMaterial, &M::SetSceneWaterMaterial)
        .Property("SceneMaterial", &M::GetSceneMaterial)
        .Property("SceneWaterMaterial", &M::GetSceneWaterMaterial)
        .Property("MainSceneBlock", [](const M& m) { return std::dynamic_pointer_cast<MainSceneBlock>(m.GetSceneBlockShared()); })
        .Method("LoadSceneData", &M::LoadSceneData)
        .Method("SetTiles", [](M& m, int tag, const std::vector<Vector3Int>& list, engine::TileBase* tile) { m.SetTiles(tag, list, tile); })
        .Method("GetTilemap", [](const M& m, int tag) { return m.GetTilemap(tag); })
        .Method("GetTilemapRenderer", [](const M& m, int tag) { return m.GetTilemapRenderer(tag); })
        .Method("NewTilemap", [](M& m, int tag, int layer, int order) { return m.NewTilemap(tag, layer, order); })
        // The base scene's forms by name stay reachable beside the forms by tag.
        .Method("SetTiles", [](M& m, const std::string& name, const std::vector<Vector3Int>& list,
                               engine::TileBase* tile) { m.TilemapScene::SetTiles(name, list, tile); })
        .Method("GetTilemap", [](const M& m, const std::string& name) { return m.TilemapScene::GetTilemap(name); })
        .Method("GetTilemapRenderer",
                [](const M& m, const std::string& name) { return m.TilemapScene::GetTilemapRenderer(name); })
        .Method("NewTilemap", [](M& m, const std::string& name, int layer, int order) {
            return m.TilemapScene::NewTilemap(name, layer, order);
        })
        .Property("InputStateMrg", &M::GetInputStateMrg)
        .Method("OnSetInputEvent", &M::OnSetInputEvent)
        .Method("GetTouchTarget", &M::GetTouchTarget)
        .Method("GetTouchTargetByCell", &M::GetTouchTargetByCell)
        .Method("GetSceneTerrain", &M::GetSceneTerrain)
        .Method("ShowBlock", &M::ShowBlock)
        .Method("GetSceneObjectChild", &M::GetSceneObjectChild)
        .Field("mcMgr", &M::mcMgr)
        .Property("MCMgr", [](const M& m) { return m.mcMgr; })
        .Method("UpdateMapCellBoundsTileRes", &M::UpdateMapCellBoundsTileRes)
        .Method("UpdateSnowTilemap", &M::UpdateSnowTilemap)
        .Method("GetMapCellTileMapRes", &M::GetMapCellTileMapRes)
        .DocumentOnly({"_sceneMaterial", "_sceneWaterMaterial"});
}

}  // namespace VIror
