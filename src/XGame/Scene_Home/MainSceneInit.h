#pragma once
// Publishes the home scene's preview objects to GameContext when it wakes: the move-preview grid
// (instantiated under this object, inactive), the edit states' preview tiles and the highlight
// material of a moved building. It must wake before the first building's view is made.
#include "engine/core/Behaviour.h"
#include "engine/render/Fwd.h"
#include "engine/scene/Fwd.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class MainSceneInit : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "MainSceneInit"; }
    void Awake() override;

    engine::Ref<engine::Template> GridPreviewPrefab;
    engine::Ref<engine::TileBase> PreviewLandTile;
    engine::Ref<engine::TileBase> PreviewRoadTile;
    engine::Ref<engine::TileBase> PreviewRoadTile_Destory;
    engine::Ref<engine::TileBase> PreviewWallTile;
    engine::Ref<engine::Material> HighLight2dMat;
};

}  // namespace VIror
