#pragma once
#include <any>
#include <string_view>

#include "engine/base/Object.h"

namespace engine {

class GameObject;
class Transform;

// Something attached to a GameObject. Owned by its GameObject; destroyed with it.
class Component : public Object {
public:
    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;
    const char* GetTypeName() const override { return "Component"; }

    // SendMessage target: answer true when this component has a method of that name (and ran it).
    virtual bool ReceiveMessage(std::string_view method, const std::any& argument) {
        (void)method;
        (void)argument;
        return false;
    }

protected:
    void DestroyNow() override;

private:
    friend class GameObject;
    GameObject* m_gameObject = nullptr;
};

}  // namespace engine
