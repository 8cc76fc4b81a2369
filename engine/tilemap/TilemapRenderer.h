#pragma once
// Draws the Tilemap on the same object: each cell's sprite with its pivot at the cell's centre,
// tinted by the tile's colour, the whole tilemap as one renderer in its sorting layer and order.
// Within it, tiles farther up the screen draw first (isometric: higher x + y first, then lower x;
// rectangular: higher y first, then lower x), so nearer tiles cover farther ones.
#include "engine/render/Renderer.h"

namespace engine {

class TilemapRenderer : public Renderer {
public:
    enum class SortOrder { BottomLeft = 0, BottomRight = 1, TopLeft = 2, TopRight = 3 };
    enum class Mode { Chunk = 0, Individual = 1 };

    const char* GetTypeName() const override { return "TilemapRenderer"; }

    SortOrder GetSortOrder() const { return m_sortOrder; }
    void SetSortOrder(SortOrder order) { m_sortOrder = order; }
    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode) { m_mode = mode; }

    Bounds GetBounds() const override;
    void Draw(DrawList& list) const override;

private:
    SortOrder m_sortOrder = SortOrder::BottomLeft;
    Mode m_mode = Mode::Chunk;
};

}  // namespace engine
