#pragma once
// One trade road painted on the world map while the component is enabled. Cells shared by several
// roads stay painted until the last road holding them is disabled: one application-wide count per
// cell, which does not tell tilemaps or tiles apart. A road must be disabled with the cell list it
// was enabled with; a list changed in between lowers the counts of the new list's cells. Main
// thread only.
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class TradeRoadPath : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "TradeRoadPath"; }

    const std::vector<engine::Vector3Int>& GetCellList() const { return _cellList; }
    void SetCellList(std::vector<engine::Vector3Int> cells) { _cellList = std::move(cells); }
    engine::Tilemap* GetTilemap() const;
    void SetTilemap(engine::Tilemap* tilemap);
    engine::TileBase* GetRoadTile() const;
    void SetRoadTile(engine::TileBase* tile);
    float GetGizmoSize() const { return _gizmoSize; }
    void SetGizmoSize(float size) { _gizmoSize = size; }

    // Without a tilemap both do nothing. Enabled: a cell already counted gains 1 and keeps its
    // tile; a new cell is counted 1 and painted. Disabled: an uncounted cell is skipped, a count of
    // 1 or less is dropped and its tile cleared, a higher count loses 1.
    void OnEnable() override;
    void OnDisable() override;

    // How many enabled roads hold the cell (0 when none).
    static int GetShareCellCount(engine::Vector3Int cell);
    // Drops every count; for tests that start from a clean application.
    static void ResetShareCellRefForTests();

private:
    std::vector<engine::Vector3Int> _cellList;
    engine::Ref<engine::Tilemap> _tilemap;
    engine::Ref<engine::TileBase> _tile;
    float _gizmoSize = 0.3f;

    static std::unordered_map<engine::Vector3Int, int>& ShareCellRef();
};

}  // namespace VIror
