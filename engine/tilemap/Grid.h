#pragma once
// The layout grid that tilemaps sit on. Cell (x, y, z) maps to the grid's local space; with the
// isometric layout and cells 1 x 0.5 (the default):
//   - the origin corner of cell (x, y), the bottom vertex of its diamond, lies at
//     ((x - y) * 0.5, (x + y) * 0.25);
//   - its centre lies 0.25 above that corner;
//   - a local point (u, v) lies in cell (floor(u + 2v), floor(2v - u)).
// Other cell sizes scale those figures (half the width across, half the height up). Cell z maps
// to local z times the cell's z size; local z rounds to the nearest cell z. Main thread.
#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"

namespace engine {

enum class GridLayout { Rectangle = 0, Isometric = 2 };

class Grid : public Behaviour {
public:
    const char* GetTypeName() const override { return "Grid"; }

    Vector3 GetCellSize() const { return m_cellSize; }
    void SetCellSize(Vector3 size) { m_cellSize = size; }
    GridLayout GetCellLayout() const { return m_layout; }
    void SetCellLayout(GridLayout layout) { m_layout = layout; }

    // Grid-local space.
    Vector3 CellToLocal(Vector3Int cell) const;
    // Fractional cell coordinates to local (CellToLocal of whole cells is this too).
    Vector3 CellToLocalInterpolated(Vector3 cell) const;
    Vector3Int LocalToCell(Vector3 local) const;
    Vector3 GetCellCenterLocal(Vector3Int cell) const;

    // World space, through the grid object's transform.
    Vector3 LocalToWorld(Vector3 local) const;
    Vector3 WorldToLocal(Vector3 world) const;
    Vector3 CellToWorld(Vector3Int cell) const { return LocalToWorld(CellToLocal(cell)); }
    Vector3Int WorldToCell(Vector3 world) const { return LocalToCell(WorldToLocal(world)); }
    Vector3 GetCellCenterWorld(Vector3Int cell) const { return LocalToWorld(GetCellCenterLocal(cell)); }

private:
    Vector3 m_cellSize{1.0f, 0.5f, 1.0f};
    GridLayout m_layout = GridLayout::Isometric;
};

}  // namespace engine
