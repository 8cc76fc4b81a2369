/*
 * Creates and destroys objects, keeps their cached active state, and runs the behaviour callbacks
 * that follow from it. State changes first refresh the flags down the hierarchy, then Activate or
 * Deactivate walks the same tree and calls out. Each behaviour's m_awoken and m_enabledCalled
 * record which callbacks it has had, and they are set before the call, so a callback that changes
 * the object again does not get the same call twice. The Lua functions at the end reach components
 * through the class registry.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/detail/World.h"
#include "engine/lua/Register.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto& w = detail::World::Get();
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->SetName(std::move(name));
    go->m_scene = parent ? parent->GetGameObject()->GetScene() : Scene::GetActive();
    w.objects.emplace(go->GetInstanceID(), std::move(owned));
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = go;
    go->m_transform = transform.get();
    go->m_components.push_back(std::move(transform));
    if (parent) {
        go->m_transform->m_parent = parent;
        parent->m_children.push_back(go->m_transform);
        // A new object starts with m_chainActive true, so under an inactive parent this turns it
        // off. It needs m_transform and its parent link in place.
        go->RefreshActiveInHierarchy();
    }
    return go;
}

GameObject::~GameObject() = default;

// Reads only the parent's cached flag, so a parent must be refreshed before its children. With an
// inactive parent and m_activeSelf true, the result is false, and the whole subtree follows.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = m_transform->GetParent();
    const bool now = m_activeSelf && (!parent || parent->GetGameObject()->m_chainActive);
    if (now == m_chainActive) return;  // then no child's changes either
    m_chainActive = now;
    SyncBehaviours();
    for (Transform* child : m_transform->GetChildren()) child->GetGameObject()->RefreshActiveInHierarchy();
}

// Behaviours hold their own copy of the active state as a bit, so this must run whenever
// m_chainActive or m_destroying changes.
void GameObject::SyncBehaviours() {
    const bool active = IsActiveInHierarchy();
    for (auto& c : m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->Put(Behaviour::kObjectActiveBit, active);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active || IsDestroyed()) return;
    const bool was = IsActiveInHierarchy();
    m_activeSelf = active;
    // The whole subtree's flags are updated before the first callback, so callbacks see the new
    // state. Under an inactive parent was and now are both false: only m_activeSelf changes, and
    // no callback runs.
    RefreshActiveInHierarchy();
    const bool now = IsActiveInHierarchy();
    if (!was && now) Activate();
    if (was && !now) Deactivate();
}

// On an inactive object the component is only stored, and its Awake waits for Activate.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->m_gameObject = this;
    m_components.push_back(std::move(component));
    auto* b = dynamic_cast<Behaviour*>(c);
    if (b) b->Put(Behaviour::kObjectActiveBit, IsActiveInHierarchy());
    if (b && IsActiveInHierarchy()) {
        b->m_awoken = true;
        detail::Guarded([&] { b->Awake(); });
        // Everything is checked again because Awake may have disabled or destroyed the component
        // or deactivated the object. If Awake switched the object off and on, Activate has already
        // called OnEnable, and m_enabledCalled prevents a second call.
        if (b->IsEnabled() && !b->m_enabledCalled && !b->IsDestroyed() && IsActiveInHierarchy()) {
            b->m_enabledCalled = true;
            detail::Guarded([&] { b->OnEnable(); });
        }
    }
    return c;
}

void GameObject::Activate() {
    // By index: a callback may add components to this object.
    for (size_t i = 0; i < m_components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(m_components[i].get());
        // Checked for each component, since an earlier callback may have deactivated the object;
        // the remaining ones then wait for the next activation.
        if (!b || !IsActiveInHierarchy()) continue;
        if (!b->m_awoken) {
            b->m_awoken = true;
            detail::Guarded([&] { b->Awake(); });
        }
        if (b->IsEnabled() && !b->m_enabledCalled && IsActiveInHierarchy()) {
            b->m_enabledCalled = true;
            detail::Guarded([&] { b->OnEnable(); });
        }
    }
    auto children = m_transform->GetChildren();  // copy: callbacks may reparent
    for (Transform* child : children) {
        GameObject* go = child->GetGameObject();
        if (go->m_activeSelf && go->IsActiveInHierarchy()) go->Activate();
    }
}

// Only behaviours that had OnEnable get OnDisable, which makes a repeated call harmless. Their
// coroutines are dropped first, so reactivating the object does not resume them.
void GameObject::Deactivate() {
    for (size_t i = 0; i < m_components.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(m_components[i].get());
        if (!b || !b->m_enabledCalled) continue;
        b->m_enabledCalled = false;
        b->m_coroutines.clear();
        detail::Guarded([&] { b->OnDisable(); });
    }
    auto children = m_transform->GetChildren();
    for (Transform* child : children)
        if (child->GetGameObject()->m_activeSelf) child->GetGameObject()->Deactivate();
}

// Runs OnDisable for the whole subtree, then this object's OnDestroy, then destroys the children,
// and only then unlinks and frees the object. A child may enter Deactivate again on its own turn,
// but its m_enabledCalled is already false, so OnDisable is not repeated.
void GameObject::DestroyNow() {
    if (m_destroying) return;
    const bool wasActive = IsActiveInHierarchy();
    if (wasActive) Deactivate();
    // From here IsActiveInHierarchy answers false, and a DestroyNow call made from OnDestroy
    // returns at once. Behaviours that never awoke get no OnDestroy.
    m_destroying = true;
    SyncBehaviours();
    for (size_t i = 0; i < m_components.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(m_components[i].get()); b && b->m_awoken) {
            b->m_awoken = false;
            detail::Guarded([&] { b->OnDestroy(); });
        }
    // A copy, because each child detaches its own transform while this loop runs.
    auto children = m_transform->GetChildren();
    for (Transform* child : children) child->GetGameObject()->DestroyNow();
    m_transform->Detach();
    for (auto& c : m_components) c->MarkDestroyed();
    MarkDestroyed();
    auto& w = detail::World::Get();
    w.objects.erase(GetInstanceID());  // deletes this
}

// Disabled behaviours are skipped, but components that are not behaviours still receive the
// message. The object's own active state is not checked.
bool GameObject::SendMessage(std::string_view method, const std::any& argument) {
    bool any = false;
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (c->IsDestroyed()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->IsEnabled()) continue;
        // The call stands left of the ||, so later components still get the message after one has
        // answered true.
        any = c->ReceiveMessage(method, argument) || any;
    }
    return any;
}

// Scans the whole table, so the cost grows with the number of objects. With duplicate names the
// first active one in table order wins.
GameObject* GameObject::Find(std::string_view name) {
    for (auto& [id, go] : detail::World::Get().objects)
        if (go->GetName() == name && go->IsActiveInHierarchy()) return go.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::All() {
    std::vector<GameObject*> out;
    for (auto& [id, go] : detail::World::Get().objects)
        if (!go->IsDestroyed()) out.push_back(go.get());
    return out;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    m_scene = scene;
    for (Transform* c : m_transform->GetChildren()) c->GetGameObject()->SetSceneRecursive(scene);
}

void GameObject::MoveToScene(Scene* scene) {
    if (!scene) return;
    // A child becomes a root first, so that one hierarchy is not split between two scenes.
    if (m_transform->GetParent()) m_transform->SetParent(nullptr, true);
    SetSceneRecursive(scene);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    // Given a child, this moves the whole tree from its root, not just the child.
    GameObject* root = object->m_transform->GetRoot()->GetGameObject();
    root->SetSceneRecursive(Scene::GetPersistent());
}


namespace {
// GetComponent(classTable | "Name"): the first live component whose registered class is that one
// or derives from it; nil when none.
int LuaGetComponent(lua_State* L) {
    auto* go = static_cast<GameObject*>(lua::CheckObject(L, 1, lua::ClassOf<GameObject>(), false));
    const lua::ClassInfo* wanted = lua::ClassOfTable(L, 2);
    if (!wanted && lua_type(L, 2) != LUA_TSTRING)
        throw lua::ArgError(2, "class or class name expected, got " + lua::DescribeValue(L, 2));
    const char* name = wanted ? nullptr : lua_tostring(L, 2);
    for (const auto& c : go->GetAllComponents()) {
        if (c->IsDestroyed()) continue;
        const Component& component = *c;
        // typeid on the reference gives the component's actual class rather than Component. The
        // walk below follows just the first base of each class.
        const lua::ClassInfo* cls = lua::Registry::Get().Find(typeid(component));
        for (const lua::ClassInfo* k = cls; k; k = k->bases.empty() ? nullptr : k->bases.front()) {
            if (wanted ? k == wanted : k->name == name) {
                lua::Converter<Component*>::Push(L, c.get());
                return 1;
            }
        }
    }
    lua_pushnil(L);
    return 1;
}

// (self, class table or class name) -> a new component of that registered class, attached. Only
// components with a default constructor can be made this way.
int LuaAddComponent(lua_State* L) {
    auto* go = static_cast<GameObject*>(lua::CheckObject(L, 1, lua::ClassOf<GameObject>(), false));
    const lua::ClassInfo* cls = lua::ClassOfTable(L, 2);
    if (!cls && lua_type(L, 2) == LUA_TSTRING) {
        const char* name = lua_tostring(L, 2);
        // The full path is tried first; otherwise the first registered class with that short name
        // is taken.
        cls = lua::Registry::Get().FindByPath(name);
        for (const auto& c : lua::Registry::Get().Classes())
            if (!cls && c->name == name) cls = c.get();
    }
    if (!cls) throw lua::ArgError(2, "class or class name expected, got " + lua::DescribeValue(L, 2));
    if (!cls->create || !cls->IsA(lua::ClassOf<Component>()))
        throw Error("AddComponent: " + cls->path + " is not a component scripts can add");
    Component* added = nullptr;
    {
        std::unique_ptr<Object> made = cls->create();
        auto* component = dynamic_cast<Component*>(made.get());
        if (!component) throw Error("AddComponent: " + cls->path + " is not a component");
        // Ownership moves only after the cast succeeded; on failure made still holds the object
        // and frees it when the error is thrown.
        std::unique_ptr<Component> owned(component);
        (void)made.release();
        added = go->Attach(std::move(owned));
    }
    lua::Converter<Component*>::Push(L, added);  // no C++ owner left: the object owns it now
    return 1;
}
}  // namespace

// Properties given only a getter cannot be assigned, so scripts change the active state through
// SetActive, which runs the callbacks.
ENGINE_REGISTER(GameObject) {
    lua::Class<GameObject>("engine.GameObject").Base<Object>()
        .Constructor([](std::string name) { return GameObject::Create(std::move(name)); },
                     lua::Defaults(std::string("GameObject")))
        .Property("transform", &GameObject::GetTransform)
        .Property("activeSelf", &GameObject::IsActiveSelf)
        .Property("activeInHierarchy", &GameObject::IsActiveInHierarchy)
        .Property("tag", &GameObject::GetTag, &GameObject::SetTag)
        .Property("layer", &GameObject::GetLayer, &GameObject::SetLayer)
        .Property("hideFlags", &GameObject::GetHideFlags, &GameObject::SetHideFlags)
        .Method("SetActive", &GameObject::SetActive)
        .Raw("GetComponent", &LuaGetComponent)
        .Raw("AddComponent", &LuaAddComponent)
        .Static("Find", &GameObject::Find)
        .Static("DontDestroyOnLoad", &GameObject::DontDestroyOnLoad);
}

}  // namespace engine
