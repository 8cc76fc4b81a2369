#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/detail/World.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
// The scene that becomes active when the active one goes: the oldest other loaded scene but the
// persistent one; null when there is none (the next GetActive makes a fresh one).
Scene* FirstLoadedOtherThan(const Scene* gone) {
    auto& w = detail::World::Get();
    for (auto& s : w.scenes)
        if (s.get() != gone && s.get() != w.persistent && s->IsLoaded()) return s.get();
    return nullptr;
}
}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& [id, go] : detail::World::Get().objects)
        if (go->GetScene() == this && !go->GetTransform()->GetParent() && !go->IsDestroyed()) out.push_back(go.get());
    return out;
}

Scene* Scene::Create(std::string name, std::string path) {
    auto& w = detail::World::Get();
    auto s = std::make_unique<Scene>();
    s->m_handle = w.nextSceneHandle++;
    s->m_name = std::move(name);
    s->m_path = std::move(path);
    Scene* raw = s.get();
    w.scenes.push_back(std::move(s));
    return raw;
}

Scene* Scene::GetActive() {
    auto& w = detail::World::Get();
    if (!w.active) w.active = Create("Untitled");
    return w.active;
}

void Scene::SetActive(Scene* scene) {
    if (scene && scene->m_loaded) detail::World::Get().active = scene;
}

Scene* Scene::GetPersistent() {
    auto& w = detail::World::Get();
    if (!w.persistent) w.persistent = Create("DontDestroyOnLoad");
    return w.persistent;
}

void Scene::Unload(Scene* scene) {
    auto& w = detail::World::Get();
    if (!scene) return;
    for (GameObject* go : scene->GetRootGameObjects()) Object::DestroyImmediate(go);
    scene->m_loaded = false;
    if (w.active == scene) w.active = FirstLoadedOtherThan(scene);
    if (w.persistent == scene) w.persistent = nullptr;
    // The record stays (unloaded) until the engine shuts down, so a Scene* that scripts or
    // callbacks still hold reads as not loaded instead of pointing at freed memory.
}

void Scene::UnloadDeferred(Scene* scene) {
    auto& w = detail::World::Get();
    if (!scene || !scene->m_loaded) return;
    for (GameObject* go : scene->GetRootGameObjects()) Object::Destroy(go);
    scene->m_loaded = false;
    if (w.active == scene) w.active = FirstLoadedOtherThan(scene);
}

std::vector<Scene*> Scene::Loaded() {
    std::vector<Scene*> out;
    for (auto& s : detail::World::Get().scenes)
        if (s->m_loaded) out.push_back(s.get());
    return out;
}

Scene* Scene::FindByPath(const std::string& path) {
    for (auto& s : detail::World::Get().scenes)
        if (s->m_loaded && s->m_path == path) return s.get();
    return nullptr;
}

Scene* Scene::FindByName(const std::string& name) {
    for (auto& s : detail::World::Get().scenes)
        if (s->m_loaded && s->m_name == name) return s.get();
    return nullptr;
}

// Scene records live until the engine shuts down, after the VM: scripts may hold them.
ENGINE_REGISTER(Scene) {
    lua::Class<Scene>("engine.Scene")
        .Property("name", &Scene::GetName)
        .Property("path", &Scene::GetPath)
        .Property("isLoaded", &Scene::IsLoaded)
        .Property("handle", &Scene::GetHandle)
        .Property("buildIndex", &Scene::GetBuildIndex)
        .Method("GetRootGameObjects", &Scene::GetRootGameObjects)
        .Static("GetActiveScene", &Scene::GetActive);
}

}  // namespace engine
