/*
 * Gives elements their named events and exposes them to scripts. Listeners are created by
 * GetEventListener alone, and DispatchEvent only calls those that exist.
 */
#include "engine/ui/Element.h"

#include "engine/lua/Register.h"
#include "engine/ui/Container.h"

namespace engine::ui {

Element::Element(std::string name) { SetName(std::move(name)); }

Element::~Element() = default;

EventListener* Element::GetEventListener(const std::string& type) {
    // A new name leaves an empty slot, filled just below. The map holds the listener by pointer,
    // so the address handed out stays the same when more events are added.
    auto& slot = m_listeners[type];
    if (!slot) slot = std::make_unique<EventListener>(this, type);
    return slot.get();
}

bool Element::DispatchEvent(const std::string& type, std::any data) {
    // Uses find so that dispatching an event nobody asked for adds no entry. A listener that
    // exists but is empty counts as none.
    auto it = m_listeners.find(type);
    if (it == m_listeners.end() || it->second->IsEmpty()) return false;
    it->second->Call(std::move(data));
    return true;
}

ENGINE_REGISTER(Element) {
    lua::Class<Element>("engine.ui.Element").Base<Object>()
        .Property("parent", &Element::GetParent)
        .Field("x", &Element::x)
        .Field("y", &Element::y)
        .Field("width", &Element::width)
        .Field("height", &Element::height)
        .Field("visible", &Element::visible)
        .Field("touchable", &Element::touchable)
        .Method("SetPosition", &Element::SetPosition)
        .Method("SetSize", &Element::SetSize)
        .Method("GetEventListener", &Element::GetEventListener)
        .Method("DispatchEvent", [](Element& e, const std::string& type, std::any data) { return e.DispatchEvent(type, std::move(data)); },
                lua::Defaults(std::any()));
}

}  // namespace engine::ui
