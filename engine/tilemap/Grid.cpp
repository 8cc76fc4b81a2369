/*
 * Converts between cell coordinates, the grid's local space and world space, for a rectangular or
 * an isometric layout. CellToLocalInterpolated holds the forward formula, which CellToLocal and
 * GetCellCenterLocal build on, and LocalToCell is its inverse, so a change to one needs the
 * matching change to the other. The world conversions add the object's transform on top.
 */
#include "engine/tilemap/Grid.h"

#include "engine/lua/Register.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

// Isometric example with the default size 1 x 0.5: cell (2, 1) gives x = (2 - 1) * 0.5 = 0.5 and y
// = (2 + 1) * 0.25 = 0.75.
Vector3 Grid::CellToLocalInterpolated(Vector3 cell) const {
    const float z = cell.z * m_cellSize.z;
    if (m_layout == GridLayout::Rectangle) return {cell.x * m_cellSize.x, cell.y * m_cellSize.y, z};
    return {(cell.x - cell.y) * m_cellSize.x * 0.5f, (cell.x + cell.y) * m_cellSize.y * 0.5f, z};
}

Vector3 Grid::CellToLocal(Vector3Int cell) const { return CellToLocalInterpolated(static_cast<Vector3>(cell)); }

Vector3Int Grid::LocalToCell(Vector3 local) const {
    const int z = m_cellSize.z != 0.0f ? static_cast<int>(std::lround(local.z / m_cellSize.z)) : 0;
    // A zero cell size would divide by zero below, so it counts as 1 here; a zero z size puts
    // every point in cell z 0.
    const float w = m_cellSize.x != 0.0f ? m_cellSize.x : 1.0f;
    const float h = m_cellSize.y != 0.0f ? m_cellSize.y : 1.0f;
    if (m_layout == GridLayout::Rectangle)
        return {static_cast<int>(std::floor(local.x / w)), static_cast<int>(std::floor(local.y / h)), z};
    // x - y = u / (w / 2) and x + y = v / (h / 2).
    const float a = local.x / w, b = local.y / h;
    // Half the sum and half the difference of those two equations give x = a + b and y = b - a.
    // The local point (0.5, 1.0) at the default size has a = 0.5 and b = 2, so 2.5 and 1.5 floor
    // to cell (2, 1). Floor, unlike a plain cast, also sends -0.2 to cell -1.
    return {static_cast<int>(std::floor(a + b)), static_cast<int>(std::floor(b - a)), z};
}

Vector3 Grid::GetCellCenterLocal(Vector3Int cell) const {
    Vector3 c = CellToLocal(cell);
    if (m_layout == GridLayout::Rectangle) return c + Vector3{m_cellSize.x * 0.5f, m_cellSize.y * 0.5f, 0};
    // The isometric corner is the diamond's bottom vertex, so the centre lies straight above it
    // with no shift in x.
    return c + Vector3{0, m_cellSize.y * 0.5f, 0};
}

Vector3 Grid::LocalToWorld(Vector3 local) const {
    const Transform* t = GetTransform();
    return t ? t->TransformPoint(local) : local;
}

Vector3 Grid::WorldToLocal(Vector3 world) const {
    const Transform* t = GetTransform();
    return t ? t->InverseTransformPoint(world) : world;
}

ENGINE_REGISTER(Grid) {
    lua::Class<Grid>("engine.Grid").Base<Behaviour>()
        .Property("cellSize", &Grid::GetCellSize, &Grid::SetCellSize)
        .Property("cellLayout", &Grid::GetCellLayout, &Grid::SetCellLayout)
        .Method("CellToLocal", &Grid::CellToLocal)
        .Method("CellToLocalInterpolated", &Grid::CellToLocalInterpolated)
        .Method("LocalToCell", &Grid::LocalToCell)
        .Method("GetCellCenterLocal", &Grid::GetCellCenterLocal)
        .Method("GetCellCenterWorld", &Grid::GetCellCenterWorld)
        .Method("LocalToWorld", &Grid::LocalToWorld)
        .Method("WorldToLocal", &Grid::WorldToLocal)
        .Method("CellToWorld", &Grid::CellToWorld)
        .Method("WorldToCell", &Grid::WorldToCell);
    lua::Enum<GridLayout>("engine.GridLayout").Value("Rectangle", GridLayout::Rectangle).Value("Isometric", GridLayout::Isometric);
}

}  // namespace engine
