#pragma once
// A UI element with ordered children (a component of the toolkit: what package components are made
// as, and what names are looked up in). The container owns its children; removing a child hands
// ownership back to the caller. Child order is the order of adding (or the index given), which is
// the order the toolkit draws and walks them. Main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/ui/Element.h"

namespace engine::ui {

class Container : public Element {
public:
    explicit Container(std::string name = {});
    ~Container() override;
    const char* GetTypeName() const override { return "Container"; }
    Container* AsContainer() override { return this; }

    // Appends child (taken from its current parent first is the caller's job: a child that already
    // has a parent is refused with engine::Error). Answers the child.
    Element* AddChild(std::unique_ptr<Element> child);
    // Inserts child at index (0..numChildren); engine::Error when out of range.
    Element* AddChildAt(std::unique_ptr<Element> child, int index);
    // Makes a child of type T in place and appends it.
    template <class T, class... Args>
    T* Add(Args&&... args) {
        return static_cast<T*>(AddChild(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Takes child out; null when it is not a child of this container.
    std::unique_ptr<Element> RemoveChild(Element* child);

    int GetNumChildren() const { return static_cast<int>(m_children.size()); }
    // Null when index is out of range.
    Element* GetChildAt(int index) const;
    // The first child of that name, or null.
    Element* GetChild(std::string_view name) const;
    // The children in order. Good until the next change of this container.
    const std::vector<std::unique_ptr<Element>>& GetChildren() const { return m_children; }

protected:
    // For containers that reorder their own children in place.
    std::vector<std::unique_ptr<Element>>& MutableChildren() { return m_children; }

private:
    std::vector<std::unique_ptr<Element>> m_children;
};

}  // namespace engine::ui
