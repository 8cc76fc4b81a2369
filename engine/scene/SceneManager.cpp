/*
 * Finds scene assets in the loaded bundles, builds live scenes from their documents and tells
 * listeners about each one built. Both load calls look the asset up first and end in the same
 * Build; the async one posts that step to the engine and hands back an operation that finishes
 * after it. Unloading by operation is posted in the same way. The listener list is the only state
 * kept here, and it is shared by the whole process.
 */
#include "engine/scene/SceneManager.h"

#include <utility>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/lua/Register.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/DocumentAsset.h"

namespace engine {

namespace {

struct Listeners {
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(Scene*, LoadSceneMode)>>> list;
};
// Created on first use, so a listener added during static initialization finds a constructed list.
Listeners& L() {
    static Listeners l;
    return l;
}

class SceneOperation : public AsyncOperation {
public:
    void Done() { Finish(); }
};

// The part after the last slash, up to its last dot: "Assets/Scenes/Home.scene" gives "Home" and
// "a.b.scene" gives "a.b". The slash is cut first, so a dot in a folder name does no harm.
std::string SceneName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A std::exception from one listener is logged and the next one still runs. Since the copy is
// walked, a listener removed during the pass is still called this once, and one added waits for
// the next load.
void Notify(Scene* scene, LoadSceneMode mode) {
    auto snapshot = L().list;  // a listener may remove itself
    for (auto& [id, fn] : snapshot) {
        try {
            fn(scene, mode);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

Scene* Build(SceneAsset* asset, LoadSceneMode mode) {
    Scene* persistent = Scene::GetPersistent();
    if (mode == LoadSceneMode::Single)
        for (Scene* s : Scene::Loaded())
            if (s != persistent) Scene::UnloadDeferred(s);
    // Created after the unload loop, so a Single load cannot queue its own new scene for
    // unloading.
    Scene* scene = Scene::Create(SceneName(asset->GetAssetPath()), asset->GetAssetPath());
    try {
        asset->GetDocument().Build(scene, nullptr, nullptr);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("LoadScene: ") + e.what());
        // Unloaded at once rather than deferred: nobody has been given this scene yet.
        Scene::Unload(scene);
        return nullptr;
    }
    // An additive scene becomes active only when the persistent scene was the active one. This
    // comes before Notify, so listeners already see the final active scene.
    if (mode == LoadSceneMode::Single || Scene::GetActive() == persistent) Scene::SetActive(scene);
    Notify(scene, mode);
    return scene;
}

SceneAsset* Require(const std::string& path) {
    SceneAsset* asset = SceneManager::FindSceneAsset(path);
    if (!asset)
        Debug::LogError("Scene '" + path + "' couldn't be loaded because it is not in any loaded asset bundle");
    return asset;
}

}  // namespace

// The first bundle that yields a scene asset wins. A bundle that has the path but gives no
// SceneAsset for it is passed over.
SceneAsset* SceneManager::FindSceneAsset(const std::string& path) {
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->Contains(path))
            if (auto* s = b->LoadAsset<SceneAsset>(path)) return s;
    return nullptr;
}

Scene* SceneManager::LoadScene(const std::string& path, LoadSceneMode mode) {
    SceneAsset* asset = Require(path);
    return asset ? Build(asset, mode) : nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& path, LoadSceneMode mode) {
    SceneAsset* asset = Require(path);
    if (!asset) return nullptr;
    auto op = std::make_shared<SceneOperation>();
    // Held as a Ref, not a raw pointer, because the bundle may be unloaded before the posted task
    // runs; the task then finds null and logs.
    Ref<SceneAsset> ref(asset);
    Engine::Post([op, ref, mode, path] {
        if (SceneAsset* a = ref.Get()) Build(a, mode);
        else Debug::LogError("Scene '" + path + "' was unloaded before it could be loaded");
        // Reached after a failed build too, so a caller waiting on the operation is not left
        // hanging.
        op->Done();
    });
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    if (!scene || !scene->IsLoaded()) return nullptr;
    auto op = std::make_shared<SceneOperation>();
    // The task keeps the handle because the scene may be gone by then, and its pointer would
    // dangle. If no loaded scene has that handle, the operation simply finishes.
    const int handle = scene->GetHandle();
    Engine::Post([op, handle] {
        for (Scene* s : Scene::Loaded())
            if (s->GetHandle() == handle) Scene::UnloadDeferred(s);
        op->Done();
    });
    return op;
}

int SceneManager::AddSceneLoaded(std::function<void(Scene*, LoadSceneMode)> listener) {
    int id = L().nextId++;
    L().list.emplace_back(id, std::move(listener));
    return id;
}

// An unknown or already removed id changes nothing.
void SceneManager::RemoveSceneLoaded(int id) {
    std::erase_if(L().list, [&](auto& e) { return e.first == id; });
}

// Scripts load scenes by asset path; the answer says whether the scene was built (a scene handle
// would outlive its unloading in a script, so none is handed out).
ENGINE_REGISTER(SceneManager) {
    lua::Class<SceneManager>("engine.SceneManager")
        .Static("LoadScene",
                [](const std::string& path, LoadSceneMode mode) { return SceneManager::LoadScene(path, mode) != nullptr; },
                lua::Defaults(LoadSceneMode::Single))
        .Static("HasScene", [](const std::string& path) { return SceneManager::FindSceneAsset(path) != nullptr; });
    lua::Enum<LoadSceneMode>("engine.LoadSceneMode")
        .Value("Single", LoadSceneMode::Single)
        .Value("Additive", LoadSceneMode::Additive);
}

}  // namespace engine
