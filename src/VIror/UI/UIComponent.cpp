/*
 * Keeps one UI panel per scene object and moves it on and off the stage as elements come and go.
 * Ownership of the panel passes between m_offStage and the stage, while _rootContainer and
 * _component only refer to it and its inner container. Connect builds the panel if needed, stages
 * it and moves the element in; Disconnect and OnDestroy hand elements over to the stage, so they
 * outlive the panel.
 */
#include "VIror/UI/UIComponent.h"

#include "engine/lua/Register.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/ui/Stage.h"

namespace VIror {

engine::ui::Panel* UIComponent::GetContainer() {
    if (bDestory || IsDestroyed()) return nullptr;
    if (!_rootContainer) {
        auto panel = std::make_unique<engine::ui::Panel>(GetGameObject(), GetGameObject()->GetName());
        // The two modes are read only here, so they must be set before the first call; later
        // changes don't reach a panel already built.
        panel->renderMode = renderMode;
        panel->touchable = true;
        panel->fairyBatching = false;
        _component = panel->Add<engine::ui::Container>("component");
        if (hitTestMode == engine::ui::HitTestMode::Raycast) {
            panel->hitTestMode = engine::ui::HitTestMode::Raycast;
            panel->hitCollider = GetGameObject()->AddComponent<engine::BoxCollider2D>();
        }
        _rootContainer = panel.get();
        m_offStage = std::move(panel);
    }
    return _rootContainer.Get();
}

void UIComponent::Connect(engine::ui::Element* ui) {
    if (!ui || bDestory) return;
    engine::ui::Panel* panel = GetContainer();
    if (!panel) return;
    if (!panel->GetParent() && m_offStage) engine::ui::Stage::Instance()->AddChildByPanelOrder(std::move(m_offStage));
    if (ui->GetParent() == _component.Get()) return;
    // Detach yields the ownership AddChild needs; when it yields none, the element is not added.
    if (auto owned = engine::ui::Stage::Detach(ui)) _component->AddChild(std::move(owned));
}

void UIComponent::Disconnect(engine::ui::Element* ui) {
    if (!ui || !_rootContainer || !_component) return;
    // An element sitting in another parent is left alone.
    if (ui->GetParent() != _component.Get()) return;
    engine::ui::Stage* stage = engine::ui::Stage::Instance();
    stage->Adopt(_component->RemoveChild(ui));  // its owner is whoever made it, not this component
    engine::ui::Panel* panel = _rootContainer.Get();
    if (_component->GetNumChildren() == 0 && panel->GetParent() == stage) {
        std::unique_ptr<engine::ui::Element> off = stage->RemoveChild(panel);
        // The removed element is the panel itself, so the downcast holds and m_offStage owns it
        // until the next Connect.
        m_offStage.reset(static_cast<engine::ui::Panel*>(off.release()));
    }
}

void UIComponent::OnDestroy() {
    if (engine::ui::Container* inner = _component.Get()) {
        // Must come before the panel goes, since children still inside would be destroyed with it.
        engine::ui::Stage* stage = engine::ui::Stage::Instance();
        while (inner->GetNumChildren() > 0) stage->Adopt(inner->RemoveChild(inner->GetChildAt(0)));
    }
    if (engine::ui::Panel* panel = _rootContainer.Get(); panel && panel->GetParent())
        (void)panel->GetParent()->RemoveChild(panel);  // disposed with the handle
    m_offStage.reset();
    _rootContainer.Reset();
    _component.Reset();
    // From here on GetContainer and Connect refuse, so a late call can't build a new panel.
    bDestory = true;
}

ENGINE_REGISTER(UIComponent) {
    using C = UIComponent;
    engine::lua::Class<C>("VIror.UIComponent").Base<engine::Behaviour>()
        .Property("Container", &C::GetContainer)
        .Field("renderMode", &C::renderMode)
        .Field("hitTestMode", &C::hitTestMode)
        .Method("Connect", &C::Connect)
        .Method("Disconnect", &C::Disconnect)
        .DocumentOnly({"renderMode", "hitTestMode"});
}

}  // namespace VIror
