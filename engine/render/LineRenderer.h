#pragma once
// Draws a polyline through its points: each segment a band of the width (start width at the first
// point to end width at the last, times the multiplier) in the colour between the start and end
// colours at the segment's middle, through the first material (white texture unless it has
// "_MainTex"). Points are in world space, or local to the object when useWorldSpace is false.
// The texture spans each segment once (Stretch), or repeats along the line once per width of
// line (Tile). Main thread.
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class LineTextureMode { Stretch = 0, Tile = 1 };

class LineRenderer : public Renderer {
public:
    const char* GetTypeName() const override { return "LineRenderer"; }

    int GetPositionCount() const { return static_cast<int>(m_points.size()); }
    // Growing adds points at the origin; negative counts count as 0.
    void SetPositionCount(int count);
    Vector3 GetPosition(int index) const;
    // Out-of-range indices are ignored.
    void SetPosition(int index, Vector3 p);
    void SetPositions(const std::vector<Vector3>& points) { m_points = points; }
    const std::vector<Vector3>& GetPositions() const { return m_points; }
    bool GetUseWorldSpace() const { return m_worldSpace; }
    void SetUseWorldSpace(bool v) { m_worldSpace = v; }
    float GetStartWidth() const { return m_startWidth; }
    void SetStartWidth(float w) { m_startWidth = w; }
    float GetEndWidth() const { return m_endWidth; }
    void SetEndWidth(float w) { m_endWidth = w; }
    float GetWidthMultiplier() const { return m_widthMultiplier; }
    void SetWidthMultiplier(float w) { m_widthMultiplier = w; }
    Color GetStartColor() const { return m_startColor; }
    void SetStartColor(Color c) { m_startColor = c; }
    Color GetEndColor() const { return m_endColor; }
    void SetEndColor(Color c) { m_endColor = c; }
    LineTextureMode GetTextureMode() const { return m_textureMode; }
    void SetTextureMode(LineTextureMode mode) { m_textureMode = mode; }

    Bounds GetBounds() const override;
    void Draw(DrawList& list) const override;

private:
    std::vector<Vector3> m_points;
    bool m_worldSpace = true;
    float m_startWidth = 0.1f, m_endWidth = 0.1f, m_widthMultiplier = 1.0f;
    Color m_startColor = Color::White(), m_endColor = Color::White();
    LineTextureMode m_textureMode = LineTextureMode::Stretch;
    Vector3 WorldPoint(size_t i) const;
};

}  // namespace engine
