#include "engine/render/Shader.h"

#include "engine/lua/Register.h"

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
        for (const char* name : {Shader::UnlitColoredName, Shader::SkeletonName, Shader::SkeletonLitName}) Add(name);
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

// Scripts meet shaders through the system's defaults (GameContext.SpineDefaultShader) and find
// them by name.
ENGINE_REGISTER(Shader) {
    lua::Class<Shader>("engine.Shader").Base<Object>().Static("Find", &Shader::Find);
}

}  // namespace engine
