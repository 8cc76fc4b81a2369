/*
 * Pairs scene loads with script callbacks through one static map keyed by scene path. A load first
 * enters its callback, then asks the AssetManager for the scene; the engine's scene-loaded
 * listener takes the entry out and calls it, while FailPending drops it when the load fails. The
 * listener has to be attached before a load starts, so both load methods run FirstInit first.
 */
#include "VIror/Core/SceneManager.h"

#include "engine/lua/Register.h"

#include "VIror/Core/AssetManager/AssetManager.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"

namespace VIror {

namespace {
// The comma expression registers the handler during static initialisation and yields true just to
// give the constant a value.
const bool g_reset = (engine::Engine::AddShutdownHandler([] { SceneManager::Reset(); }), true);
}  // namespace

// s_nextRequest is left running, so a completion that arrives from before the reset cannot match a
// request made after it.
void SceneManager::Reset() {
    if (s_init) engine::SceneManager::RemoveSceneLoaded(s_listenerId);
    s_init = false;
    s_listenerId = 0;
    s_path2Callback.clear();
}

void SceneManager::FirstInit() {
    if (s_init) return;
    s_init = true;
    s_listenerId = engine::SceneManager::AddSceneLoaded([](engine::Scene* scene, engine::LoadSceneMode) { OnSceneLoaded(scene); });
}

void SceneManager::OnSceneLoaded(engine::Scene* scene) {
    if (!scene) return;
    // The path is the only link to the request: a callback is found only if the engine reports the
    // same string that was passed as assetPath.
    const std::string path = scene->GetPath();
    auto it = s_path2Callback.find(path);
    if (it == s_path2Callback.end()) return;
    SceneLoadCallback callback = std::move(it->second.callback);
    s_path2Callback.erase(it);  // before the call: the callback may load the path again
    if (callback) callback(path, scene);
}

bool SceneManager::AddCallback(const std::string& assetPath, SceneLoadCallback callback) {
    if (s_path2Callback.count(assetPath)) return false;
    s_path2Callback.emplace(assetPath, Pending{std::move(callback), s_nextRequest++});
    return true;
}

// Ends a request without calling its callback. The number guards against late completions: if
// request 1 was served and the path is pending again as request 2, the completion of 1 finds 2 and
// leaves it alone.
void SceneManager::FailPending(const std::string& assetPath, int request, const char* message) {
    auto it = s_path2Callback.find(assetPath);
    if (it == s_path2Callback.end() || it->second.request != request) return;  // loaded, or asked again since
    engine::Debug::LogError(std::string(message) + assetPath);
    s_path2Callback.erase(it);
}

void SceneManager::LoadSceneAsyn(const std::string& assetPath, SceneLoadCallback callback) {
    FirstInit();
    if (!AddCallback(assetPath, std::move(callback))) return;
    // Read before the load starts, because the entry is gone as soon as the scene is reported.
    const int request = s_path2Callback.at(assetPath).request;
    AssetManager::Instance()->LoadSceneAsync(
        assetPath, engine::LoadSceneMode::Additive,
        [assetPath, request](const std::string&, std::shared_ptr<engine::AsyncOperation> oper) {
            if (!oper) return FailPending(assetPath, request, "LoadSceneAsyn:");
            // The engine reports the scene before the operation completes: still pending means failed.
            oper->OnCompleted([assetPath, request](engine::AsyncOperation&) { FailPending(assetPath, request, "LoadSceneAsyn:"); });
        });
}

void SceneManager::LoadScene(const std::string& assetPath, SceneLoadCallback callback) {
    FirstInit();
    if (!AddCallback(assetPath, std::move(callback))) return;
    const int request = s_path2Callback.at(assetPath).request;
    // Only a load no provider serves is a failure: a served scene keeps its callback until it is
    // reported loaded, whenever that is.
    if (!AssetManager::Instance()->LoadScene(assetPath, engine::LoadSceneMode::Additive))
        FailPending(assetPath, request, "LoadScene error:");
}

bool SceneManager::UnloadScene(engine::Scene* scene) { return AssetManager::Instance()->UnloadScene(scene) != nullptr; }

// Scripts can use AddCallback alone to wait for a scene that something else loads, but FirstInit
// must have run for the listener to exist.
ENGINE_REGISTER(SceneManager) {
    engine::lua::Class<SceneManager>("VIror.SceneManager")
        .Static("FirstInit", &SceneManager::FirstInit)
        .Static("AddCallback", &SceneManager::AddCallback)
        .Static("LoadScene", &SceneManager::LoadScene)
        .Static("LoadSceneAsyn", &SceneManager::LoadSceneAsyn)
        .Static("UnloadScene", &SceneManager::UnloadScene);
}

}  // namespace VIror
