#pragma once
// Component queries for the scripts that reuse two scratch lists instead of making a new list per
// call: each query empties and refills the list after the one the previous query used, so a list
// a query answers stays valid through exactly one further query. Main thread only.
#include <functional>
#include <vector>

#include "VIror/Base/Pool/DoubleBuffered.h"
#include "engine/core/GameObject.h"

namespace VIror {

class ComponentUtil {
public:
    // A component type: answers whether a component is of it (subclasses included).
    using ComponentType = std::function<bool(const engine::Component*)>;
    template <class T>
    static ComponentType TypeOf() {
        return [](const engine::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    }

    // The object's own components of the type; null for a null object.
    static std::vector<engine::Component*>* GetComponents(engine::GameObject* obj, const ComponentType& t);
    // The components of the type on the object and its descendants, depth first, the object
    // first; inactive objects only with includeInActive. Null for a null object.
    static std::vector<engine::Component*>* GetComponentsInChildren(engine::GameObject* obj, const ComponentType& t,
                                                                    bool includeInActive);
    // Sets active every object of obj's hierarchy (obj included, inactive ones too) that carries a
    // component of the type; other objects are not touched.
    static void SetActiveSelfChildren(engine::GameObject* obj, const ComponentType& t, bool active);

    static inline DoubleBuffered<std::vector<engine::Component*>> tempBuffered;
};

}  // namespace VIror
