#pragma once
// The base of the UI toolkit's elements (display objects): a named node of a UI tree with a
// position and size in UI pixels (origin top-left of its parent, y down), a visible and a touchable
// flag, and named events. An element is owned by the container it was added to (or by whoever made
// it, while it has no parent) and travels to scripts as a weak handle, so a script that keeps an
// element past its removal sees a destroyed object. Main thread only.
#include <any>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Object.h"
#include "engine/ui/EventListener.h"

namespace engine::ui {

class Container;

class Element : public Object {
public:
    explicit Element(std::string name = {});
    ~Element() override;
    const char* GetTypeName() const override { return "Element"; }

    // The container holding this element, or null for a root.
    Container* GetParent() const { return m_parent; }
    // This element as a container (component), or null.
    virtual Container* AsContainer() { return nullptr; }

    float x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
    bool touchable = true;
    void SetPosition(float px, float py) {
        x = px;
        y = py;
    }
    void SetSize(float w, float h) {
        width = w;
        height = h;
    }

    // The listener of a named event, made at the first ask.
    EventListener* GetEventListener(const std::string& type);
    // Calls the listeners of the event, when there are any; answers whether there were.
    bool DispatchEvent(const std::string& type, std::any data = {});

private:
    friend class Container;
    Container* m_parent = nullptr;
    std::map<std::string, std::unique_ptr<EventListener>> m_listeners;
};

}  // namespace engine::ui
