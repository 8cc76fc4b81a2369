/*
 * Holds the shared material of a tilemap's renderer and gives Lua access to its sorting, mode and
 * material settings. Nothing in this code draws; it only stores and exposes values.
 */
#include "engine/tilemap/TilemapRenderer.h"

#include "engine/lua/Register.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {

// The material is held through a Ref, the same handle Tilemap uses for its weak tile references,
// so callers should be ready for null.
Material* TilemapRenderer::GetSharedMaterial() const { return m_sharedMaterial.Get(); }
void TilemapRenderer::SetSharedMaterial(Material* material) { m_sharedMaterial = Ref<Material>(material); }
// sortingOrder and sortOrder are separate properties with their own accessors, and scripts depend
// on both spellings.
ENGINE_REGISTER(TilemapRenderer) {
    lua::Class<TilemapRenderer>("engine.Tilemaps.TilemapRenderer").Base<Behaviour>()
        .Property("sortingLayerID", &TilemapRenderer::GetSortingLayerID, &TilemapRenderer::SetSortingLayerID)
        .Property("sortingOrder", &TilemapRenderer::GetSortingOrder, &TilemapRenderer::SetSortingOrder)
        .Property("sortOrder", &TilemapRenderer::GetSortOrder, &TilemapRenderer::SetSortOrder)
        .Property("mode", &TilemapRenderer::GetMode, &TilemapRenderer::SetMode)
        .Property("sharedMaterial", &TilemapRenderer::GetSharedMaterial, &TilemapRenderer::SetSharedMaterial);
    // The nested enums are registered under the class's full dotted name, so scripts reach them
    // through TilemapRenderer. A value added to either C++ enum needs its own line here to be
    // visible in Lua.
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
