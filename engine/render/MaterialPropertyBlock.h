#pragma once
// Per-renderer overrides of material properties: a renderer that has a block draws its material
// with the block's floats, colours and textures in place of the material's own. Plain object,
// shared with scripts. Main thread.
#include <map>
#include <string>
#include <string_view>

#include "engine/base/Object.h"
#include "engine/math/Color.h"

namespace engine {

class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float value) { m_floats[std::string(name)] = value; }
    void SetColor(std::string_view name, Color value) { m_colors[std::string(name)] = value; }
    void SetTexture(std::string_view name, Object* texture) { m_textures[std::string(name)] = Ref<Object>(texture); }
    // Unset names read as 0, clear and null.
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Object* GetTexture(std::string_view name) const;
    bool HasFloat(std::string_view name) const { return m_floats.count(name) != 0; }
    bool HasColor(std::string_view name) const { return m_colors.count(name) != 0; }
    bool HasTexture(std::string_view name) const { return m_textures.count(name) != 0; }
    bool IsEmpty() const { return m_floats.empty() && m_colors.empty() && m_textures.empty(); }
    void Clear();

private:
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, Ref<Object>, std::less<>> m_textures;
};

}  // namespace engine
