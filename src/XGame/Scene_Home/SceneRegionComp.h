#pragma once
// A region of the home city the player has not unlocked yet: an object covering cell boxes
// relative to its source cell (touch mask SceneRegion). While enabled it paints its cells with its
// unlock tile on the home scene's "Unlock" tilemap, at most about 5 ms of painting per frame, and
// repaints when it moves; disabling it clears them. A refresh stops a paint still running before it
// starts the next. Main thread only.
#include <vector>

#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class SceneRegionComp : public ObjectBoundCellComp {
public:
    SceneRegionComp();
    const char* GetTypeName() const override { return "SceneRegionComp"; }

    engine::TileBase* GetUnlockTile() const;
    void SetUnlockTile(engine::TileBase* tile);
    int GetConfigId() const { return _configId; }
    void SetConfigId(int v) { _configId = v; }
    bool GetIsServerNode() const { return _configId != 0; }
    // The home scene's "Unlock" tilemap, found or made (sorting layer "Floor", order 2, the scene's
    // material); null outside a home scene.
    engine::Tilemap* GetUnlockTilemap();
    const std::vector<engine::Vector3Int>& GetLastTilePosList() const { return _lastTilePosList; }

    void OnEnable() override;
    void OnDisable() override;
    void OnTrasformUpdate() override;
    void OnCellPosChange(engine::Vector3Int newPos) override;
    void OnDrawCell(engine::Grid* grid, engine::Vector3Int cellpos) override;

    bool bRefreshTile = false;

private:
    void RefreshUnlockTile();
    void ClearUnlockTile();
    void RemoveTiles(const std::vector<engine::Vector3Int>& cells);

    engine::Ref<engine::TileBase> _unlockTile;
    int _configId = 0;
    engine::Ref<engine::Tilemap> _unlockTilemap;
    std::vector<engine::Vector3Int> _lastTilePosList;
    int _routine = 0;
};

}  // namespace VIror
