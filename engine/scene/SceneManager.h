#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Fwd.h"
#include "engine/core/Fwd.h"
#include "engine/scene/Fwd.h"

namespace engine {

enum class LoadSceneMode { Single = 0, Additive = 1 };

// Loads scenes stored in the loaded bundles, by asset path ("Assets/Scenes/Home.scene"). Single mode
// replaces every loaded scene but the persistent one: their objects are destroyed at the end of the
// frame. Main thread.
class SceneManager {
public:
    // Builds the scene now; null, after one logged error, when no loaded bundle holds it or its
    // document cannot be built.
    static Scene* LoadScene(const std::string& path, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds the scene in the next frame; the operation is done then (also when the load failed).
    // Null, after one logged error, when no loaded bundle holds the scene.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& path,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys the scene's objects and forgets it in the next frame. Null for a scene not loaded.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

    // Notified after each scene load with the scene (whose path is its asset path) and the mode.
    static int AddSceneLoaded(std::function<void(Scene*, LoadSceneMode)> listener);
    static void RemoveSceneLoaded(int id);

    // The scene asset of that path in a loaded bundle; null when none holds it.
    static SceneAsset* FindSceneAsset(const std::string& path);
};

}  // namespace engine
