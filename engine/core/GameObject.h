#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/HideFlags.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// An object in a scene: a Transform plus components. The engine's object table owns every
// GameObject; a GameObject owns its components. Destroying it destroys its children too.
class GameObject : public Object {
public:
    // Creates an active object at the root of the active scene, or under parent (same scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;
    const char* GetTypeName() const override { return "GameObject"; }

    Transform* GetTransform() const { return m_transform; }
    Scene* GetScene() const { return m_scene; }

    bool IsActiveSelf() const { return m_activeSelf; }
    // Active itself and every parent active; kept up to date by SetActive and SetParent.
    bool IsActiveInHierarchy() const { return m_chainActive && !m_destroying; }
    void SetActive(bool active);

    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    int GetLayer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    // Kept for the code that sets and reads them; the engine never saves objects itself.
    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

    // Adds a component; when the object is active in the hierarchy its Awake and OnEnable run now.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* Attach(std::unique_ptr<Component> component);

    // First component of type T, or null. Good until the object is destroyed: keep a Ref<T> past the call.
    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->IsDestroyed()) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : m_transform->GetChildren())
            if (auto* t = child->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : m_transform->GetChildren())
            child->GetGameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& GetAllComponents() const { return m_components; }

    // Calls the method on every component of this object that has one; answers whether any did.
    bool SendMessage(std::string_view method, const std::any& argument = {});

    // Finds an active object by name among the loaded scenes; null when none.
    static GameObject* Find(std::string_view name);
    // Every live object in creation order.
    static std::vector<GameObject*> All();

    // Moves a root object (and its children) to the scene that survives scene loads.
    static void DontDestroyOnLoad(GameObject* object);
    void MoveToScene(Scene* scene);

protected:
    void DestroyNow() override;

private:
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend class Scene;
    GameObject() = default;
    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_chainActive = true;  // this object and its parents active
    bool m_destroying = false;  // set first thing when it is destroyed
    std::string m_tag = "Untagged";
    int m_layer = 0;
    HideFlags m_hideFlags = HideFlags::None;
    std::vector<std::unique_ptr<Component>> m_components;

    void Activate();    // Awake and OnEnable, parents before children
    void Deactivate();  // OnDisable, parents before children
    void SetSceneRecursive(Scene* scene);
    void RefreshActiveInHierarchy();  // after its activeSelf or its parent changed
    void SyncBehaviours();            // hands IsActiveInHierarchy to its behaviours
};

template <class T>
T* FindObjectOfType() {
    for (GameObject* go : GameObject::All())
        if (go->IsActiveInHierarchy())
            if (T* t = go->GetComponent<T>()) {
                if constexpr (std::is_base_of_v<Behaviour, T>) {
                    if (!t->IsEnabled()) continue;
                }
                return t;
            }
    return nullptr;
}

}  // namespace engine
