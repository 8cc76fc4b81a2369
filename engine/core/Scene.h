#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A loaded scene: a set of root objects with a name and an asset path. The engine keeps one
// persistent scene for objects that survive scene loads ("DontDestroyOnLoad").
class Scene {
public:
    int GetHandle() const { return m_handle; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetPath() const { return m_path; }
    bool IsLoaded() const { return m_loaded; }
    int GetBuildIndex() const { return m_buildIndex; }
    std::vector<GameObject*> GetRootGameObjects() const;

    // The scene new objects go to.
    static Scene* GetActive();
    static void SetActive(Scene* scene);
    static Scene* GetPersistent();
    // Creates an empty loaded scene (the scene loader fills it).
    static Scene* Create(std::string name, std::string path = {});
    // Destroys every object of the scene now and marks it unloaded. Scene records are kept until
    // the engine shuts down, so a held Scene* stays safe to ask.
    static void Unload(Scene* scene);
    // Marks the scene unloaded now and destroys its objects at the end of the frame; safe from
    // inside the scene's own callbacks. The Scene record stays valid for the rest of the process.
    static void UnloadDeferred(Scene* scene);
    static std::vector<Scene*> Loaded();
    static Scene* FindByPath(const std::string& path);
    static Scene* FindByName(const std::string& name);

private:
    friend class GameObject;
    int m_handle = 0;
    std::string m_name, m_path;
    bool m_loaded = true;
    int m_buildIndex = -1;
};

}  // namespace engine
