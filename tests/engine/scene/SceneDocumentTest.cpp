/*
 * Turns JSON scene documents into live objects and checks the result, from parsing through
 * building to instantiating. A registered probe component records what its fields held when Awake
 * ran, which shows that values and references are in place by then. Bad documents must fail with
 * an error that names the document and must leave no object behind. Templates wrap a parsed
 * document and can be instantiated many times, from C++ or from Lua, while live objects are cloned
 * with their inner references moved to the copy.
 */
#include "engine/scene/SceneDocument.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/scene/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace {

// A component with one field of each kind documents carry.
struct DocProbe : engine::Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    engine::Vector3 offset;
    // A plain pointer here and a Ref below, so that both ways of holding a reference are filled
    // from a document and carried through a clone.
    engine::GameObject* target = nullptr;
    engine::Ref<engine::Transform> anchor;
    std::vector<int> steps;
    // What Awake saw: fields are set before it runs.
    int countAtAwake = -1;
    engine::GameObject* targetAtAwake = nullptr;
    // Copies the fields at the moment of the call. Checking them after the build alone would not
    // show whether they were set before or after Awake.
    void Awake() override {
        countAtAwake = count;
        targetAtAwake = target;
    }
};

}  // namespace

// Ties the names used in a document's "type" and "fields" to the class and its members. The two
// AtAwake members are left out on purpose of the check: they are written by Awake alone.
ENGINE_REGISTER(DocProbe) {
    engine::lua::Class<DocProbe>("engine.test.DocProbe").Base<engine::Behaviour>()
        .Field("count", &DocProbe::count)
        .Field("speed", &DocProbe::speed)
        .Field("label", &DocProbe::label)
        .Field("offset", &DocProbe::offset)
        .Field("target", &DocProbe::target)
        .Field("anchor", &DocProbe::anchor)
        .Field("steps", &DocProbe::steps);
}

// The fixture has the same name as the class it tests, so the tests must write
// engine::SceneDocument; the bare name means the fixture.
class SceneDocument : public testing_support::EngineTest {};

namespace {

// A points at B, which comes later in the text, and at its own child, so references cannot be
// resolved while objects are read in order. A "ref" alone gives the object; with "component" it
// gives that component of it, here the child's transform.
const char* const TwoObjects = R"({"objects": [
  {"id": 1, "name": "A", "position": [1, 2, 0],
   "components": [{"type": "engine.test.DocProbe",
                   "fields": {"count": 3, "speed": 1.5, "label": "hi", "offset": [4, 5, 6],
                              "target": {"ref": 2}, "anchor": {"ref": 3, "component": "engine.Transform"},
                              "steps": [1, 2, 3]}}],
   "children": [{"id": 3, "name": "A.child", "active": false}]},
  {"id": 2, "name": "B", "tag": "MainCamera"}
]})";

}  // namespace

TEST_F(SceneDocument, BuildsObjectsAndSetsFieldsBeforeAwake) {
    auto doc = engine::SceneDocument::Parse(TwoObjects, "two");
    // The roots come back in document order. The child with id 3 is not among them and is reached
    // through its parent.
    auto roots = doc->Build(nullptr, nullptr, nullptr);
    ASSERT_EQ(roots.size(), 2u);
    engine::GameObject* a = roots[0];
    engine::GameObject* b = roots[1];
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(b->GetTag(), "MainCamera");
    EXPECT_TRUE(a->IsActiveInHierarchy());
    EXPECT_EQ(a->GetTransform()->GetPosition(), engine::Vector3(1, 2, 0));
    // Find also has to reach an inactive child, since this one is built with "active" false.
    engine::Transform* child = a->GetTransform()->Find("A.child");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->GetGameObject()->IsActiveSelf());

    auto* p = a->GetComponent<DocProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    // The value 3 rather than -1 or 0 shows that Awake ran, and ran after the fields were set.
    EXPECT_EQ(p->countAtAwake, 3);
    // B stands after A in the document, so it must already exist when A's component wakes.
    EXPECT_EQ(p->targetAtAwake, b);
    EXPECT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, engine::Vector3(4, 5, 6));
    EXPECT_EQ(p->anchor.Get(), child);
    EXPECT_THAT(p->steps, testing::ElementsAre(1, 2, 3));
}

TEST_F(SceneDocument, BadDocumentsFailWithClearErrorAndLeaveNothing) {
    // A faulty document and a part of the message it must cause.
    struct Case {
        const char* text;
        const char* fragment;
    };
    // The cases go from broken text through wrong structure to names, references and value types
    // that do not fit. For "layer", 1e100 and 2147483648 are too large for a 32-bit int, whose
    // greatest value is 2147483647, and 1.5 has a fraction; none of them may be rounded or cut
    // down to fit.
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {R"({"things": []})", "\"objects\""},
        {R"({"objects": [{"name": "x", "components": [{"type": "engine.Nope"}]}]})", "unknown component type 'engine.Nope'"},
        {R"({"objects": [{"name": "x", "components": [{"type": "engine.test.DocProbe", "fields": {"nope": 1}}]}]})",
         "no field 'nope'"},
        {R"({"objects": [{"name": "x", "components": [{"type": "engine.test.DocProbe", "fields": {"count": "three"}}]}]})",
         "field 'count'"},
        {R"({"objects": [{"name": "x", "components": [{"type": "engine.test.DocProbe", "fields": {"target": {"ref": 9}}}]}]})",
         "unknown object id 9"},
        {R"({"objects": [{"id": 1, "name": "x"}, {"id": 1, "name": "y"}]})", "duplicate object id 1"},
        {R"({"objects": [{"name": "x", "layer": 1e100}]})", "\"layer\" must be an integer"},
        {R"({"objects": [{"name": "x", "layer": 2147483648}]})", "\"layer\" must be an integer"},
        {R"({"objects": [{"name": "x", "layer": 1.5}]})", "\"layer\" must be an integer"},
        {R"({"objects": [{"name": "x", "tag": [1]}]})", "\"tag\" must be a string, not an array of 1 value"},
        {R"({"objects": [{"name": "x", "children": {"a": {}}}]})", "\"children\" must be an array"},
        {R"({"objects": [{"name": 3}]})", "document 'bad'"},
        {R"({"objects": [{"name": "x", "components": [{"type": "engine.test.DocProbe", "fields": {"target": [1]}}]}]})",
         "bad reference an array of 1 value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Parse and Build share one try block, so a case passes whichever of the two finds the
            // fault.
            engine::SceneDocument::Parse(c.text, "bad")->Build(nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.fragment));
            // The name given to Parse must be in the message, so that a user with many documents
            // can tell which one is wrong.
            EXPECT_THAT(e.what(), testing::HasSubstr("'bad'"));
        }
        // A frame is run first so that destruction put off to its end is done. After that no
        // object of the failed document may remain.
        Frames(1);
        EXPECT_TRUE(engine::GameObject::All().empty());
    }
}

// Nesting is bounded when the text is read; within the bound the builder's own stack takes any depth,
// making parents before children and siblings in document order.
TEST_F(SceneDocument, DeepTreesBuildInOrderAndTooDeepTextIsRefused) {
    std::string chain = R"({"name": "leaf"})";
    // Wraps the text from the inside out, with the deeper chain as first child and a sibling as
    // second. Each pass adds two levels of JSON, an object and an array, so 120 passes make 240;
    // with the leaf and the outer object and array that is 243, just inside the limit of 256.
    for (int i = 0; i < 120; ++i) chain = R"({"name": "n", "children": [)" + chain + R"(, {"name": "sibling"}]})";
    auto roots = engine::SceneDocument::Parse(R"({"objects": [)" + chain + "]}", "deep")->Build(nullptr, nullptr, nullptr);
    ASSERT_EQ(roots.size(), 1u);
    engine::Transform* t = roots[0]->GetTransform();
    // Walks down the first children. Two children at each step, with the sibling second, show that
    // document order was kept at every depth.
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(t->GetChildren().size(), 2u);
        EXPECT_EQ(t->GetChildren()[1]->GetGameObject()->GetName(), "sibling");
        t = t->GetChildren()[0];
    }
    EXPECT_EQ(t->GetGameObject()->GetName(), "leaf");
    // Removes the tree at once, without waiting for the end of a frame.
    engine::Object::DestroyImmediate(roots[0]);

    // One opening nests objects and arrays in turn, the other arrays alone, so the limit must
    // count both kinds of bracket.
    for (const char* open : {R"({"name": "n", "children": [)", "["}) {
        std::string deep = R"({"objects": [)";
        // Nothing is ever closed, so the text is also invalid JSON. The depth error must come
        // first, which means the reader stops at the limit and does not go down 100000 levels.
        for (int i = 0; i < 100000; ++i) deep += open;
        try {
            engine::SceneDocument::Parse(deep, "deep.scene");
            ADD_FAILURE() << "no error";
        } catch (const engine::Error& e) {
            EXPECT_STREQ(e.what(), "document 'deep.scene': nested deeper than 256 levels");
        }
    }
}

TEST_F(SceneDocument, InstantiateKeepsLocalOrWorldPlacementUnderParent) {
    auto doc = engine::SceneDocument::Parse(R"({"objects": [{"name": "T", "position": [1, 0, 0]}]})", "T");
    engine::Template tpl("Assets/T.prefab", doc);
    engine::GameObject* parent = engine::GameObject::Create("parent");
    // With the parent at x = 10 and the template's object at x = 1, the two placements give
    // different results: 10 + 1 = 11 when the position is taken as local, 1 when it is kept in the
    // world.
    parent->GetTransform()->SetPosition({10, 0, 0});

    engine::GameObject* local = engine::Instantiate(&tpl, parent->GetTransform(), false);
    engine::GameObject* world = engine::Instantiate(&tpl, parent->GetTransform(), true);
    engine::GameObject* root = engine::Instantiate(&tpl);
    // An instance takes the original's name with "(Clone)" added, so code that looks objects up by
    // name must allow for it.
    EXPECT_EQ(local->GetName(), "T(Clone)");
    EXPECT_EQ(local->GetTransform()->GetPosition(), engine::Vector3(11, 0, 0));
    EXPECT_EQ(world->GetTransform()->GetPosition(), engine::Vector3(1, 0, 0));
    EXPECT_EQ(root->GetTransform()->GetParent(), nullptr);
    // The cast chooses the form for templates, as a bare nullptr has no type to choose by. A null
    // template gives null and no error.
    EXPECT_EQ(engine::Instantiate(static_cast<const engine::Template*>(nullptr)), nullptr);
}

TEST_F(SceneDocument, CloneRemapsReferencesInsideTheTreeAndKeepsOthers) {
    engine::GameObject* outside = engine::GameObject::Create("outside");
    engine::GameObject* original = engine::GameObject::Create("orig");
    engine::GameObject* inner = engine::GameObject::Create("inner", original->GetTransform());
    auto* p = original->AddComponent<DocProbe>();
    // Set on the live component, so the copy must take current values and not the defaults. One
    // reference leads out of the tree and one into it, and cloning must treat them differently.
    p->count = 7;
    p->target = outside;
    p->anchor = inner->GetTransform();

    engine::GameObject* copy = engine::Instantiate(original);
    ASSERT_NE(copy, nullptr);
    auto* q = copy->GetComponent<DocProbe>();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->count, 7);
    EXPECT_EQ(q->target, outside);
    ASSERT_TRUE(q->anchor);
    EXPECT_EQ(q->anchor->GetGameObject()->GetName(), "inner");
    // The name alone would also match the original's child, so these two lines show that the
    // reference moved to the copy's own child.
    EXPECT_NE(q->anchor.Get(), inner->GetTransform());
    EXPECT_TRUE(q->anchor->IsChildOf(copy->GetTransform()));
}

TEST_F(SceneDocument, BuildsEngineComponentsThroughTheirRegistrations) {
    // Engine components are named and filled just as the probe is. A JSON array fills a vector
    // member, three numbers for cellSize and two for the collider's size.
    auto doc = engine::SceneDocument::Parse(R"({"objects": [
      {"name": "Grid", "components": [{"type": "engine.Grid", "fields": {"cellSize": [1, 0.5, 1], "cellLayout": 2}}],
       "children": [{"name": "Ground", "components": [
          {"type": "engine.Tilemaps.Tilemap"},
          {"type": "engine.Tilemaps.TilemapRenderer", "fields": {"sortingOrder": 3}},
          {"type": "engine.BoxCollider2D", "fields": {"size": [2, 1]}}]}]},
      {"name": "Main Camera", "tag": "MainCamera",
       "components": [{"type": "engine.Camera", "fields": {"orthographicSize": 7.5}}]}]})", "tilemap");
    auto roots = doc->Build(nullptr, nullptr, nullptr);
    ASSERT_EQ(roots.size(), 2u);
    engine::Transform* ground = roots[0]->GetTransform()->Find("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->GetGameObject()->GetComponent<engine::Tilemap>(), nullptr);
    // The tilemap sits on the child and the grid on its parent, so the tilemap has to find its
    // grid up the hierarchy.
    EXPECT_EQ(ground->GetGameObject()->GetComponent<engine::Tilemap>()->GetLayoutGrid(),
              roots[0]->GetComponent<engine::Grid>());
    EXPECT_EQ(ground->GetGameObject()->GetComponent<engine::TilemapRenderer>()->GetSortingOrder(), 3);
    EXPECT_EQ(ground->GetGameObject()->GetComponent<engine::BoxCollider2D>()->GetSize(), engine::Vector2(2, 1));
    EXPECT_EQ(roots[0]->GetComponent<engine::Grid>()->GetCellSize(), engine::Vector3(1, 0.5f, 1));
    // The main camera is found through the object's "MainCamera" tag. This is an ASSERT because
    // the next line reads through the pointer.
    ASSERT_EQ(engine::Camera::GetMain(), roots[1]->GetComponent<engine::Camera>());
    EXPECT_EQ(engine::Camera::GetMain()->GetOrthographicSize(), 7.5f);
}

// The script form: a template or a live object, with an optional parent and placement flag; a
// destroyed original gives nil and any other object is refused with the kinds it takes.
TEST_F(SceneDocument, ScriptsInstantiateTemplatesAndLiveObjects) {
    auto doc = engine::SceneDocument::Parse(R"({"objects": [{"name": "T", "position": [1, 0, 0]}]})", "T");
    engine::Template tpl("Assets/T.prefab", doc);
    engine::lua::LuaEnv env;
    // Handed over as a plain Object, so the static type does not tell the script side that it is a
    // template.
    env.SetGlobal("tpl", static_cast<engine::Object*>(&tpl));
    // Without the flag the position counts as local, so x is 10 + 1 = 11; with true it stays 1.
    // Cloning a clone adds the suffix a second time. On failure pcall returns false and the
    // message, and select(2, ...) keeps the message.
    env.DoString(R"(
        local parent = engine.GameObject("parent")
        parent.transform.position = engine.Vector3(10, 0, 0)
        local free = engine.Object.Instantiate(tpl)
        local underLocal = engine.Object.Instantiate(tpl, parent.transform)
        local underWorld = engine.Object.Instantiate(tpl, parent.transform, true)
        local copy = engine.Object.Instantiate(free)
        names = free.name .. "," .. copy.name
        xs = free.transform.position.x .. "," .. underLocal.transform.position.x .. "," ..
             underWorld.transform.position.x
        copyParentless = copy.transform.parent == nil
        refused = select(2, pcall(engine.Object.Instantiate, parent.transform))
    )", "instantiate");
    EXPECT_EQ(env.GetGlobal<std::string>("names"), "T(Clone),T(Clone)(Clone)");
    EXPECT_EQ(env.GetGlobal<std::string>("xs"), "1.0,11.0,1.0");
    EXPECT_TRUE(env.GetGlobal<bool>("copyParentless"));
    // A transform is an engine object too, but it is not accepted in place of its GameObject, and
    // the message names the type it got.
    EXPECT_THAT(env.GetGlobal<std::string>("refused"),
                testing::HasSubstr("Object.Instantiate: a GameObject or a template expected, got Transform"));
}
