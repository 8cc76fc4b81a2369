#pragma once
// What a shader function sees for one pixel, and its signature. The rasteriser samples the texture
// (nearest texel), multiplies by the tint (vertex colour x "_Color"), and hands the result to the
// material's shader function with the pixel's world position; the function answers the colour that
// is blended over the frame (straight alpha, source over).
#include "engine/math/Color.h"

namespace engine {

class Material;
class MaterialPropertyBlock;
class LightField;

struct ShadeInput {
    Color texel;  // sampled texture colour
    Color tint;   // vertex colour times the material's "_Color"
    float worldX = 0, worldY = 0;
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;  // the renderer's overrides, or null
    const LightField* lights = nullptr;            // the 2D lights of the frame (never null while drawing)

    // A float of the block, else of the material, else fallback.
    float Float(const char* name, float fallback) const;
};

using ShadeFunction = Color (*)(const ShadeInput&);

}  // namespace engine
