/*
 * Converts between JSON documents and live object trees. Parse checks text and FromObject
 * snapshots a live tree; both give a document that Build can turn into objects. Build works in
 * three passes: it creates all objects and components with the roots inactive, then sets the
 * component fields, then activates the roots. The field pass comes second so that a reference can
 * name an object that appears later in the document. BuildRefs and WriteRefs translate object
 * references in the two directions, and each must be installed with ScopedDocumentRefs while
 * member values are converted.
 */
#include "engine/scene/SceneDocument.h"

#include <climits>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetFactory.h"
#include "engine/assets/Resources.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/lua/DocumentRefs.h"
#include "engine/lua/Registry.h"

namespace engine {

namespace {

using nlohmann::json;

// Looks up the object's runtime type, not the pointer's, so o must not be null. The answer is null
// for an unregistered class.
const lua::ClassInfo* ClassOfObject(const Object* o) {
    return lua::Registry::Get().Find(typeid(*o));
}

// Finds member `name` in cls or its bases; self is adjusted to the class that declares it.
const lua::Member* FindMember(const lua::ClassInfo* cls, void*& self, std::string_view name) {
    // A class's own member wins over one of the same name in a base. Bases are searched depth
    // first, and self changes only on a match, so a failed branch leaves it as it was.
    if (auto it = cls->members.find(name); it != cls->members.end()) return &it->second;
    for (size_t i = 0; i < cls->bases.size(); ++i) {
        void* baseSelf = cls->upcasts[i](self);
        if (const lua::Member* m = FindMember(cls->bases[i], baseSelf, name)) {
            self = baseSelf;
            return m;
        }
    }
    return nullptr;
}

// Bases are written first so that a derived member of the same name overwrites theirs, which
// agrees with the lookup order of FindMember. Members without a codec are left out, as Build would
// refuse them.
void CollectMembers(const lua::ClassInfo* cls, void* self, json& out) {
    for (size_t i = 0; i < cls->bases.size(); ++i) CollectMembers(cls->bases[i], cls->upcasts[i](self), out);
    for (auto& [name, m] : cls->members)
        if (m.codec) out[name] = lua::GetMemberJson(m, self);
}

// Accepts an array of exactly three numbers or an object with any of x, y and z. Missing parts
// come from the fallback: a scale of {"x": 2} with fallback (1, 1, 1) gives (2, 1, 1).
Vector3 ReadVector(const json& node, const char* key, Vector3 fallback, const std::string& doc) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number())
        return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    if (it->is_object())
        return {it->value("x", fallback.x), it->value("y", fallback.y), it->value("z", fallback.z)};
    throw Error("document '" + doc + "': \"" + key + "\" must be [x, y, z]");
}

// Components that documents can add: registered components made by their default constructor.
// The Transform comes with its object and is written as position, rotation and scale.
bool DocumentsCanAdd(const lua::ClassInfo* cls) {
    static const lua::ClassInfo* component = lua::ClassOf<Component>();
    return cls->create && cls->IsA(component) && cls->type != typeid(Transform);
}

// Call this only for a class that DocumentsCanAdd accepts: that check proves create exists and
// that the static_cast to Component is valid.
Component* AddDocumentComponent(GameObject& go, const lua::ClassInfo* cls) {
    std::unique_ptr<Object> made = cls->create();
    std::unique_ptr<Component> component(static_cast<Component*>(made.release()));
    return go.Attach(std::move(component));
}

// An int field: a whole number in int range (1 and 1.0 alike); anything else is refused.
int ReadInt(const json& node, const char* key, int fallback, const std::string& doc) {
    // A missing key gives the fallback, but a present key with a bad value, such as 2.5 or "3",
    // throws instead of falling back.
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (const auto v = JsonWholeInt(*it)) return *v;
    throw Error("document '" + doc + "': \"" + key + "\" must be an integer from " + std::to_string(INT_MIN) + " to " +
                std::to_string(INT_MAX) + ", not " + JsonBrief(*it));
}

json VectorJson(Vector3 v) { return json::array({v.x, v.y, v.z}); }

// A component whose fields wait for the second pass of Build. The pointer leads into the
// document's own JSON, which stays unchanged during the build.
struct PendingComponent {
    Component* component;
    const json* fields;
};

// Resolves the references of one document while it is built.
class BuildRefs : public lua::DocumentRefs {
public:
    // Keeps references to the name and the external list, so it must not outlive the document
    // being built.
    BuildRefs(const std::string& doc, AssetLoadContext* assets, const std::vector<Object*>& external)
        : m_doc(doc), m_assets(assets), m_external(external) {}
    // Filled by FillObject across all roots of the document, so one root may refer to objects
    // under another.
    std::unordered_map<long long, GameObject*> ids;

    // Tries the three forms in order: an asset path, an index into the external list, then an
    // object id with an optional component type. An external index past the end falls through and
    // is reported as a bad reference, unless the node also has a usable "ref".
    Object* Resolve(const json& ref) override {
        if (!ref.is_object()) throw Error("document '" + m_doc + "': bad reference " + JsonBrief(ref));
        if (auto a = ref.find("asset"); a != ref.end() && a->is_string()) return LoadAsset(a->get<std::string>());
        if (auto e = ref.find("external"); e != ref.end() && e->is_number_unsigned() && e->get<size_t>() < m_external.size())
            return m_external[e->get<size_t>()];
        auto r = ref.find("ref");
        if (r == ref.end() || !r->is_number_integer()) throw Error("document '" + m_doc + "': bad reference " + JsonBrief(ref));
        auto it = ids.find(r->get<long long>());
        if (it == ids.end()) throw Error("document '" + m_doc + "': reference to unknown object id " + r->dump());
        auto c = ref.find("component");
        if (c == ref.end()) return it->second;
        const lua::ClassInfo* want = c->is_string() ? lua::Registry::Get().FindByPath(c->get<std::string>()) : nullptr;
        if (!want) throw Error("document '" + m_doc + "': unknown component type in reference " + JsonBrief(ref));
        // Takes the first component that is of the wanted class or derives from it, so a reference
        // may name a base class.
        for (auto& comp : it->second->GetAllComponents())
            if (const lua::ClassInfo* have = ClassOfObject(comp.get()); have && have->IsA(want)) return comp.get();
        throw Error("document '" + m_doc + "': object " + r->dump() + " has no " + c->get<std::string>());
    }
    json Write(const Object*) override { return nullptr; }

private:
    // The load context of the current load comes first, then each loaded bundle, then Resources.
    // The first hit wins, so the order decides which asset is used when several sources hold the
    // same path.
    Object* LoadAsset(const std::string& path) {
        Asset* a = nullptr;
        if (m_assets) a = m_assets->Load(path, AssetType::Any);
        if (!a)
            for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles())
                if (b->Contains(path) && (a = b->LoadAsset(path))) break;
        if (!a) a = Resources::Load(path);
        if (!a) throw Error("document '" + m_doc + "': asset '" + path + "' not found");
        return a;
    }
    const std::string& m_doc;
    AssetLoadContext* m_assets;
    const std::vector<Object*>& m_external;
};

void FillObject(GameObject* go, const json& node, bool isRoot, BuildRefs& refs, std::vector<PendingComponent>& pending,
                const std::string& doc) {
    // Roots stay inactive until every field is set, so Awake sees a finished object.
    if (isRoot || !node.value("active", true)) go->SetActive(false);
    // An id is optional, but an object without one cannot be the target of a reference. Duplicates
    // throw, since a reference to that id would be ambiguous.
    if (auto id = node.find("id"); id != node.end()) {
        if (!id->is_number_integer()) throw Error("document '" + doc + "': \"id\" must be an integer");
        if (!refs.ids.emplace(id->get<long long>(), go).second)
            throw Error("document '" + doc + "': duplicate object id " + id->dump());
    }
    if (auto tag = node.find("tag"); tag != node.end()) {
        if (!tag->is_string()) throw Error("document '" + doc + "': \"tag\" must be a string, not " + JsonBrief(*tag));
        go->SetTag(tag->get<std::string>());
    }
    go->SetLayer(ReadInt(node, "layer", go->GetLayer(), doc));
    Transform* t = go->GetTransform();
    t->SetLocalPosition(ReadVector(node, "position", {}, doc));
    t->SetLocalEulerAngles(ReadVector(node, "rotation", {}, doc));
    t->SetLocalScale(ReadVector(node, "scale", {1, 1, 1}, doc));
    if (auto comps = node.find("components"); comps != node.end()) {
        for (const json& c : *comps) {
            const std::string type = c.value("type", std::string());
            const lua::ClassInfo* cls = lua::Registry::Get().FindByPath(type);
            if (!cls) throw Error("document '" + doc + "': unknown component type '" + type + "'");
            Component* comp = nullptr;
            // The object already has its Transform, so an entry for it adds nothing and only lets
            // its fields be set.
            if (type == "engine.Transform") comp = t;
            else if (DocumentsCanAdd(cls)) comp = AddDocumentComponent(*go, cls);
            else throw Error("document '" + doc + "': '" + type + "' is not a component documents can add");
            // Disabled now, while the root is still inactive, so the component is already off when
            // the root is activated.
            if (auto* b = dynamic_cast<Behaviour*>(comp); b && !c.value("enabled", true)) b->SetEnabled(false);
            // Fields are only queued here, because their references may name objects that do not
            // exist yet.
            if (auto f = c.find("fields"); f != c.end()) {
                if (!f->is_object()) throw Error("document '" + doc + "': \"fields\" of '" + type + "' must be an object");
                pending.push_back({comp, &*f});
            }
        }
    }
}

// Makes one object of the document and fills it; its children are the caller's.
GameObject* MakeObject(const json& node, Transform* parent, bool isRoot, BuildRefs& refs,
                       std::vector<PendingComponent>& pending, const std::string& doc) {
    if (!node.is_object()) throw Error("document '" + doc + "': an object must be a JSON object");
    GameObject* go = GameObject::Create(node.value("name", std::string("GameObject")), parent);
    try {
        FillObject(go, node, isRoot, refs, pending, doc);
    } catch (...) {
        if (isRoot) Object::DestroyImmediate(go);  // a child goes with its root
        throw;
    }
    return go;
}

// Makes one root and its whole tree, parents before children, siblings in document order. The walk
// keeps its own stack, so the depth of a document never becomes depth of the native stack.
GameObject* MakeTree(const json& rootNode, Transform* parent, BuildRefs& refs, std::vector<PendingComponent>& pending,
                     const std::string& doc) {
    struct Work {
        const json* node;
        Transform* parent;
    };
    std::vector<Work> stack;
    auto queueChildren = [&](const json& node, Transform* t) {
        auto children = node.find("children");
        if (children == node.end()) return;
        if (!children->is_array()) throw Error("document '" + doc + "': \"children\" must be an array");
        // Pushed in reverse because the stack pops from the end: for children [A, B], B goes in
        // first and A comes out first. A's own children then land above B, so A's whole subtree is
        // made before B.
        for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back({&*it, t});
    };
    // Stays outside the try block because MakeObject destroys a root it fails to fill.
    GameObject* root = MakeObject(rootNode, parent, true, refs, pending, doc);
    try {
        queueChildren(rootNode, root->GetTransform());
        while (!stack.empty()) {
            const Work w = stack.back();
            stack.pop_back();
            GameObject* go = MakeObject(*w.node, w.parent, false, refs, pending, doc);
            queueChildren(*w.node, go->GetTransform());
        }
    } catch (...) {
        Object::DestroyImmediate(root);  // the children go with it
        throw;
    }
    return root;
}

// Writes one object tree; ids are given in walk order.
class WriteRefs : public lua::DocumentRefs {
public:
    std::map<const Object*, long long> ids;  // game objects of the tree
    // Must be set before the first Write. References store positions in this list, so entries are
    // only appended.
    std::vector<Object*>* external = nullptr;
    Object* Resolve(const json&) override { return nullptr; }
    // An object inside the tree becomes a "ref" with its id, and a component also carries its
    // class path. Anything outside the tree is appended to the external list and written as its
    // index, so the copy points at the very same object.
    json Write(const Object* o) override {
        if (auto* asset = dynamic_cast<const Asset*>(o)) {
            // Assets stay shared: keep naming the same object.
            external->push_back(const_cast<Object*>(o));
            (void)asset;
            return json{{"external", external->size() - 1}};
        }
        const GameObject* go = dynamic_cast<const GameObject*>(o);
        const auto* comp = dynamic_cast<const Component*>(o);
        if (comp) go = comp->GetGameObject();
        if (go)
            if (auto it = ids.find(go); it != ids.end()) {
                json ref{{"ref", it->second}};
                if (comp)
                    if (const lua::ClassInfo* cls = ClassOfObject(comp)) ref["component"] = cls->path;
                return ref;
            }
        external->push_back(const_cast<Object*>(o));
        return json{{"external", external->size() - 1}};
    }
};

void NumberTree(GameObject* go, WriteRefs& refs) {
    // The size is read before the insertion, so the root gets 1. For a root with children B and C,
    // where B has a child D, the ids are B 2, D 3 and C 4.
    refs.ids.emplace(go, static_cast<long long>(refs.ids.size() + 1));
    for (Transform* c : go->GetTransform()->GetChildren()) NumberTree(c->GetGameObject(), refs);
}

// Needs NumberTree to have run over the same tree: at() throws for an object without an id.
json WriteTree(GameObject* go, WriteRefs& refs) {
    Transform* t = go->GetTransform();
    json node{{"id", refs.ids.at(go)},
              {"name", go->GetName()},
              {"active", go->IsActiveSelf()},
              {"tag", go->GetTag()},
              {"layer", go->GetLayer()},
              {"position", VectorJson(t->GetLocalPosition())},
              {"rotation", VectorJson(t->GetLocalEulerAngles())},
              {"scale", VectorJson(t->GetLocalScale())}};
    json comps = json::array();
    for (auto& c : go->GetAllComponents()) {
        // The Transform is skipped because its placement is already in the node; components marked
        // destroyed are not copied.
        if (c.get() == t || c->IsDestroyed()) continue;
        const lua::ClassInfo* cls = ClassOfObject(c.get());
        if (!cls || !DocumentsCanAdd(cls)) continue;  // unregistered components cannot be remade
        json fields = json::object();
        CollectMembers(cls, cls->fromObject(c.get()), fields);
        json entry{{"type", cls->path}, {"fields", fields}};
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) entry["enabled"] = b->IsEnabled();
        comps.push_back(entry);
    }
    node["components"] = comps;
    json children = json::array();
    for (Transform* c : t->GetChildren()) children.push_back(WriteTree(c->GetGameObject(), refs));
    node["children"] = children;
    return node;
}

}  // namespace

std::shared_ptr<const SceneDocument> SceneDocument::Parse(std::string_view text, std::string name) {
    auto doc = std::make_shared<SceneDocument>();
    doc->m_name = std::move(name);
    doc->m_json = ParseJson(text, "document '" + doc->m_name + "'");
    // Build indexes "objects" without looking again, so this check must hold for each parsed
    // document. An empty array passes and builds no roots.
    if (!doc->m_json.is_object() || !doc->m_json.contains("objects") || !doc->m_json["objects"].is_array())
        throw Error("document '" + doc->m_name + "': needs an \"objects\" array");
    return doc;
}

std::shared_ptr<const SceneDocument> SceneDocument::FromObject(GameObject* root) {
    auto doc = std::make_shared<SceneDocument>();
    doc->m_name = root->GetName();
    WriteRefs refs;
    refs.external = &doc->m_external;
    // All ids are given before anything is written, so a field of the first object can refer to
    // the last one.
    NumberTree(root, refs);
    lua::ScopedDocumentRefs scope(&refs);
    doc->m_json = json{{"objects", json::array({WriteTree(root, refs)})}};
    return doc;
}

// Either returns one root for each entry of "objects", in that order, or destroys what it made and
// throws.
std::vector<GameObject*> SceneDocument::Build(Scene* scene, Transform* parent, AssetLoadContext* assets) const {
    Scene* previous = Scene::GetActive();
    // The active scene is switched only when a scene is given and there is no parent. The same
    // condition guards both restores below and must stay the same in all three places.
    if (scene && !parent) Scene::SetActive(scene);
    BuildRefs refs(m_name, assets, m_external);
    std::vector<PendingComponent> pending;
    std::vector<GameObject*> roots;
    try {
        // A tree that fails destroys its own root and never reaches the list, so the handler below
        // deals only with the finished ones.
        for (const json& node : m_json["objects"]) roots.push_back(MakeTree(node, parent, refs, pending, m_name));
        lua::ScopedDocumentRefs scope(&refs);
        for (auto& p : pending) {
            const lua::ClassInfo* cls = ClassOfObject(p.component);
            for (auto& [name, value] : p.fields->items()) {
                // Fetched anew for each field, because FindMember may have moved self to a base
                // class for the previous one.
                void* self = cls->fromObject(p.component);
                const lua::Member* m = FindMember(cls, self, name);
                if (!m || !m->codec)
                    throw Error("document '" + m_name + "': " + cls->path + " has no field '" + name + "' documents can set");
                try {
                    lua::SetMemberJson(*m, self, value);
                } catch (const std::exception& e) {
                    // Wraps the cause so that the message names the document, the field and the
                    // class.
                    throw Error("document '" + m_name + "': field '" + name + "' of " + cls->path + ": " + e.what());
                }
            }
        }
    } catch (...) {
        for (GameObject* r : roots) Object::DestroyImmediate(r);
        if (scene && !parent) Scene::SetActive(previous);
        // Rethrows to find the exception's type: a JSON library error becomes an engine Error with
        // the document's name, and others pass through unchanged.
        try {
            throw;
        } catch (const json::exception& e) {  // a key of the wrong kind ("name": 3)
            throw Error("document '" + m_name + "': " + e.what());
        }
    }
    // Restored before the roots are activated, so code that runs on activation sees the caller's
    // active scene.
    if (scene && !parent) Scene::SetActive(previous);
    size_t i = 0;
    for (const json& node : m_json["objects"]) {
        GameObject* r = roots[i++];
        // Activating one root can run code that destroys a later one, hence the check. A root
        // whose node says "active": false stays inactive.
        if (!r->IsDestroyed() && node.value("active", true)) r->SetActive(true);
    }
    return roots;
}

}  // namespace engine
