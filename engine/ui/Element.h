#pragma once
// The base of the UI toolkit's elements: a named node of a UI tree. An element is owned by the
// container it was added to (or by whoever made it, while it has no parent) and travels to scripts
// as a weak handle, so a script that keeps an element past its removal sees a destroyed object.
// Main thread only.
#include <string>

#include "engine/base/Object.h"

namespace engine::ui {

class Container;

class Element : public Object {
public:
    explicit Element(std::string name = {});
    ~Element() override;
    const char* GetTypeName() const override { return "Element"; }

    // The container holding this element, or null for a root.
    Container* GetParent() const { return m_parent; }

private:
    friend class Container;
    Container* m_parent = nullptr;
};

}  // namespace engine::ui
