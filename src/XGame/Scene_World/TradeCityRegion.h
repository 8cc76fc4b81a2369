#pragma once
// A city's region on the world map: an object covering cell rectangles relative to its source
// cell (ObjectBoundCellComp) that the scripts light up with a tile or clear; disabling it clears
// its cells. Main thread only.
#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class TradeCityRegion : public ObjectBoundCellComp {
public:
    const char* GetTypeName() const override { return "TradeCityRegion"; }

    engine::Tilemap* GetTilemap() const;
    void SetTilemap(engine::Tilemap* tilemap);
    engine::TileBase* GetRegionTile() const;
    void SetRegionTile(engine::TileBase* tile);

    // true puts RegionTile on every cell of every rectangle of BoundsList, false clears them
    // (also when they were never lit); without a tilemap nothing happens.
    void SetRegionLight(bool bLight);

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Tilemap> _tilemap;
    engine::Ref<engine::TileBase> _tile;
};

}  // namespace VIror
