/*
 * Reads and clears the named overrides and binds the block to scripts. Each kind of value has its
 * own table, so a name may hold a float, a colour and a texture at once without conflict.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/lua/Register.h"

namespace engine {

// An override of 0 reads the same as none; HasFloat tells them apart.
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color::Clear() : it->second;
}

Object* MaterialPropertyBlock::GetTexture(std::string_view name) const {
    auto it = m_textures.find(name);
    // Null can mean never set, set to null, or since destroyed.
    return it == m_textures.end() ? nullptr : it->second.Get();
}

// All three tables must be emptied for IsEmpty to hold afterwards.
void MaterialPropertyBlock::Clear() {
    m_floats.clear();
    m_colors.clear();
    m_textures.clear();
}

// isEmpty has no setter, so scripts can only read it; Clear is the way to empty a block.
ENGINE_REGISTER(MaterialPropertyBlock) {
    lua::Class<MaterialPropertyBlock>("engine.MaterialPropertyBlock")
        .Constructor<>()
        .Method("SetFloat", [](MaterialPropertyBlock& b, std::string_view n, float v) { b.SetFloat(n, v); })
        .Method("SetColor", [](MaterialPropertyBlock& b, std::string_view n, Color v) { b.SetColor(n, v); })
        .Method("SetTexture", [](MaterialPropertyBlock& b, std::string_view n, Object* t) { b.SetTexture(n, t); })
        .Method("GetFloat", [](MaterialPropertyBlock& b, std::string_view n) { return b.GetFloat(n); })
        .Method("GetColor", [](MaterialPropertyBlock& b, std::string_view n) { return b.GetColor(n); })
        .Method("GetTexture", [](MaterialPropertyBlock& b, std::string_view n) { return b.GetTexture(n); })
        .Property("isEmpty", &MaterialPropertyBlock::IsEmpty)
        .Method("Clear", &MaterialPropertyBlock::Clear);
}

}  // namespace engine
