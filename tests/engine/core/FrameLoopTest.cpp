// The frame loop's passes: who is called, in which order, and what a change in the middle of a
// pass does. The loop keeps its own lists and a cached active flag, so these check them against
// what the hierarchy says.
#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"

using engine::Behaviour, engine::GameObject, engine::Object;

namespace {

std::vector<std::string> g_calls;

// Records the passes it overrides; an action may run inside its Update.
struct Recorder : Behaviour {
    std::string tag;
    std::function<void()> onUpdate;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void Update() override {
        g_calls.push_back(tag + ".Update");
        if (auto f = std::exchange(onUpdate, nullptr)) f();
    }
};
struct LateOnly : Behaviour {
    void LateUpdate() override { g_calls.push_back("late.LateUpdate"); }
    void OnGUI() override { g_calls.push_back("late.OnGUI"); }
};

class FrameLoop : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
    static std::vector<std::string> Frame() {
        g_calls.clear();
        Frames(1);
        return g_calls;
    }
};

}  // namespace

TEST_F(FrameLoop, ActiveInHierarchyFollowsEveryChange) {
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", root->GetTransform());
    GameObject* leaf = GameObject::Create("leaf", mid->GetTransform());
    GameObject* other = GameObject::Create("other");
    leaf->AddComponent<Recorder>("leaf");
    struct Step {
        const char* what;
        std::function<void()> change;
        bool leafActive;
    };
    const Step steps[] = {
        {"root off", [&] { root->SetActive(false); }, false},
        {"leaf off under an inactive root", [&] { leaf->SetActive(false); }, false},
        {"root on, leaf still off", [&] { root->SetActive(true); }, false},
        {"leaf on", [&] { leaf->SetActive(true); }, true},
        {"other off", [&] { other->SetActive(false); }, true},
        {"mid moved under the inactive other", [&] { mid->GetTransform()->SetParent(other->GetTransform()); }, false},
        {"other on", [&] { other->SetActive(true); }, true},
        {"leaf moved to the root of the scene", [&] { leaf->GetTransform()->SetParent(nullptr); }, true},
        {"leaf back under mid, mid off", [&] {
             mid->SetActive(false);
             leaf->GetTransform()->SetParent(mid->GetTransform());
         }, false},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(leaf->IsActiveInHierarchy(), s.leafActive) << s.what;
        EXPECT_EQ(Frame() == std::vector<std::string>{"leaf.Update"}, s.leafActive) << s.what;
    }
    GameObject* born = GameObject::Create("born", leaf->GetTransform());
    EXPECT_FALSE(born->IsActiveInHierarchy());  // made under an inactive parent
    mid->SetActive(true);
    EXPECT_TRUE(born->IsActiveInHierarchy());
}

TEST_F(FrameLoop, PassesKeepCreationOrderThroughChangesMadeDuringThem) {
    std::vector<Recorder*> r;
    for (const char* tag : {"a", "b", "c", "d"}) r.push_back(GameObject::Create(tag)->AddComponent<Recorder>(tag));
    GameObject::Create("late")->AddComponent<LateOnly>();
    Frames(1);
    // a disables c, b destroys d at once and adds e: c and d are skipped, e waits for the next frame.
    r[0]->onUpdate = [&] { r[2]->SetEnabled(false); };
    r[1]->onUpdate = [&] {
        Object::DestroyImmediate(r[3]->GetGameObject());
        GameObject::Create("e")->AddComponent<Recorder>("e");
    };
    EXPECT_THAT(Frame(), testing::ElementsAre("a.Update", "b.Update", "late.LateUpdate", "late.OnGUI"));
    EXPECT_THAT(Frame(), testing::ElementsAre("a.Update", "b.Update", "e.Update", "late.LateUpdate", "late.OnGUI"));
    r[2]->SetEnabled(true);  // a behaviour back from disabled takes its old place
    EXPECT_THAT(Frame(),
                testing::ElementsAre("a.Update", "b.Update", "c.Update", "e.Update", "late.LateUpdate", "late.OnGUI"));
}

TEST_F(FrameLoop, CoroutinesResumeInCreationOrderWhateverOrderTheyStarted) {
    std::vector<Recorder*> r;
    for (const char* tag : {"a", "b", "c"}) r.push_back(GameObject::Create(tag)->AddComponent<Recorder>(tag));
    Frames(1);
    std::vector<std::string> resumed;
    auto routine = [&](std::string tag) {
        return [&resumed, tag, first = true]() mutable {
            if (!first) resumed.push_back(tag);
            first = false;
            return true;
        };
    };
    r[2]->StartCoroutine(routine("c"));
    r[0]->StartCoroutine(routine("a"));
    r[1]->StartCoroutine(routine("b"));
    Frames(1);
    EXPECT_THAT(resumed, testing::ElementsAre("a", "b", "c"));
    r[1]->StopAllCoroutines();
    r[0]->GetGameObject()->SetActive(false);  // drops its coroutines
    resumed.clear();
    Frames(2);
    EXPECT_THAT(resumed, testing::ElementsAre("c", "c"));
    r[0]->GetGameObject()->SetActive(true);
    r[0]->StartCoroutine(routine("a"));
    resumed.clear();
    Frames(1);
    EXPECT_THAT(resumed, testing::ElementsAre("a", "c"));
}
