#include "engine/render/Sprite.h"

#include "engine/lua/Register.h"

#include <array>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/render/Texture2D.h"

namespace engine {

Sprite::Sprite(std::string name, Rect rect, Vector2 pivot, float pixelsPerUnit, std::string assetPath)
    : Asset(AssetType::Sprite, std::move(assetPath)),
      m_rect(rect),
      m_pivot(pivot),
      m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {
    SetName(std::move(name));
    BuildGeometry();
}

Texture2D* Sprite::GetTexture() const { return m_texture.Get(); }

void Sprite::SetTexture(Texture2D* texture) {
    m_texture = texture;
    BuildGeometry();
}

void Sprite::BuildGeometry() {
    const Bounds b = GetBounds();
    const Vector3 mn = b.Min(), mx = b.Max();
    m_vertices = {{mn.x, mx.y}, {mx.x, mx.y}, {mn.x, mn.y}, {mx.x, mn.y}};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (const Texture2D* t = m_texture.Get()) {
        const float tw = static_cast<float>(t->GetWidth()), th = static_cast<float>(t->GetHeight());
        u0 = m_rect.x / tw;
        v0 = m_rect.y / th;
        u1 = m_rect.xMax() / tw;
        v1 = m_rect.yMax() / th;
    }
    m_uv = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
    m_triangles = {0, 1, 3, 0, 3, 2};
}

Bounds Sprite::GetBounds() const {
    const float w = m_rect.width / m_pixelsPerUnit, h = m_rect.height / m_pixelsPerUnit;
    const Vector3 size{w, h, 0};
    const Vector3 center{(0.5f - m_pivot.x) * w, (0.5f - m_pivot.y) * h, 0};
    return Bounds(center, size);
}

namespace {

// Numbers of a JSON array of exactly n numbers, or an error naming the field.
template <size_t N>
std::array<float, N> Numbers(const nlohmann::json& j, const char* field, const std::string& path) {
    std::array<float, N> out{};
    if (!j.is_array() || j.size() != N) throw Error("sprite '" + path + "': '" + field + "' must be " + std::to_string(N) + " numbers");
    for (size_t i = 0; i < N; ++i) {
        if (!j[i].is_number()) throw Error("sprite '" + path + "': '" + field + "' must be " + std::to_string(N) + " numbers");
        out[i] = j[i].get<float>();
    }
    return out;
}

std::unique_ptr<Asset> LoadSprite(const std::string& path, std::string bytes, AssetLoadContext& context) {
    const auto j = ParseJson(bytes, "sprite '" + path + "'");
    if (!j.is_object()) throw Error("sprite '" + path + "': not a JSON object");
    if (!j.contains("rect")) throw Error("sprite '" + path + "': 'rect' is missing");
    const auto r = Numbers<4>(j["rect"], "rect", path);
    if (r[2] < 0 || r[3] < 0) throw Error("sprite '" + path + "': 'rect' has a negative size");
    Vector2 pivot{0.5f, 0.5f};
    if (j.contains("pivot")) {
        const auto p = Numbers<2>(j["pivot"], "pivot", path);
        pivot = {p[0], p[1]};
    }
    float ppu = 100.0f;
    if (j.contains("pixelsPerUnit")) {
        if (!j["pixelsPerUnit"].is_number() || j["pixelsPerUnit"].get<float>() <= 0)
            throw Error("sprite '" + path + "': 'pixelsPerUnit' must be a number above 0");
        ppu = j["pixelsPerUnit"].get<float>();
    }
    auto sprite = std::make_unique<Sprite>(path, Rect{r[0], r[1], r[2], r[3]}, pivot, ppu, path);
    if (j.contains("texture")) {
        if (!j["texture"].is_string()) throw Error("sprite '" + path + "': 'texture' must be an asset path");
        sprite->SetTexturePath(j["texture"].get<std::string>());
        sprite->SetTexture(dynamic_cast<Texture2D*>(context.Load(sprite->GetTexturePath(), AssetType::Texture)));
    }
    return sprite;
}

const bool g_registered = (RegisterAssetFactory(AssetType::Sprite, &LoadSprite), true);

}  // namespace

ENGINE_REGISTER(Sprite) {
    lua::Class<Sprite>("engine.Sprite").Base<Asset>()
        .Property("rect", &Sprite::GetRect)
        .Property("pivot", &Sprite::GetPivot)
        .Property("pixelsPerUnit", &Sprite::GetPixelsPerUnit)
        .Property("bounds", &Sprite::GetBounds)
        .Property("texture", &Sprite::GetTexture)
        .Property("vertices", &Sprite::GetVertices)
        .Property("uv", &Sprite::GetUV)
        .Property("triangles", &Sprite::GetTriangles);
}

}  // namespace engine
