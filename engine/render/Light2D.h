#pragma once
// 2D lights. A global light lights every pixel with colour x intensity; a point light lights the
// pixels within its outer radius of its position, fully inside the inner radius and fading
// linearly to nothing at the outer one; a freeform light lights the pixels inside its shape, a
// closed path of local points, as of the last UpdateMesh (changing the path alone changes nothing
// until the mesh is rebuilt). Lit shaders sum every enabled light at the pixel. Main thread.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"

namespace engine {

class Sprite;

enum class Light2DType { Freeform = 1, Point = 3, Global = 4 };

class Light2D : public Behaviour {
public:
    Light2D();
    ~Light2D() override;
    const char* GetTypeName() const override { return "Light2D"; }

    // Every light, in creation order (enabled or not).
    static const std::vector<Light2D*>& All();

    Light2DType GetLightType() const { return m_type; }
    void SetLightType(Light2DType type) { m_type = type; }
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float GetIntensity() const { return m_intensity; }
    void SetIntensity(float v) { m_intensity = v; }
    float GetPointLightInnerRadius() const { return m_innerRadius; }
    void SetPointLightInnerRadius(float r) { m_innerRadius = r; }
    float GetPointLightOuterRadius() const { return m_outerRadius; }
    void SetPointLightOuterRadius(float r) { m_outerRadius = r; }
    Sprite* GetLightCookieSprite() const;
    void SetLightCookieSprite(Sprite* sprite);

    const std::vector<Vector3>& GetShapePath() const { return m_shapePath; }
    void SetShapePath(std::vector<Vector3> path) { m_shapePath = std::move(path); }
    // Rebuilds the lit shape from the shape path.
    void UpdateMesh() { m_meshPath = m_shapePath; }
    const std::vector<Vector3>& GetMeshPath() const { return m_meshPath; }

private:
    Light2DType m_type = Light2DType::Point;
    Color m_color = Color::White();
    float m_intensity = 1.0f;
    float m_innerRadius = 0.0f;
    float m_outerRadius = 1.0f;
    Ref<Sprite> m_cookie;
    std::vector<Vector3> m_shapePath{{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    std::vector<Vector3> m_meshPath = m_shapePath;
};

}  // namespace engine
