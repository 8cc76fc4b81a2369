/*
 * Tracks the living lights and exposes Light2D to Lua. Constructor and destructor keep the list
 * current, and All hands it out in creation order without filtering, so callers must check a
 * light's own state themselves.
 */
#include "engine/render/Light2D.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/render/detail/LiveList.h"

namespace engine {

namespace {
std::vector<Light2D*>& Lights() { return detail::LiveList<Light2D>(); }
}  // namespace

Light2D::Light2D() { Lights().push_back(this); }
// The list holds plain pointers, so a light has to leave it here or All would hand out a dangling
// one.
Light2D::~Light2D() { std::erase(Lights(), this); }
// This is the live list, not a copy: creating or destroying a light while looping over it
// invalidates the iterators.
const std::vector<Light2D*>& Light2D::All() { return Lights(); }

Sprite* Light2D::GetLightCookieSprite() const { return m_cookie.Get(); }
void Light2D::SetLightCookieSprite(Sprite* sprite) { m_cookie = sprite; }

ENGINE_REGISTER(Light2D) {
    // Scripts see these strings, so they must stay the same when a C++ member is renamed.
    lua::Class<Light2D>("engine.Rendering.Light2D").Base<Behaviour>()
        .Property("lightType", &Light2D::GetLightType, &Light2D::SetLightType)
        .Property("color", &Light2D::GetColor, &Light2D::SetColor)
        .Property("intensity", &Light2D::GetIntensity, &Light2D::SetIntensity)
        .Property("pointLightInnerRadius", &Light2D::GetPointLightInnerRadius, &Light2D::SetPointLightInnerRadius)
        .Property("pointLightOuterRadius", &Light2D::GetPointLightOuterRadius, &Light2D::SetPointLightOuterRadius)
        .Property("lightCookieSprite", &Light2D::GetLightCookieSprite, &Light2D::SetLightCookieSprite)
        .Property("shapePath", &Light2D::GetShapePath, &Light2D::SetShapePath)
        .Method("UpdateMesh", &Light2D::UpdateMesh);
    lua::Enum<Light2DType>("engine.Rendering.Light2D.LightType")
        .Value("Freeform", Light2DType::Freeform)
        .Value("Point", Light2DType::Point)
        .Value("Global", Light2DType::Global);
}

}  // namespace engine
