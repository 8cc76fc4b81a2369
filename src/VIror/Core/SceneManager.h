#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Fwd.h"

namespace VIror {

// Scene loading for the scripts: scenes from the asset bundles are always loaded additively, and
// each scene path has at most one pending callback, called once when the engine reports that scene
// loaded (by whatever means it was loaded). A second request for a pending path is ignored and its
// callback is never called. A load that fails logs its path and frees it for a new request: also a
// load the engine started but could not finish (its operation completes without the scene).
// Main thread only.
class SceneManager {
public:
    using SceneLoadCallback = std::function<void(const std::string& name, engine::Scene* scene)>;

    static void LoadSceneAsyn(const std::string& assetPath, SceneLoadCallback callback);
    static void LoadScene(const std::string& assetPath, SceneLoadCallback callback);
    // Starts the engine's unload of the scene and releases its bundle; false when nothing serves it.
    static bool UnloadScene(engine::Scene* scene);

    // Internal steps.
    static bool AddCallback(const std::string& assetPath, SceneLoadCallback callback);
    static void FirstInit();
    // Detaches the handler and forgets the pending loads; every engine shutdown runs it.
    static void Reset();
    static bool IsPending(const std::string& assetPath) { return s_path2Callback.count(assetPath) != 0; }

private:
    static void OnSceneLoaded(engine::Scene* scene);
    static inline bool s_init = false;
    static inline int s_listenerId = 0;
    struct Pending {
        SceneLoadCallback callback;
        int request;  // tells a later request of the same path from this one
    };
    static void FailPending(const std::string& assetPath, int request, const char* message);
    static inline int s_nextRequest = 1;
    static inline std::unordered_map<std::string, Pending> s_path2Callback;
};

}  // namespace VIror
