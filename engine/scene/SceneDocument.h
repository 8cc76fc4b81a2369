#pragma once
// Scene and template documents: JSON object trees.
//
//   {"objects": [
//      {"id": 1, "name": "Grid", "active": true, "tag": "Untagged", "layer": 0,
//       "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//       "components": [{"type": "engine.Grid", "enabled": true, "fields": {"cellSize": [1, 0.5, 1]}}],
//       "children": [ ...objects... ]}]}
//
// "rotation" holds Euler angles in degrees. Component fields are set by name through the class
// registrations; a field holding an object is written {"ref": id} (optionally with "component":
// "engine.Camera"), an asset {"asset": "Assets/x.png"}. Every key but "name" is optional.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AssetLoadContext;
class GameObject;
class Scene;
class Transform;

class SceneDocument {
public:
    // Throws engine::Error naming the document when the text is not a document.
    static std::shared_ptr<const SceneDocument> Parse(std::string_view text, std::string name);
    // The document of a live object tree (for cloning): references into the tree become local ids,
    // references out of it keep naming the same objects.
    static std::shared_ptr<const SceneDocument> FromObject(GameObject* root);

    const std::string& GetName() const { return m_name; }
    size_t RootCount() const { return m_json["objects"].size(); }

    // Makes the objects of the document. Roots go under parent, or to the root of scene when parent
    // is null (the active scene when both are null). Fields are set before any Awake runs; then the
    // roots are activated as the document says, parents before children. Assets named by the document
    // come from assets when given, else from the loaded bundles and the resources store. Throws
    // engine::Error (and leaves nothing behind) on a bad component type, field or reference.
    std::vector<GameObject*> Build(Scene* scene, Transform* parent, AssetLoadContext* assets) const;

private:
    std::string m_name;
    nlohmann::json m_json;
    std::vector<class Object*> m_external;  // FromObject: objects outside the tree, by index
};

}  // namespace engine
