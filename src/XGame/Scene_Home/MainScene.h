#pragma once
// The tilemap scene of the home city: reads the home city's scene data (MainSceneBlock) and names
// its tilemaps by tile tag (MainSceneMgr). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "VIror/Scene/TilemapScene.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/core/Transform.h"
#include "engine/render/Fwd.h"

namespace VIror {

class MainSceneBlock;
class MapCellMgr;
class SceneCamera;
class XSceneStateMrg;
class XSceneTerrain;

class MainScene : public TilemapScene {
public:
    // The map-cell grid, made before everything else of the scene; its grid exists once the scene
    // data is loaded.
    std::shared_ptr<MapCellMgr> mcMgr;

    MainScene();
    ~MainScene() override;
    const char* GetTypeName() const override { return "MainScene"; }

    engine::Material* GetSceneMaterial() const;
    void SetSceneMaterial(engine::Material* m);
    engine::Material* GetSceneWaterMaterial() const;
    void SetSceneWaterMaterial(engine::Material* m);
    // The base scene's block as the home block; null before the scene data is loaded.
    MainSceneBlock* GetMainSceneBlock() const;

    // The base creation step, then the edit state machine.
    void Awake() override;
    void OnDestroy() override;
    // With mask 1 the building being moved (GameContext.MoveStateTarget) is tried first.
    engine::GameObject* GetTouchTarget(engine::Vector3 wolrdPos, int mask) override;
    engine::GameObject* GetTouchTargetByCell(engine::Vector3Int cellpos, int mask) override;
    const std::shared_ptr<XSceneStateMrg>& GetInputStateMrg() const { return _inputStateMgr; }
    // Reads the home scene data file into a new MainSceneBlock and hands its block layer to the
    // finder. A damaged file logs one error naming the asset: a damaged block record leaves the
    // scene without a block (as the base scene), damage after it keeps what was read completely.
    void LoadSceneData() override;
    // The each-frame step: the map-cell step (which fills its FogData and SnowData), its fog and
    // snow changes drawn (fog first) and the lists emptied, then (only while this is the current
    // tilemap scene) the edit state machine's step.
    void Update() override;

    MapCellMgr* GetMCMgr() const { return mcMgr.get(); }
    void UpdateMapCellBoundsTileRes(int tilemapTag, engine::BoundsInt bounds, int val);
    // A full snow refresh: one entry per map cell (see MapCellMgr::UpdateMapCellSnowTilemap).
    void UpdateSnowTilemap();
    // The resource of the tag's layer byte at the cell; null without a map cell there, without a
    // layer for the tag or without a registered entry for the byte.
    std::shared_ptr<MainSceneMgr::TileRes> GetMapCellTileMapRes(int tilemapTag, engine::Vector3Int pos) const;

    using TilemapScene::GetTilemap;
    using TilemapScene::GetTilemapRenderer;
    using TilemapScene::NewTilemap;
    using TilemapScene::SetTiles;
    void SetTiles(int tagName, const std::vector<engine::Vector3Int>& list, engine::TileBase* tile);
    engine::Tilemap* GetTilemap(int tagName) const;
    engine::TilemapRenderer* GetTilemapRenderer(int tagName) const;
    engine::Tilemap* NewTilemap(int tagName, int sortLayerId, int sortOrder);
    // The cached painter; else the first on the scene object or its active descendants.
    XSceneTerrain* GetSceneTerrain();
    void ShowBlock(bool moveBlock) { mbShowMoveBlock = moveBlock; }
    engine::Transform* GetSceneObjectChild(const std::string& name) const;

protected:
    // The camera's press, release, cancel, first move, move and long touch go to the edit state
    // machine; the pinch stays with the base scene's plain handler.
    SceneEventHandler* GetTouchHandler() const override;

private:
    engine::Ref<engine::Material> _sceneMaterial;
    engine::Ref<engine::Material> _sceneWaterMaterial;
    engine::Ref<XSceneTerrain> _sceneTerrain;
    MainSceneMgr* msMgr;
    MainSceneBlock* _homeBlock = nullptr;  // owned by the base scene
    std::shared_ptr<XSceneStateMrg> _inputStateMgr;
};

}  // namespace VIror
