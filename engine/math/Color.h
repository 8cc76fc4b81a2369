/*
 * Holds a float colour for arithmetic and an 8-bit one for storage, with conversions both ways.
 * The float operators do not clamp, so results may leave [0, 1]; Color32::From does the limiting.
 */
#pragma once
#include <algorithm>
#include <cstdint>

namespace engine {

// Linear RGBA colour, components nominally in [0, 1].
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // t is not clamped, so values outside 0 to 1 extrapolate. Alpha blends too: Black to Clear at
    // 0.25 gives 0.75.
    static constexpr Color Lerp(Color x, Color y, float t) { return x + (Color{y.r - x.r, y.g - x.g, y.b - x.b, y.a - x.a}) * t; }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// 8-bit RGBA colour, as stored in textures.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c) {
        // Clamping comes first because casting an out-of-range float is undefined. Adding 0.5
        // makes the truncating cast round: 0.5 gives 128.
        auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace engine
