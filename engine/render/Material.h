#pragma once
// A material: a shader plus named properties (ints, floats, colours, textures) that the renderer
// reads. A property that was never set reads as 0, 0, clear and null. Materials are plain engine
// objects: whoever makes one owns it (the asset cache, a renderer's pool, a lazy holder).
// Main thread.
#include <map>
#include <string>
#include <string_view>

#include "engine/base/Object.h"
#include "engine/math/Color.h"

namespace engine {

class Shader;

// Editor-side visibility of an object; kept for scripts that set it. Bit flags.
enum class HideFlags : unsigned { None = 0, Hidden = 1, DontSave = 2, HideAndDontSave = 3 };

class Material : public Object {
public:
    explicit Material(Shader* shader);
    const char* GetTypeName() const override { return "Material"; }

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

private:
    template <class V>
    using Table = std::map<std::string, V, std::less<>>;
    Ref<Shader> m_shader;
    HideFlags m_hideFlags = HideFlags::None;
    Table<int> m_ints;
    Table<float> m_floats;
    Table<Color> m_colors;
    Table<Ref<Object>> m_textures;
};

}  // namespace engine
