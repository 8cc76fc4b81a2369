#pragma once
// Draw settings of the Tilemap on the same object: sorting layer, order within the layer, and the
// corner from which tiles are drawn (later tiles over earlier ones).
#include "engine/core/Behaviour.h"
#include "engine/render/Fwd.h"

namespace engine {

class TilemapRenderer : public Behaviour {
public:
    enum class SortOrder { BottomLeft = 0, BottomRight = 1, TopLeft = 2, TopRight = 3 };
    enum class Mode { Chunk = 0, Individual = 1 };

    const char* GetTypeName() const override { return "TilemapRenderer"; }

    int GetSortingLayerID() const { return m_sortingLayerId; }
    void SetSortingLayerID(int id) { m_sortingLayerId = id; }
    int GetSortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    SortOrder GetSortOrder() const { return m_sortOrder; }
    void SetSortOrder(SortOrder order) { m_sortOrder = order; }
    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode) { m_mode = mode; }
    // The material the tilemap is drawn with, shared with its other users; null is the default.
    Material* GetSharedMaterial() const;
    void SetSharedMaterial(Material* material);

private:
    int m_sortingLayerId = 0;
    int m_sortingOrder = 0;
    SortOrder m_sortOrder = SortOrder::BottomLeft;
    Mode m_mode = Mode::Chunk;
    Ref<Material> m_sharedMaterial;
};

}  // namespace engine
