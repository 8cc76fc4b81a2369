#pragma once
// A material: a shader plus named properties (ints, floats, colours, textures) that the renderer
// reads. A property that was never set reads as 0, 0, clear and null. A material is an asset: one
// loaded from a bundle (asset type Material, the JSON of docs/formats.md) belongs to its bundle and
// carries its asset path; one made at run time has an empty path and belongs to whoever made it
// (a renderer's pool, a lazy holder, the scripts' object store). Main thread.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/base/HideFlags.h"

namespace engine {

class Shader;

class Material : public Asset {
public:
    static constexpr const char* MainTexProperty = "_MainTex";
    static constexpr const char* ColorProperty = "_Color";

    static constexpr AssetType StaticType = AssetType::Material;

    // Named after the shader; assetPath is empty for a material made at run time.
    explicit Material(Shader* shader, std::string assetPath = {});
    // A copy of source: its shader, properties and keywords (a new run-time material with its own
    // id and no asset path).
    explicit Material(const Material& source);
    Material& operator=(const Material&) = delete;
    const char* GetTypeName() const override { return "Material"; }

    // Replaces every property and keyword with those of source; the shader stays.
    void CopyPropertiesFromMaterial(const Material& source);

    // Null once the shader is destroyed.
    Shader* GetShader() const { return m_shader.Get(); }
    void SetShader(Shader* shader) { m_shader = shader; }

    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

    void SetInt(std::string_view name, int value);
    int GetInt(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name) const;
    // The texture is held weakly: it reads as null once destroyed.
    void SetTexture(std::string_view name, Object* texture);
    Object* GetTexture(std::string_view name) const;
    // Whether a property of that name was set, of any kind.
    bool HasProperty(std::string_view name) const;

    // "_MainTex" and "_Color"; an unset colour reads as white here.
    Object* GetMainTexture() const { return GetTexture(MainTexProperty); }
    void SetMainTexture(Object* texture) { SetTexture(MainTexProperty, texture); }
    Color GetMainColor() const { return HasColor(ColorProperty) ? GetColor(ColorProperty) : Color::White(); }
    void SetMainColor(Color c) { SetColor(ColorProperty, c); }
    bool HasColor(std::string_view name) const { return m_colors.count(name) != 0; }
    bool HasFloat(std::string_view name) const { return m_floats.count(name) != 0; }

    void EnableKeyword(std::string_view keyword) { m_keywords.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return m_keywords.count(keyword) != 0; }

private:
    template <class V>
    using Table = std::map<std::string, V, std::less<>>;
    Ref<Shader> m_shader;
    HideFlags m_hideFlags = HideFlags::None;
    Table<int> m_ints;
    Table<float> m_floats;
    Table<Color> m_colors;
    Table<Ref<Object>> m_textures;
    std::set<std::string, std::less<>> m_keywords;
};

}  // namespace engine
