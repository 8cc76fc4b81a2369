#pragma once
// The 2D lights of one frame, gathered once before drawing so that worker threads read them without
// touching engine objects: the sum of every enabled light's colour x intensity at a world point.
// With no light at all the sum is black, so lit sprites show only where something lights them.
#include <vector>

#include "engine/math/Color.h"

namespace engine {

class LightField {
public:
    // Gathers the enabled lights (main thread). Keeps its storage between frames.
    void Gather();
    void Clear();
    Color At(float x, float y) const;
    bool Empty() const { return m_lights.empty(); }

private:
    struct Sample {
        int type;
        Color color;  // premultiplied by intensity
        float x, y, inner, outer;
        int first, count;  // polygon points (freeform)
        float minX, minY, maxX, maxY;
    };
    std::vector<Sample> m_lights;
    std::vector<float> m_points;  // x, y pairs
};

}  // namespace engine
