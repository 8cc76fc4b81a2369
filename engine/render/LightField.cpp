/*
 * Copies the enabled lights into flat samples and sums their light at a world point. Gather walks
 * the engine's lights and their transforms, storing one sample per light and appending freeform
 * outlines, already in world space, to one shared array of floats. At reads only those two arrays,
 * so it sees lights as they were at the last Gather, and Gather or Clear must not run while other
 * threads are in At.
 */
#include "engine/render/LightField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Light2D.h"

namespace engine {

void LightField::Clear() {
    m_lights.clear();
    m_points.clear();
}

void LightField::Gather() {
    Clear();
    for (Light2D* l : Light2D::All()) {
        if (!l->IsActiveAndEnabled()) continue;
        const Color c = l->GetColor() * l->GetIntensity();
        Sample s{static_cast<int>(l->GetLightType()), {c.r, c.g, c.b, 1}, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const Transform* t = l->GetTransform();
        const Vector3 p = t->GetPosition();
        s.x = p.x;
        s.y = p.y;
        if (l->GetLightType() == Light2DType::Point) {
            // The radii are taken as world units: the transform gives the centre but its scale is
            // not applied. Outer is raised to 0 first because std::clamp needs its upper bound no
            // lower than its lower one.
            s.outer = std::max(l->GetPointLightOuterRadius(), 0.0f);
            s.inner = std::clamp(l->GetPointLightInnerRadius(), 0.0f, s.outer);
        } else if (l->GetLightType() == Light2DType::Freeform) {
            const auto& path = l->GetMeshPath();
            // Fewer than three points enclose nothing, so the light gets no sample.
            if (path.size() < 3) continue;
            // Counted in points, not floats: with 8 floats stored the next outline starts at point
            // 4, and At doubles it again.
            s.first = static_cast<int>(m_points.size() / 2);
            s.count = static_cast<int>(path.size());
            // An inside-out box, so the first point sets all four sides.
            s.minX = s.minY = 1e30f;
            s.maxX = s.maxY = -1e30f;
            const Matrix4x4 m = t->GetLocalToWorldMatrix();
            for (const Vector3& local : path) {
                const Vector3 w = m.MultiplyPoint(local);
                m_points.push_back(w.x);
                m_points.push_back(w.y);
                s.minX = std::min(s.minX, w.x);
                s.maxX = std::max(s.maxX, w.x);
                s.minY = std::min(s.minY, w.y);
                s.maxY = std::max(s.maxY, w.y);
            }
        }
        m_lights.push_back(s);
    }
}

Color LightField::At(float x, float y) const {
    float r = 0, g = 0, b = 0;
    for (const Sample& s : m_lights) {
        float k = 0;
        if (s.type == static_cast<int>(Light2DType::Global)) {
            k = 1;
        } else if (s.type == static_cast<int>(Light2DType::Point)) {
            const float d = std::sqrt((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y));
            // Leaving here at the outer radius means a light of radius 0 adds nothing. With inner
            // 1 and outer 3, a pixel at distance 2 gets (3 - 2) / (3 - 1) = 0.5.
            if (d >= s.outer) continue;
            k = d <= s.inner || s.outer <= s.inner ? 1.0f : (s.outer - d) / (s.outer - s.inner);
        } else {
            // The box test spares most far pixels the walk over the outline.
            if (x < s.minX || x > s.maxX || y < s.minY || y > s.maxY) continue;
            bool inside = false;  // even-odd crossing test
            const float* p = m_points.data() + static_cast<size_t>(s.first) * 2;
            for (int i = 0, j = s.count - 1; i < s.count; j = i++) {
                const float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
                // The first condition holds only when the edge's ends lie on different sides of y,
                // so yj - yi is not 0 in the division. Its strict comparison also counts a corner
                // shared by two edges once when the outline passes through y there.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
            }
            if (!inside) continue;
            k = 1;
        }
        r += s.color.r * k;
        g += s.color.g * k;
        b += s.color.b * k;
    }
    // The sum is not capped, so overlapping lights can exceed 1; alpha is fixed at 1.
    return {r, g, b, 1};
}

}  // namespace engine
