/*
 * Runs objects and their components through creation, frames, deactivation, scene unload and
 * quitting, then compares the callbacks that arrived with the expected ones. Probes append tagged
 * names to one global list that the fixture empties before each test, so a test sees only its own
 * history. Time moves only when a test asks for frames, which is how immediate and deferred
 * effects are told apart.
 */
#include "engine/core/GameObject.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/core/Application.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"

using engine::Behaviour, engine::Object, engine::Ref, engine::LogCapture, engine::LogType, engine::Vector3,
    engine::Scene, engine::Application, engine::Engine;  // engine::GameObject is spelled out: the suite bears its name

namespace {

std::vector<std::string> g_calls;

// Some tests compare the whole list with ElementsAre, so an override added here also has to appear
// in their expected sequences.
struct Probe : Behaviour {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

// The exception leaves Update uncaught, so the loop itself has to stop it for later behaviours to
// get their turn.
struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom in Update"); }
};

}  // namespace
class GameObject : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(GameObject, LifecycleRunsInOrder) {
    engine::GameObject* go = engine::GameObject::Create("a");
    go->AddComponent<Probe>("a");
    Frames(1);
    // Destroy only marks the object: the second frame still delivers Update and LateUpdate before
    // OnDisable and OnDestroy, giving five entries from the first frame and four from the second.
    Object::Destroy(go);
    EXPECT_FALSE(go->IsDestroyed());  // deferred to the end of the frame
    Frames(1);
    EXPECT_THAT(g_calls, testing::ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                              "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(GameObject, ParentCallbacksRunBeforeChildren) {
    engine::GameObject* parent = engine::GameObject::Create("parent");
    parent->SetActive(false);
    engine::GameObject* child = engine::GameObject::Create("child", parent->GetTransform());
    child->AddComponent<Probe>("child");
    // The child got its probe first, so the expected parent-first order cannot come from the order
    // of adding.
    parent->AddComponent<Probe>("parent");
    // Under an inactive parent even Awake is held back until activation.
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    EXPECT_THAT(g_calls, testing::ElementsAre("parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"));
}

TEST_F(GameObject, WeakHandleReadsNullAfterDestroy) {
    engine::GameObject* go = engine::GameObject::Create("x");
    Probe* p = go->AddComponent<Probe>();
    Ref<engine::GameObject> ref(go);
    Ref<Probe> comp(p);
    int id = go->GetInstanceID();
    // No frame is needed: the handle to the object and the one to its component both read null
    // right after the call.
    Object::DestroyImmediate(go);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    engine::GameObject* other = engine::GameObject::Create("y");
    EXPECT_GT(other->GetInstanceID(), id);  // ids are never reused
}

TEST_F(GameObject, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
    LogCapture log;
    // Created before the probe, so the throw comes ahead of p's turn in the same pass.
    engine::GameObject::Create("t")->AddComponent<Thrower>();
    engine::GameObject::Create("p")->AddComponent<Probe>("p");
    Frames(1);
    EXPECT_TRUE(log.Contains("boom in Update"));
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
    EXPECT_THAT(g_calls, testing::Contains("p.Update"));
}

TEST_F(GameObject, CoroutineFirstStepRunsInsideStartThenOncePerFrame) {
    engine::GameObject* go = engine::GameObject::Create("c");
    Probe* p = go->AddComponent<Probe>();
    int steps = 0;
    // The routine goes on while it returns true: the start makes steps 1, the first frame 2, and
    // the second 3 with false, so the other three frames add nothing.
    p->StartCoroutine([&] { return ++steps < 3; });
    EXPECT_EQ(steps, 1);
    Frames(5);
    EXPECT_EQ(steps, 3);
    int more = 0;
    p->StartCoroutine([&] { ++more; return true; });
    go->SetActive(false);  // disabling stops coroutines
    Frames(2);
    EXPECT_EQ(more, 1);
}

TEST_F(GameObject, TransformKeepsWorldPlacementWhenReparented) {
    engine::GameObject* a = engine::GameObject::Create("a");
    a->GetTransform()->SetPosition({10, 5, 0});
    engine::GameObject* b = engine::GameObject::Create("b");
    b->GetTransform()->SetPosition({1, 1, 0});
    // With true the local position is recomputed: (1, 1, 0) minus the parent's (10, 5, 0) is (-9,
    // -4, 0).
    b->GetTransform()->SetParent(a->GetTransform(), true);
    EXPECT_EQ(b->GetTransform()->GetLocalPosition(), Vector3(-9, -4, 0));
    EXPECT_EQ(b->GetTransform()->GetPosition(), Vector3(1, 1, 0));
    EXPECT_EQ(a->GetTransform()->Find("b"), b->GetTransform());
}

TEST_F(GameObject, PersistentObjectsSurviveSceneUnload) {
    Scene* s = Scene::Create("level");
    // Has to precede the creations, since new objects join the active scene and only those in s go
    // with its unload.
    Scene::SetActive(s);
    engine::GameObject* keep = engine::GameObject::Create("keep");
    engine::GameObject::DontDestroyOnLoad(keep);
    Ref<engine::GameObject> gone(engine::GameObject::Create("gone"));
    Scene::Unload(s);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_EQ(engine::GameObject::Find("keep"), keep);
}

TEST_F(GameObject, QuitRunsHandlersAndDestroysObjects) {
    engine::GameObject::Create("q")->AddComponent<Probe>("q");
    bool quitting = false;
    Application::AddQuitting([&] { quitting = true; });
    Frames(1);
    Application::Quit();
    // By the time Step returns false, the quitting handler has run and the objects have had
    // OnDestroy.
    EXPECT_FALSE(Engine::Step());
    EXPECT_TRUE(quitting);
    EXPECT_THAT(g_calls, testing::Contains("q.OnDestroy"));
}
