/*
 * Stores a material's named values in one table per kind, reads materials from JSON, and exposes
 * them to scripts. The setters and getters go through two small helpers, Put and Read, that look
 * names up without building a string. Loading runs from the factory registered at start-up through
 * MaterialReader, which fills a new Material by the same setters that scripts use. Run-time
 * materials come from the constructors, and those made by scripts are handed to ObjectStore.
 */
#include "engine/render/Material.h"

#include "engine/lua/Register.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Looks the name up as a string_view, which the tables' std::less<> allows, and builds a
// std::string only for a name not yet present, so setting a property again allocates no key.
template <class Map, class V>
void Put(Map& map, std::string_view name, V value) {
    auto it = map.find(name);
    if (it == map.end())
        map.emplace(std::string(name), std::move(value));
    else
        it->second = std::move(value);
}
// The return type comes from the fallback, not the map, so the fallback must have the table's
// value type: passing 0 instead of 0.0f for floats would cut 0.5 down to 0.
template <class Map, class V>
V Read(const Map& map, std::string_view name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

Material::Material(Shader* shader, std::string assetPath)
    : Asset(AssetType::Material, std::move(assetPath)), m_shader(shader) {
    // Checks GetAssetPath() because the assetPath parameter has already been moved from. A null
    // shader is accepted and gives the name "Material".
    if (GetAssetPath().empty()) SetName(shader ? shader->GetName() : std::string("Material"));
}

// The base is built afresh rather than copied, which is what leaves the path empty. The hide flags
// are not taken over and start as None.
Material::Material(const Material& source) : Asset(AssetType::Material, {}), m_shader(source.m_shader) {
    SetName(source.GetName());
    CopyPropertiesFromMaterial(source);
}

// Whole tables are replaced, not merged: a name set only on this material is gone afterwards and
// reads as its default. Texture entries are copied as references, so both materials point at the
// same textures.
void Material::CopyPropertiesFromMaterial(const Material& source) {
    if (&source == this) return;
    m_ints = source.m_ints;
    m_floats = source.m_floats;
    m_colors = source.m_colors;
    m_textures = source.m_textures;
    m_keywords = source.m_keywords;
}

void Material::DisableKeyword(std::string_view keyword) {
    // Found first and erased by iterator, since std::set's erase by key would need a std::string
    // before C++23. An unknown keyword is ignored.
    auto it = m_keywords.find(keyword);
    if (it != m_keywords.end()) m_keywords.erase(it);
}

// Each kind has its own table and nothing converts between them: after SetInt of a name, GetFloat
// of it still reads 0.
void Material::SetInt(std::string_view name, int value) { Put(m_ints, name, value); }
int Material::GetInt(std::string_view name) const { return Read(m_ints, name, 0); }
void Material::SetFloat(std::string_view name, float value) { Put(m_floats, name, value); }
float Material::GetFloat(std::string_view name) const { return Read(m_floats, name, 0.0f); }
void Material::SetColor(std::string_view name, Color value) { Put(m_colors, name, value); }
Color Material::GetColor(std::string_view name) const { return Read(m_colors, name, Color::Clear()); }
// Setting null stores an entry rather than removing one, so HasProperty still reports the name.
void Material::SetTexture(std::string_view name, Object* texture) { Put(m_textures, name, Ref<Object>(texture)); }
Object* Material::GetTexture(std::string_view name) const { return Read(m_textures, name, Ref<Object>()).Get(); }

// Counts entries, not values, so a texture name stays present even after the texture itself is
// destroyed.
bool Material::HasProperty(std::string_view name) const {
    return m_ints.count(name) || m_floats.count(name) || m_colors.count(name) || m_textures.count(name);
}

namespace {

// Reads one material file; every fault throws one error that names the asset.
class MaterialReader {
public:
    // Keeps references only, so the path and the context must outlive the reader; LoadMaterial
    // uses it within a single expression.
    MaterialReader(const std::string& path, AssetLoadContext& context) : m_path(path), m_context(context) {}

    // The shader is resolved first because the Material is constructed with it. The order of the
    // rest matters where fields overlap: the "textures" table comes after "mainTexture", so a
    // "_MainTex" entry there wins. Fields not looked up here are ignored. If a later step throws,
    // the unique_ptr frees the half-filled material.
    std::unique_ptr<Asset> Read(const std::string& bytes) const {
        const auto j = ParseJson(bytes, "material '" + m_path + "'");
        if (!j.is_object()) Fail("not a JSON object");
        const auto shaderName = j.find("shader");
        if (shaderName == j.end()) Fail("'shader' is missing");
        if (!shaderName->is_string()) Fail("'shader' must be a shader name");
        Shader* shader = Shader::Find(shaderName->get<std::string>());
        if (!shader) Fail("unknown shader " + JsonBrief(*shaderName));
        auto material = std::make_unique<Material>(shader, m_path);
        if (auto t = j.find("mainTexture"); t != j.end()) material->SetMainTexture(TextureAt(*t, "mainTexture"));
        if (auto c = j.find("color"); c != j.end()) material->SetMainColor(ColorOf(*c));
        for (const auto& [name, value] : Table(j, "floats")) {
            // Whole numbers pass too, so 1 and 1.0 are equally valid.
            if (!value.is_number()) Fail("float property '" + name + "' must be a number");
            material->SetFloat(name, value.get<float>());
        }
        for (const auto& [name, value] : Table(j, "textures")) material->SetTexture(name, TextureAt(value, name));
        // An absent list leaves the material with no keywords; a repeated name counts once, as
        // they are kept in a set.
        if (auto k = j.find("keywords"); k != j.end()) {
            if (!k->is_array()) Fail("'keywords' must be an array of names");
            for (const auto& keyword : *k) {
                if (!keyword.is_string()) Fail("'keywords' must be an array of names");
                material->EnableKeyword(keyword.get<std::string>());
            }
        }
        return material;
    }

private:
    // Being noreturn, it lets the callers go on to use the value they have just checked without an
    // else branch.
    [[noreturn]] void Fail(const std::string& fault) const { throw Error("material '" + m_path + "': " + fault); }

    // The members of an optional object field, empty when the field is absent.
    const nlohmann::json::object_t& Table(const nlohmann::json& j, const char* field) const {
        // Static, so the reference returned for an absent field stays valid while the caller loops
        // over it.
        static const nlohmann::json::object_t none;
        const auto at = j.find(field);
        if (at == j.end()) return none;
        if (!at->is_object()) Fail("'" + std::string(field) + "' must be an object of property names");
        return at->get_ref<const nlohmann::json::object_t&>();
    }

    Texture2D* TextureAt(const nlohmann::json& value, const std::string& property) const {
        if (!value.is_string()) Fail("'" + property + "' must be the asset path of a texture");
        const std::string texturePath = value.get<std::string>();
        // A path that loads nothing and an asset that is not a Texture2D both end as null here,
        // and so in the same error.
        auto* texture = dynamic_cast<Texture2D*>(m_context.Load(texturePath, AssetType::Texture));
        if (!texture)
            Fail("texture '" + texturePath + "' is not in bundle '" + m_context.GetSourceName() + "'");
        return texture;
    }

    Color ColorOf(const nlohmann::json& c) const {
        // Exactly four numbers: a colour without alpha is rejected. The values are not limited to
        // 0..1.
        if (!c.is_array() || c.size() != 4) Fail("'color' must be 4 numbers");
        float rgba[4];
        for (size_t i = 0; i < 4; ++i) {
            if (!c[i].is_number()) Fail("'color' must be 4 numbers");
            rgba[i] = c[i].get<float>();
        }
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    const std::string& m_path;
    AssetLoadContext& m_context;
};

// Has the signature the asset factory table expects; errors pass through to whoever asked for the
// asset.
std::unique_ptr<Asset> LoadMaterial(const std::string& path, std::string bytes, AssetLoadContext& context) {
    return MaterialReader(path, context).Read(bytes);
}

// The comma expression makes the registration run while this variable is initialised, with no
// explicit call. The value itself means nothing.
const bool g_registered = (RegisterAssetFactory(AssetType::Material, &LoadMaterial), true);

}  // namespace

// Both constructors pass the new material to ObjectStore, so scripts never hold the owning
// pointer. One takes a shader, the other copies a material.
ENGINE_REGISTER(Material) {
    lua::Class<Material>("engine.Material").Base<Asset>()
        .Constructor([](Shader* shader) { return ObjectStore::Adopt(std::make_unique<Material>(shader)); })
        .Constructor([](Material* source) {
            // Checked before the dereference below, so a script gets an error instead of a crash.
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
            // A null source leaves the material as it is, unlike the copying constructor, which
            // throws.
            if (source) m.CopyPropertiesFromMaterial(*source);
        });
    // HideFlags is registered together with Material, though other bound types, such as Mesh, use
    // it for their hideFlags property too.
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
