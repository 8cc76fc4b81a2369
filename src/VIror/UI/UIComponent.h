#pragma once
// Hosts a UI container on a scene object, so that UI floats in the world (names, bubbles, buttons
// over buildings). The container is made at its first use and placed on the stage while it holds
// something. Main thread only.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/ui/Panel.h"

namespace VIror {

class UIComponent : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "UIComponent"; }

    engine::ui::RenderMode renderMode = engine::ui::RenderMode::WorldSpace;
    engine::ui::HitTestMode hitTestMode = engine::ui::HitTestMode::Default;
    bool bDestory = false;

    // The root container, made on first use; null once this component was destroyed.
    engine::ui::Panel* GetContainer();
    engine::ui::Container* GetInnerComponent() const { return _component.Get(); }
    // Puts ui into the inner component (the container goes on the stage by panel order first).
    void Connect(engine::ui::Element* ui);
    // Takes ui out; the container leaves the stage once it holds nothing.
    void Disconnect(engine::ui::Element* ui);

    void OnDestroy() override;

private:
    engine::Ref<engine::ui::Panel> _rootContainer;
    engine::Ref<engine::ui::Container> _component;
    std::unique_ptr<engine::ui::Panel> m_offStage;  // the container while the stage does not hold it
};

}  // namespace VIror
