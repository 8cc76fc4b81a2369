#pragma once
// Shaders by name. A shader here is a named program the renderer recognises; the registry owns
// every shader for the whole run, so a Shader* from Find stays good. Main thread.
//
// Built in from the start: UnlitColoredName (plain coloured lines and shapes) and the two shaders
// of the skeletal animation runtime, SkeletonName and SkeletonLitName.
#include <string>
#include <string_view>

#include "engine/base/Object.h"

namespace engine {

class Shader : public Object {
public:
    static constexpr const char* UnlitColoredName = "Engine/Unlit-Colored";
    static constexpr const char* SkeletonName = "Skeleton/Default";
    static constexpr const char* SkeletonLitName = "Skeleton/Default-Lit";

    const char* GetTypeName() const override { return "Shader"; }

    // The live shader of that name, or null.
    static Shader* Find(std::string_view name);
    // Registers a shader under name and answers it; answers the existing one when the name is taken
    // by a live shader.
    static Shader* Register(std::string_view name);

private:
    explicit Shader(std::string_view name) { SetName(std::string(name)); }
    friend struct ShaderRegistry;
};

}  // namespace engine
