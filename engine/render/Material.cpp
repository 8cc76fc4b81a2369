#include "engine/render/Material.h"

#include "engine/lua/Register.h"

#include "engine/base/Error.h"
#include "engine/render/ObjectStore.h"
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

Material::Material(const Material& source) : Object(), m_shader(source.m_shader) {
    SetName(source.GetName());
    CopyPropertiesFromMaterial(source);
}

void Material::CopyPropertiesFromMaterial(const Material& source) {
    if (&source == this) return;
    m_ints = source.m_ints;
    m_floats = source.m_floats;
    m_colors = source.m_colors;
    m_textures = source.m_textures;
    m_keywords = source.m_keywords;
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = m_keywords.find(keyword);
    if (it != m_keywords.end()) m_keywords.erase(it);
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
        .Constructor([](Shader* shader) { return ObjectStore::Adopt(std::make_unique<Material>(shader)); })
        .Constructor([](Material* source) {
            if (!source) throw Error("Material: the source material is null");
            return ObjectStore::Adopt(std::make_unique<Material>(*source));
        })
        .Property("shader", &Material::GetShader, &Material::SetShader)
        .Property("hideFlags", &Material::GetHideFlags, &Material::SetHideFlags)
        .Property("mainTexture", &Material::GetMainTexture, &Material::SetMainTexture)
        .Property("color", &Material::GetMainColor, &Material::SetMainColor)
        .Method("SetInt", [](Material& m, std::string_view n, int v) { m.SetInt(n, v); })
        .Method("GetInt", [](Material& m, std::string_view n) { return m.GetInt(n); })
        .Method("SetFloat", [](Material& m, std::string_view n, float v) { m.SetFloat(n, v); })
        .Method("GetFloat", [](Material& m, std::string_view n) { return m.GetFloat(n); })
        .Method("SetColor", [](Material& m, std::string_view n, Color v) { m.SetColor(n, v); })
        .Method("GetColor", [](Material& m, std::string_view n) { return m.GetColor(n); })
        .Method("SetTexture", [](Material& m, std::string_view n, Object* t) { m.SetTexture(n, t); })
        .Method("GetTexture", [](Material& m, std::string_view n) { return m.GetTexture(n); })
        .Method("HasProperty", [](Material& m, std::string_view n) { return m.HasProperty(n); })
        .Method("EnableKeyword", [](Material& m, std::string_view k) { m.EnableKeyword(k); })
        .Method("DisableKeyword", [](Material& m, std::string_view k) { m.DisableKeyword(k); })
        .Method("IsKeywordEnabled", [](Material& m, std::string_view k) { return m.IsKeywordEnabled(k); })
        .Method("CopyPropertiesFromMaterial", [](Material& m, Material* source) {
            if (source) m.CopyPropertiesFromMaterial(*source);
        });
    lua::Enum<HideFlags>("engine.HideFlags")
        .Value("None", HideFlags::None)
        .Value("HideInHierarchy", HideFlags::HideInHierarchy)
        .Value("HideInInspector", HideFlags::HideInInspector)
        .Value("DontSaveInEditor", HideFlags::DontSaveInEditor)
        .Value("NotEditable", HideFlags::NotEditable)
        .Value("DontSaveInBuild", HideFlags::DontSaveInBuild)
        .Value("DontUnloadUnusedAsset", HideFlags::DontUnloadUnusedAsset)
        .Value("DontSave", HideFlags::DontSave)
        .Value("HideAndDontSave", HideFlags::HideAndDontSave);
}

}  // namespace engine
