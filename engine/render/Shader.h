#pragma once
// Shaders by name. A shader here is a named program the renderer recognises; the registry owns
// every shader for the whole run, so a Shader* from Find stays good. Main thread.
//
// Each shader carries a C++ shade function (engine/render/ShadeInput.h) that the software
// rasteriser calls per pixel; a shader registered without one draws as the default sprite shader.
//
// Built in from the start: DefaultSpriteName (texture times tint), DefaultSpriteLitName (the same,
// lit by the sum of the 2D lights at the pixel), UnlitColoredName (plain coloured lines and shapes)
// and the two shaders of the skeletal animation runtime, SkeletonName and SkeletonLitName.
#include <string>
#include <string_view>

#include "engine/base/Object.h"
#include "engine/render/ShadeInput.h"

namespace engine {

class Shader : public Object {
public:
    static constexpr const char* DefaultSpriteName = "Engine/Sprite-Default";
    static constexpr const char* DefaultSpriteLitName = "Engine/Sprite-Lit-Default";
    static constexpr const char* UnlitColoredName = "Engine/Unlit-Colored";
    static constexpr const char* SkeletonName = "Skeleton/Default";
    static constexpr const char* SkeletonLitName = "Skeleton/Default-Lit";

    const char* GetTypeName() const override { return "Shader"; }

    // The live shader of that name, or null.
    static Shader* Find(std::string_view name);
    // Registers a shader under name and answers it; answers the existing one when the name is taken
    // by a live shader.
    static Shader* Register(std::string_view name);
    // Registers (or finds) the shader and sets its shade function.
    static Shader* Register(std::string_view name, ShadeFunction function);

    ShadeFunction GetFunction() const { return m_function; }
    void SetFunction(ShadeFunction function);

    // The built-in shade functions, for shaders of other names that draw the same way.
    static Color ShadeSprite(const ShadeInput& in);
    static Color ShadeSpriteLit(const ShadeInput& in);

private:
    explicit Shader(std::string_view name) { SetName(std::string(name)); }
    ShadeFunction m_function = &ShadeSprite;
    friend struct ShaderRegistry;
};

}  // namespace engine
