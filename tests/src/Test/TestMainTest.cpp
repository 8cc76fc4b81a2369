// The diagnostic harness and the samples: what each routine logs, the sine motion, and a scene
// document holding every sample.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Test/Foo.h"
#include "Test/MyTest.h"
#include "Test/Recipe.h"
#include "Test/SineAnimation.h"
#include "Test/TestMain.h"
#include "Test/TestTween.h"
#include "engine/nav/NavMeshAgent.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/assets/TextAsset.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Transform.h"
#include "engine/lua/Registry.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneDocument.h"

namespace VIror::Test {
// The test-only door to the routines nothing in the system calls.
struct TestMainDoor {
    static void TestMath(TestMain& t) { t.TestMath(); }
    static void TestStream(TestMain& t) { t.TestStream(); }
    static void TestFile(TestMain& t) { t.TestFile(); }
    static void TestAssetLoad(TestMain& t) { t.TestAssetLoad(); }
    static void TestEnumerator(TestMain& t) { t.TestEnumerator(); }
};
}  // namespace VIror::Test

using VIror::Test::TestMainDoor;

namespace {
std::vector<std::string> Messages(const engine::LogCapture& capture) {
    std::vector<std::string> out;
    for (const auto& e : capture.Entries()) out.push_back(e.message);
    return out;
}
}  // namespace

class TestMain : public testing_support::EngineTest {
protected:
    VIror::Test::TestMain* Make() { return engine::GameObject::Create("TestMain")->AddComponent<VIror::Test::TestMain>(); }
};

TEST_F(TestMain, LogsItsBannersAroundTheVectorBeforeItsFirstFrame) {
    engine::LogCapture capture;
    Make();
    EXPECT_TRUE(capture.Entries().empty());
    Frames(2);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"=================TestMain Begin=================",
                                                           "(0.5, 0.5, 0)",
                                                           "=================TestMain End================="}));
}

TEST_F(TestMain, StreamRoutineLogsTheValuesReadBackAndTheDigests) {
    auto* t = Make();
    engine::LogCapture capture;
    TestMainDoor::TestStream(*t);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{
                                     "val1:258 102 format:102", "val2:127", "val3:abc",
                                     "base64:MTIzNDU2Nzg= str:12345678", "md5:25d55ad283aa400af464c76d713c07ad",
                                     "sha1:7c222fb2927d828af22f592134e8932480637c0d"}));
}

TEST_F(TestMain, MathRoutineLogsMatricesInTheEngineFormat) {
    auto* t = Make();
    engine::LogCapture capture;
    TestMainDoor::TestMath(*t);
    const std::vector<std::string> lines = Messages(capture);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "mr:0.70711\t-0.70711\t0.00000\t0.00000\n0.70711\t0.70711\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    EXPECT_EQ(lines[1],
              "mt:1.00000\t0.00000\t0.00000\t1.00000\n0.00000\t1.00000\t0.00000\t2.00000\n"
              "0.00000\t0.00000\t1.00000\t3.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    EXPECT_EQ(lines[2],
              "mt*mr0.70711\t-0.70711\t0.00000\t1.00000\n0.70711\t0.70711\t0.00000\t2.00000\n"
              "0.00000\t0.00000\t1.00000\t3.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
}

TEST_F(TestMain, FileRoutineWritesAndRemovesItsFolderInThePersistentFolder) {
    testing_support::TempDir persistent;
    const std::string before = engine::Application::GetPersistentDataPath();
    engine::Application::SetPersistentDataPath(persistent.Str());
    auto* t = Make();
    engine::LogCapture capture;
    TestMainDoor::TestFile(*t);
    engine::Application::SetPersistentDataPath(before);
    const std::string p = (persistent.Path() / "test").string();
    EXPECT_TRUE(capture.Contains("write1:" + p + " wirte2:" + p + "/aa.txt")) << Messages(capture)[0];
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "test"));
}

TEST_F(TestMain, FooAndItsExtensions) {
    engine::LogCapture capture;
    VIror::Test::Foo foo;
    foo.Test1();
    VIror::Test::FooExtension::Test2(foo);
    EXPECT_EQ(VIror::Test::FooExtension::GetNumber(foo, 17), 17);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"Foo.Test1", "Foo.Test2"}));
}

class SineAnimation_ : public testing_support::EngineTest {};

TEST_F(SineAnimation_, BobsAlongYWithThePeriodAndClampsThePhase) {
    auto* s = engine::GameObject::Create("bob")->AddComponent<SineAnimation>();
    struct Case {
        float time, y;
    };
    for (const Case c : {Case{0, 0}, Case{0.5f, 1}, Case{1.5f, -1}, Case{2.5f, 1}}) {
        const engine::Vector3 p = s->OffsetAt(c.time);
        EXPECT_NEAR(p.y, c.y, 1e-5) << c.time;
        EXPECT_EQ(p.x, 0);
    }
    for (const auto& [in, out] : {std::pair{1.7f, 1.0f}, {-0.3f, 0.0f}, {0.25f, 0.25f}}) {
        s->SetPhaseShift(in);
        EXPECT_EQ(s->GetPhaseShift(), out);
    }
    engine::lua::SetMember(s, "m_PhaseShift", nlohmann::json(5));  // a document's value is clamped too
    EXPECT_EQ(s->GetPhaseShift(), 1);

    s->SetPeriod(0);  // stays at rest: no division by zero
    Frames(3);
    const engine::Vector3 p = s->GetTransform()->GetLocalPosition();
    EXPECT_EQ(p, engine::Vector3(0, 0, 0));
}

TEST_F(SineAnimation_, ATestSceneHoldsEverySample) {
    const char* text = R"({"objects": [{"id": 1, "name": "TestMain", "components": [
        {"type": "VIror.Test.TestMain"},
        {"type": "SineAnimation", "fields": {"m_Amplitude": 2, "m_PhaseShift": 0.5}},
        {"type": "WaypointPath", "fields": {"wayPointArray": [{"ref": 2, "component": "engine.Transform"}]}},
        {"type": "Recipe", "fields": {"potionResult": {"name": "tea", "amount": 2, "unit": 1},
                                      "potionIngredients": [{"name": "leaf", "unit": 3}]}},
        {"type": "MyTest"}],
        "children": [{"id": 2, "name": "Point"}]}]})";
    engine::Template doc("Assets/Test.prefab", engine::SceneDocument::Parse(text, "Assets/Test.prefab"));
    engine::LogCapture capture;
    engine::GameObject* go = engine::Instantiate(&doc);
    ASSERT_NE(go, nullptr);
    Frames(1);
    EXPECT_TRUE(capture.Contains("=================TestMain End================="));
    EXPECT_EQ(go->GetComponent<SineAnimation>()->GetAmplitude(), 2);
    auto* recipe = go->GetComponent<Recipe>();
    EXPECT_EQ(recipe->potionResult.name, "tea");
    EXPECT_EQ(recipe->potionResult.unit, IngredientUnit::Cup);
    ASSERT_EQ(recipe->potionIngredients.size(), 1u);
    EXPECT_EQ(recipe->potionIngredients[0].amount, 1);
    EXPECT_EQ(recipe->potionIngredients[0].unit, IngredientUnit::Piece);
    ASSERT_EQ(go->GetComponent<WaypointPath>()->GetWayPointArray().size(), 1u);
    EXPECT_EQ(go->GetComponent<WaypointPath>()->GetWayPointArray()[0]->GetGameObject()->GetName(), "Point");
}

TEST_F(TestMain, NavAgentSampleWalksItsObjectToTheTarget) {
    const char* text = R"({"objects": [
        {"id": 1, "name": "Walker", "components": [
            {"type": "engine.NavMeshAgent", "fields": {"speed": 6}},
            {"type": "VIror.Test.TestNavAgent", "fields": {"target": {"ref": 2, "component": "engine.Transform"}}}],
         "children": [{"id": 2, "name": "Flag", "position": [3, 4, 0]}]}]})";
    engine::Template doc("Assets/Nav.prefab", engine::SceneDocument::Parse(text, "Assets/Nav.prefab"));
    engine::GameObject* walker = engine::Instantiate(&doc);
    ASSERT_NE(walker, nullptr);
    Frames(1);
    auto* agent = walker->GetComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent->HasPath());
    const float first = agent->GetRemainingDistance();
    EXPECT_LT(first, 5.0f);  // 6 units a second, 1/60 s a frame, towards (3, 4, 0)
    Frames(60);               // 5 units away: under a second
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(walker->GetTransform()->GetPosition(), engine::Vector3(3, 4, 0));
}

TEST_F(TestMain, TimedRoutinesLogTheAssetTextAndWarningsASecondApart) {
    VIror::AssetManager::DestoryInstance();
    auto provider = std::make_shared<testing_support::MemoryProvider>();
    provider->Add("Assets/Res/data/config/Cns/cns2.csv",
                  std::make_unique<engine::TextAsset>("Assets/Res/data/config/Cns/cns2.csv", "id,name"));
    VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
    auto* t = Make();
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::TestAssetLoad(*t);
    TestMainDoor::TestEnumerator(*t);
    Frames(2);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"TestEnum000", "cns.csv:id,name"}));
    Frames(60 * 3 + 5);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"TestEnum000", "cns.csv:id,name", "TestEnum1111",
                                                           "TestEnum222", "TestEnum333"}));
    EXPECT_EQ(capture.Count(engine::LogType::Warning), 4u);
    VIror::AssetManager::DestoryInstance();
}

TEST_F(TestMain, TweenSamplePunchesTheScaleAndMovesYAfterItsDelay) {
    engine::GameObject* go = engine::GameObject::Create("tweened");
    go->AddComponent<TestTween>();
    Frames(30);  // 0.5 s: the punch swings, the move still waits
    EXPECT_NE(go->GetTransform()->GetLocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_EQ(go->GetTransform()->GetLocalPosition().y, 0);
    Frames(60);  // 1.5 s: the move ended at 1.4 s; the punch ends now
    EXPECT_FLOAT_EQ(go->GetTransform()->GetLocalPosition().y, 0.1f);
    Frames(2);
    EXPECT_EQ(go->GetTransform()->GetLocalScale(), engine::Vector3(1, 1, 1));
}
