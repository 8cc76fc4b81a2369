/*
 * Hands this component's scene references over to the static fields of GameContext, where other
 * code reads them without needing this object. Lua sees the same six fields as properties, and
 * Awake reads them at the moment it runs, so a value must be set before then to reach GameContext.
 */
#include "XGame/Scene_Home/MainSceneInit.h"

#include "VIror/Core/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/Instantiate.h"
#include "engine/tilemap/TileBase.h"

namespace VIror {

void MainSceneInit::Awake() {
    // With no prefab set the block is skipped, and MoveGridPreviewObject keeps whatever it held
    // before.
    if (const engine::Template* prefab = GridPreviewPrefab.Get()) {
        engine::GameObject* grid = engine::Instantiate(prefab, GetTransform(), false);
        grid->SetActive(false);
        GameContext::MoveGridPreviewObject = grid;
    }
    // Unlike the grid, these are assigned without a check, so an empty field here replaces the
    // value GameContext had.
    GameContext::PreviewLandTile = PreviewLandTile;
    GameContext::PreviewRoadTile = PreviewRoadTile;
    GameContext::PreviewRoadTile_Destory = PreviewRoadTile_Destory;
    GameContext::PreviewWallTile = PreviewWallTile;
    GameContext::HighLight2dMat = HighLight2dMat;
}

ENGINE_REGISTER(MainSceneInit) {
    using M = MainSceneInit;
    using engine::TileBase;
    // The setters change this component only; a write after Awake is not passed on to GameContext.
    engine::lua::Class<M>("VIror.MainSceneInit")
        .Base<engine::Behaviour>()
        .Property("GridPreviewPrefab", [](const M* m) { return m->GridPreviewPrefab.Get(); },
                  [](M* m, engine::Template* t) { m->GridPreviewPrefab = t; })
        .Property("PreviewLandTile", [](const M* m) { return m->PreviewLandTile.Get(); },
                  [](M* m, TileBase* t) { m->PreviewLandTile = t; })
        .Property("PreviewRoadTile", [](const M* m) { return m->PreviewRoadTile.Get(); },
                  [](M* m, TileBase* t) { m->PreviewRoadTile = t; })
        .Property("PreviewRoadTile_Destory", [](const M* m) { return m->PreviewRoadTile_Destory.Get(); },
                  [](M* m, TileBase* t) { m->PreviewRoadTile_Destory = t; })
        .Property("PreviewWallTile", [](const M* m) { return m->PreviewWallTile.Get(); },
                  [](M* m, TileBase* t) { m->PreviewWallTile = t; })
        .Property("HighLight2dMat", [](const M* m) { return m->HighLight2dMat.Get(); },
                  [](M* m, engine::Material* t) { m->HighLight2dMat = t; });
}

}  // namespace VIror
