/*
 * Ties a container to a scene object and exposes its settings to Lua. The settings are plain
 * fields that scripts write directly, so a write triggers nothing by itself: a new sortingOrder,
 * for example, counts only when the stage next inserts or re-sorts panels.
 */
#include "engine/ui/Panel.h"

#include "engine/core/Transform.h"
#include "engine/lua/Register.h"

namespace engine::ui {

Panel::Panel(GameObject* gameObject, std::string name) : Container(std::move(name)), m_gameObject(gameObject) {}

Vector3 Panel::GetWorldPosition() const {
    // Looked up on each call, since the object can be destroyed before the panel.
    const GameObject* go = m_gameObject.Get();
    return go ? go->GetTransform()->GetPosition() : Vector3{};
}

ENGINE_REGISTER(Panel) {
    lua::Enum<RenderMode>("engine.ui.RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
    lua::Enum<HitTestMode>("engine.ui.HitTestMode").Value("Default", HitTestMode::Default).Value("Raycast", HitTestMode::Raycast);
    lua::Class<Panel>("engine.ui.Panel").Base<Container>()
        .Property("gameObject", &Panel::GetGameObject)
        .Field("renderMode", &Panel::renderMode)
        .Field("fairyBatching", &Panel::fairyBatching)
        .Field("sortingOrder", &Panel::sortingOrder)
        .Field("hitTestMode", &Panel::hitTestMode);
}

}  // namespace engine::ui
