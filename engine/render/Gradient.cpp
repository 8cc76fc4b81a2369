/*
 * Evaluates colour and alpha as two separate key tracks, so their times and counts may differ.
 * SetKeys sorts both by time, and Blend depends on that order when it takes the first key at or
 * after t as the right neighbour.
 */
#include "engine/render/Gradient.h"

#include "engine/lua/Register.h"

#include <algorithm>

namespace engine {

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    // The stable sort keeps keys of equal time in the given order, which allows a hard step: with
    // B then C at 0.5, t = 0.5 gives B and anything later blends on from C.
    std::stable_sort(colors.begin(), colors.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphas.begin(), alphas.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    m_colors = std::move(colors);
    m_alphas = std::move(alphas);
}

namespace {
// Linear blend of the keys' values around t; get(key) reads the value.
template <class Key, class V, class Get>
V Blend(const std::vector<Key>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const float span = keys[i].time - keys[i - 1].time;
        // For keys at 0.2 and 0.6, t = 0.3 gives k = 0.25.
        const float k = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
        return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * k;
    }
    return get(keys.back());
}
struct Rgb {
    float r, g, b;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};
}  // namespace

Color Gradient::Evaluate(float time) const {
    // The alpha inside a colour key is ignored; only the alpha keys set it.
    const Rgb c = Blend(m_colors, time, Rgb{1, 1, 1}, [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
    const float a = Blend(m_alphas, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {c.r, c.g, c.b, a};
}

ENGINE_REGISTER(Gradient) {
    lua::Class<Gradient>("engine.Gradient")
        .Constructor<>()
        .Method("Evaluate", &Gradient::Evaluate)
        .Method("SetColorKeys", [](Gradient& g, const std::vector<Color>& colors, const std::vector<float>& times) {
            std::vector<GradientColorKey> keys;
            // Pairs run to the shorter list: 5 colours with 3 times make 3 keys. The alpha keys
            // are passed back because SetKeys replaces both tracks.
            for (size_t i = 0; i < colors.size() && i < times.size(); ++i) keys.push_back({colors[i], times[i]});
            g.SetKeys(std::move(keys), g.GetAlphaKeys());
        });
}

}  // namespace engine
