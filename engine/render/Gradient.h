#pragma once
// A colour gradient: colour keys and alpha keys at times in [0, 1], evaluated by linear blending
// between the neighbouring keys (clamped before the first and after the last). Without keys it is
// opaque white. Plain value.
#include <vector>

#include "engine/math/Color.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    // Keys are kept sorted by time.
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& GetColorKeys() const { return m_colors; }
    const std::vector<GradientAlphaKey>& GetAlphaKeys() const { return m_alphas; }
    Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> m_colors;
    std::vector<GradientAlphaKey> m_alphas;
};

}  // namespace engine
