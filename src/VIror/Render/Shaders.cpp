// The game's own shaders, registered by name with their shade functions:
//   "VIror/Sprite-Lit": the sprite lit by the sum of the 2D lights (as the engine's lit sprite);
//   "VIror/InkFadeOut": the ink dissolve. "_PaintFactor" (0..1) darkens the colour towards ink,
//     "_DissolveFactor" (0..1) takes the alpha away (1: gone).
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/render/Shader.h"

namespace VIror {

namespace {

engine::Color InkFadeOut(const engine::ShadeInput& in) {
    const engine::Color c = in.texel * in.tint;
    const float paint = std::clamp(in.Float("_PaintFactor", 0.0f), 0.0f, 1.0f);
    const float dissolve = std::clamp(in.Float("_DissolveFactor", 0.0f), 0.0f, 1.0f);
    const float keep = 1.0f - paint * 0.85f;
    return {c.r * keep, c.g * keep, c.b * keep, c.a * (1.0f - dissolve)};
}

void RegisterShaders() {
    engine::Shader::Register("VIror/Sprite-Lit", &engine::Shader::ShadeSpriteLit);
    engine::Shader::Register("VIror/InkFadeOut", &InkFadeOut);
}

const bool g_registered = (RegisterShaders(), true);

}  // namespace
}  // namespace VIror
