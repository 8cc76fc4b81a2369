/*
 * Keeps a container's owned children and their parent pointers in step. Adding goes through
 * AddChildAt, which makes its checks before it changes anything, and RemoveChild undoes both the
 * link and the ownership. Scripts are given the lookups but not these changes.
 */
#include "engine/ui/Container.h"

#include <algorithm>
#include <string>

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace engine::ui {

Container::Container(std::string name) : Element(std::move(name)) {}

Container::~Container() {
    // The children are destroyed after this body, so clearing the link first keeps them from
    // reaching a container that is being torn down.
    for (auto& c : m_children) c->m_parent = nullptr;
}

Element* Container::AddChild(std::unique_ptr<Element> child) {
    return AddChildAt(std::move(child), GetNumChildren());
}

Element* Container::AddChildAt(std::unique_ptr<Element> child, int index) {
    if (!child) throw Error("Container '" + GetName() + "': cannot add a null child");
    if (child->m_parent) throw Error("Container '" + GetName() + "': '" + child->GetName() + "' already has a parent");
    // An index equal to the count is allowed and appends, which is how AddChild uses it.
    if (index < 0 || index > GetNumChildren())
        throw Error("Container '" + GetName() + "': child index " + std::to_string(index) + " out of range");
    child->m_parent = this;
    Element* raw = child.get();
    m_children.insert(m_children.begin() + index, std::move(child));
    return raw;
}

std::unique_ptr<Element> Container::RemoveChild(Element* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == m_children.end()) return nullptr;
    // Moved out before the erase, which would otherwise destroy the element.
    std::unique_ptr<Element> out = std::move(*it);
    m_children.erase(it);
    out->m_parent = nullptr;
    return out;
}

Element* Container::GetChildAt(int index) const {
    if (index < 0 || index >= GetNumChildren()) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

Element* Container::GetChild(std::string_view name) const {
    // Looks at direct children only, in order, and does not descend into nested containers.
    for (auto& c : m_children)
        if (c->GetName() == name) return c.get();
    return nullptr;
}


ENGINE_REGISTER(Container) {
    lua::Class<Container>("engine.ui.Container").Base<Element>()
        .Property("numChildren", &Container::GetNumChildren)
        .Method("GetChildAt", &Container::GetChildAt)
        .Method("GetChild", [](const Container& c, std::string name) { return c.GetChild(name); });
}

}  // namespace engine::ui
