#include "engine/render/Shader.h"

#include "engine/lua/Register.h"

#include "engine/render/LightField.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct ShaderRegistry {
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> byName;
    // A destroyed shader reads as null but stays owned, so handles that still hold it can check.
    std::vector<std::unique_ptr<Shader>> retired;

    ShaderRegistry() {
        for (const char* name : {Shader::DefaultSpriteName, Shader::UnlitColoredName, Shader::SkeletonName}) Add(name);
        for (const char* name : {Shader::DefaultSpriteLitName, Shader::SkeletonLitName})
            Add(name)->SetFunction(&Shader::ShadeSpriteLit);
    }
    Shader* Add(std::string_view name) {
        auto& slot = byName[std::string(name)];
        if (slot) retired.push_back(std::move(slot));
        slot.reset(new Shader(name));
        return slot.get();
    }
    static ShaderRegistry& Get() {
        static ShaderRegistry r;
        return r;
    }
};

Shader* Shader::Find(std::string_view name) {
    auto& r = ShaderRegistry::Get();
    auto it = r.byName.find(name);
    if (it == r.byName.end() || it->second->IsDestroyed()) return nullptr;
    return it->second.get();
}

Shader* Shader::Register(std::string_view name) {
    if (Shader* live = Find(name)) return live;
    return ShaderRegistry::Get().Add(name);
}

Shader* Shader::Register(std::string_view name, ShadeFunction function) {
    Shader* s = Register(name);
    s->SetFunction(function);
    return s;
}

void Shader::SetFunction(ShadeFunction function) { m_function = function ? function : &ShadeSprite; }

Color Shader::ShadeSprite(const ShadeInput& in) { return in.texel * in.tint; }

Color Shader::ShadeSpriteLit(const ShadeInput& in) {
    Color c = in.texel * in.tint;
    const Color light = in.lights ? in.lights->At(in.worldX, in.worldY) : Color::White();
    return {c.r * light.r, c.g * light.g, c.b * light.b, c.a};
}

float ShadeInput::Float(const char* name, float fallback) const {
    if (block && block->HasFloat(name)) return block->GetFloat(name);
    if (material && material->HasFloat(name)) return material->GetFloat(name);
    return fallback;
}

// Scripts meet shaders through the system's defaults (GameContext.SpineDefaultShader) and find
// them by name.
ENGINE_REGISTER(Shader) {
    lua::Class<Shader>("engine.Shader").Base<Object>()
        .Static("Find", [](std::string_view name) { return Shader::Find(name); });
}

}  // namespace engine
