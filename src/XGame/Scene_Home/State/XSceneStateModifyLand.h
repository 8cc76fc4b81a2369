#pragma once
// The edit state that paints land or river. Each cell the finger's move reports pass over joins
// the stroke (once) and is marked on the shared preview tilemap; the release paints the stroke at
// once onto the terrain layers and writes it into the state's private copy of the terrain layer.
// The live terrain bytes and the map cells change only when the scripts commit the changed list
// (XSceneParser.ChangeSceneLand). A terrain-tile brush paints its terrain type; any other brush
// erases the painted terrain and writes river (2). Main thread only.
#include <optional>
#include <vector>

#include "XGame/Scene_Home/State/XSceneStateBase.h"
#include "XGame/Scene_Home/State/detail/EditCopy.h"
#include "engine/base/Object.h"
#include "engine/math/Vector.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class MainScene;
class MainSceneBlock;
class XSceneTerrain;

class XSceneStateModifyLand : public XSceneStateBase {
public:
    void Enter() override;
    void Leave() override;
    void OnTouchBegin(SceneInputEvent& evt) override;
    bool OnTouchMove(SceneInputEvent& evt) override;
    void OnTouchEnd(SceneInputEvent& evt) override;

    // [block index, new value] per written cell that differs from the live layer; null after Leave.
    std::optional<std::vector<int>> GetChangedIndexList() const;
    const std::vector<engine::Vector3Int>& GetStroke() const { return _previewPosList; }

private:
    bool IsValidPos(engine::Vector3Int cell) const;

    engine::Ref<MainScene> _currentScene;
    MainSceneBlock* _sceneBlock = nullptr;  // owned by the scene
    engine::Ref<XSceneTerrain> _sceneTerrain;
    engine::Vector3Int _lastCellPosition{0, 0, -100};
    engine::Ref<engine::Tilemap> _preViewTilemap;
    std::vector<engine::Vector3Int> _previewPosList;
    detail::EditCopy _copyTerrainData;  // with the dirty set
};

}  // namespace VIror
