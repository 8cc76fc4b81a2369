#include "engine/render/Material.h"

#include "engine/lua/Register.h"

#include "engine/render/Shader.h"

namespace engine {

namespace {
template <class Map, class V>
void Put(Map& map, std::string_view name, V value) {
    auto it = map.find(name);
    if (it == map.end())
        map.emplace(std::string(name), std::move(value));
    else
        it->second = std::move(value);
}
template <class Map, class V>
V Read(const Map& map, std::string_view name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

Material::Material(Shader* shader) : m_shader(shader) {
    SetName(shader ? shader->GetName() : std::string("Material"));
}

void Material::SetInt(std::string_view name, int value) { Put(m_ints, name, value); }
int Material::GetInt(std::string_view name) const { return Read(m_ints, name, 0); }
void Material::SetFloat(std::string_view name, float value) { Put(m_floats, name, value); }
float Material::GetFloat(std::string_view name) const { return Read(m_floats, name, 0.0f); }
void Material::SetColor(std::string_view name, Color value) { Put(m_colors, name, value); }
Color Material::GetColor(std::string_view name) const { return Read(m_colors, name, Color::Clear()); }
void Material::SetTexture(std::string_view name, Object* texture) { Put(m_textures, name, Ref<Object>(texture)); }
Object* Material::GetTexture(std::string_view name) const { return Read(m_textures, name, Ref<Object>()).Get(); }

bool Material::HasProperty(std::string_view name) const {
    return m_ints.count(name) || m_floats.count(name) || m_colors.count(name) || m_textures.count(name);
}

ENGINE_REGISTER(Material) {
    lua::Class<Material>("engine.Material").Base<Object>()
        .Property("shader", &Material::GetShader)
        .Property("hideFlags", &Material::GetHideFlags, &Material::SetHideFlags)
        .Method("SetInt", &Material::SetInt)
        .Method("GetInt", &Material::GetInt)
        .Method("SetFloat", &Material::SetFloat)
        .Method("GetFloat", &Material::GetFloat)
        .Method("SetColor", &Material::SetColor)
        .Method("GetColor", &Material::GetColor)
        .Method("HasProperty", &Material::HasProperty);
    lua::Enum<HideFlags>("engine.HideFlags")
        .Value("None", HideFlags::None)
        .Value("Hidden", HideFlags::Hidden)
        .Value("DontSave", HideFlags::DontSave)
        .Value("HideAndDontSave", HideFlags::HideAndDontSave);
}

}  // namespace engine
