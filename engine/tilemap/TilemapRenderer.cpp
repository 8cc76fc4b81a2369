#include "engine/tilemap/TilemapRenderer.h"

#include "engine/lua/Register.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

namespace engine {

Bounds TilemapRenderer::GetBounds() const {
    const Tilemap* map = GetGameObject()->GetComponent<Tilemap>();
    if (!map || map->GetUsedTilesCount() == 0) return Bounds(GetTransform()->GetPosition(), Vector3::Zero());
    const BoundsInt cells = map->GetCellBounds();
    const Vector3Int mn = cells.Min(), mx = cells.Max();
    Bounds b(map->GetCellCenterWorld(mn), Vector3::Zero());
    b.Encapsulate(map->GetCellCenterWorld({mx.x, mn.y, mn.z}));
    b.Encapsulate(map->GetCellCenterWorld({mn.x, mx.y, mn.z}));
    b.Encapsulate(map->GetCellCenterWorld({mx.x, mx.y, mn.z}));
    // Sprites reach past their cells' centres: a margin of two cells each way.
    const Grid* grid = map->GetLayoutGrid();
    const Vector3 cell = grid ? grid->GetCellSize() : Vector3::One();
    b.extents = b.extents + Vector3{cell.x * 2, cell.y * 2, 0};
    return b;
}

void TilemapRenderer::Draw(DrawList& list) const {
    const Tilemap* map = GetGameObject()->GetComponent<Tilemap>();
    if (!map || map->GetUsedTilesCount() == 0) return;
    const Grid* grid = map->GetLayoutGrid();
    const bool iso = !grid || grid->GetCellLayout() != GridLayout::Rectangle;
    const BoundsInt cells = map->GetCellBounds();
    const Material* material = GetSharedMaterial();
    const Matrix4x4 toWorld = GetTransform()->GetLocalToWorldMatrix();
    auto drawCell = [&](int x, int y, int z) {
        const Vector3Int at{x, y, z};
        const TileBase* tile = map->GetTile(at);
        if (!tile) return;
        const Sprite* sprite = tile->GetSprite(at);
        if (!sprite) return;
        const Vector3 centre = map->GetCellCenterWorld(at);
        const Bounds local = sprite->GetBounds();
        if (!list.Visible(Bounds(centre + local.center, local.Size()))) return;
        DrawMaterial look;
        MaterialLook(material, sprite->GetTexture(), look.texture, look.tint);
        if (sprite->GetTexture()) look.texture = sprite->GetTexture();
        if (const auto* t = dynamic_cast<const Tile*>(tile)) look.tint = look.tint * t->GetColor();
        look.material = material;
        look.block = PropertyBlock();
        Matrix4x4 m = toWorld;
        const Vector3 offset = centre - toWorld.MultiplyPoint(Vector3::Zero());
        m.m[3][0] += offset.x;
        m.m[3][1] += offset.y;
        m.m[3][2] += offset.z;
        list.AddMesh2D(m, sprite->GetVertices(), sprite->GetUV(), sprite->GetTriangles(), look);
    };
    for (int z = cells.zMin(); z < cells.zMax(); ++z) {
        if (iso) {
            for (int s = cells.xMax() + cells.yMax() - 2; s >= cells.xMin() + cells.yMin(); --s)
                for (int x = cells.xMin(); x < cells.xMax(); ++x) {
                    const int y = s - x;
                    if (y >= cells.yMin() && y < cells.yMax()) drawCell(x, y, z);
                }
        } else {
            for (int y = cells.yMax() - 1; y >= cells.yMin(); --y)
                for (int x = cells.xMin(); x < cells.xMax(); ++x) drawCell(x, y, z);
        }
    }
}

ENGINE_REGISTER(TilemapRenderer) {
    lua::Class<TilemapRenderer>("engine.Tilemaps.TilemapRenderer").Base<Renderer>()
        .Property("sortOrder", &TilemapRenderer::GetSortOrder, &TilemapRenderer::SetSortOrder)
        .Property("mode", &TilemapRenderer::GetMode, &TilemapRenderer::SetMode);
    lua::Enum<TilemapRenderer::SortOrder>("engine.Tilemaps.TilemapRenderer.SortOrder")
        .Value("BottomLeft", TilemapRenderer::SortOrder::BottomLeft)
        .Value("BottomRight", TilemapRenderer::SortOrder::BottomRight)
        .Value("TopLeft", TilemapRenderer::SortOrder::TopLeft)
        .Value("TopRight", TilemapRenderer::SortOrder::TopRight);
    lua::Enum<TilemapRenderer::Mode>("engine.Tilemaps.TilemapRenderer.Mode")
        .Value("Chunk", TilemapRenderer::Mode::Chunk)
        .Value("Individual", TilemapRenderer::Mode::Individual);
}

}  // namespace engine
