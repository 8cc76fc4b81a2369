#include "engine/ui/Element.h"

#include "engine/lua/Register.h"
#include "engine/ui/Container.h"

namespace engine::ui {

Element::Element(std::string name) { SetName(std::move(name)); }

Element::~Element() = default;


ENGINE_REGISTER(Element) {
    lua::Class<Element>("engine.ui.Element").Base<Object>()
        .Property("parent", &Element::GetParent);
}

}  // namespace engine::ui
