// The diagnostic harness and the samples: what each routine logs, the sine motion, and a scene
// document holding every sample.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <thread>
#include <nlohmann/json.hpp>

#include "Test/Foo.h"
#include "Test/MyTest.h"
#include "Test/Recipe.h"
#include "Test/SineAnimation.h"
#include "Test/TestMain.h"
#include "Test/TestTween.h"
#include "engine/nav/NavMeshAgent.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/LoopbackHttpServer.h"
#include "common/LoopbackServer.h"
#include "common/MemoryProvider.h"
#include "engine/assets/TextAsset.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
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
    // The forwarders are static and take the component by reference, so a test reaches a routine
    // on the live component it created and needs no object of this type.
    static void TestMath(TestMain& t) { t.TestMath(); }
    static void TestStream(TestMain& t) { t.TestStream(); }
    static void TestFile(TestMain& t) { t.TestFile(); }
    static void TestAssetLoad(TestMain& t) { t.TestAssetLoad(); }
    static void TestEnumerator(TestMain& t) { t.TestEnumerator(); }
    static void RemoveTexture(TestMain& t) { t.RemoveTexture(); }
    static void AfterRemoveTexture(TestMain& t) { t.AfterRemoveTexture(); }
    static void TestAssetBundleManifest(TestMain& t) { t.TestAssetBundleManifest(); }
    static void TestAssetBundle(TestMain& t) { t.TestAssetBundle(); }
    static void TestHttp(TestMain& t) { t.TestHttp(); }
    static void TestNetwork(TestMain& t) { t.TestNetwork(); }
};
}  // namespace VIror::Test

using VIror::Test::TestMainDoor;

namespace {
// Copies only the text of the entries, in logged order and whatever their type. Comparing the
// result with a full list therefore checks the order and also that nothing else was logged, a
// warning or an error included.
std::vector<std::string> Messages(const engine::LogCapture& capture) {
    std::vector<std::string> out;
    for (const auto& e : capture.Entries()) out.push_back(e.message);
    return out;
}
}  // namespace

// This fixture has the same name as the component it tests, so the component must be written
// VIror::Test::TestMain throughout; the bare name means the fixture here.
class TestMain : public testing_support::EngineTest {
protected:
    // Creating the component logs nothing by itself: its banners come with the first frame. Tests
    // that compare whole logs after running frames therefore run one frame before they open their
    // capture.
    VIror::Test::TestMain* Make() { return engine::GameObject::Create("TestMain")->AddComponent<VIror::Test::TestMain>(); }
};

// The capture opens before the component exists, so a line logged during creation would fail the
// empty check. The second frame shows that the three lines are logged once and not on every frame.
TEST_F(TestMain, LogsItsBannersAroundTheVectorBeforeItsFirstFrame) {
    engine::LogCapture capture;
    Make();
    EXPECT_TRUE(capture.Entries().empty());
    Frames(2);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"=================TestMain Begin=================",
                                                           "(0.5, 0.5, 0)",
                                                           "=================TestMain End================="}));
}

// 258 is 0x102, which is why 102 follows it in both other forms. The eight characters of 12345678
// make two full Base64 groups of three bytes and a rest of two, hence twelve characters with one
// equals sign. The two digests are those of the same eight characters.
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
    // Stops the test if the count is off, because the checks below index the three lines directly.
    ASSERT_EQ(lines.size(), 3u);
    // A turn of 45 degrees about z: cosine and sine are both 0.70711, with the minus sign in the
    // first row. The format is five decimals, tabs between columns and a newline after every row,
    // the last one included.
    EXPECT_EQ(lines[0],
              "mr:0.70711\t-0.70711\t0.00000\t0.00000\n0.70711\t0.70711\t0.00000\t0.00000\n"
              "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    // The translation (1, 2, 3) stands in the last column, so vectors are columns and the
    // rightmost matrix of a product acts first.
    EXPECT_EQ(lines[1],
              "mt:1.00000\t0.00000\t0.00000\t1.00000\n0.00000\t1.00000\t0.00000\t2.00000\n"
              "0.00000\t0.00000\t1.00000\t3.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
    // Rotating first and translating second leaves the column (1, 2, 3) untouched. The reverse
    // order would turn it into (-0.70711, 2.12132, 3), so this line pins the order of the factors.
    // Its label has no colon, unlike the other two.
    EXPECT_EQ(lines[2],
              "mt*mr0.70711\t-0.70711\t0.00000\t1.00000\n0.70711\t0.70711\t0.00000\t2.00000\n"
              "0.00000\t0.00000\t1.00000\t3.00000\n0.00000\t0.00000\t0.00000\t1.00000\n");
}

TEST_F(TestMain, FileRoutineWritesAndRemovesItsFolderInThePersistentFolder) {
    testing_support::TempDir persistent;
    const std::string before = engine::Application::GetPersistentDataPath();
    // The asset paths keep the persistent folder they first read: forget it on the way in and out,
    // so this run writes into its own folder and later tests (or a repeat) read theirs.
    engine::Application::SetPersistentDataPath(persistent.Str());
    VIror::AssetPath::ResetCache();
    auto* t = Make();
    engine::LogCapture capture;
    TestMainDoor::TestFile(*t);
    // The old folder comes back before the cache is dropped. In the other order, a path read in
    // between would be remembered with the temporary folder in it.
    engine::Application::SetPersistentDataPath(before);
    VIror::AssetPath::ResetCache();
    const std::string p = (persistent.Path() / "test").string();
    // The text is compared as logged, including the spelling of its second label. The file path is
    // the folder path with a plain slash and aa.txt added.
    EXPECT_TRUE(capture.Contains("write1:" + p + " wirte2:" + p + "/aa.txt")) << Messages(capture)[0];
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "test"));
}

// GetNumber hands back its argument and logs nothing: the complete log holds just the two lines of
// the other calls.
TEST_F(TestMain, FooAndItsExtensions) {
    engine::LogCapture capture;
    VIror::Test::Foo foo;
    foo.Test1();
    VIror::Test::FooExtension::Test2(foo);
    EXPECT_EQ(VIror::Test::FooExtension::GetNumber(foo, 17), 17);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"Foo.Test1", "Foo.Test2"}));
}

// The trailing underscore keeps this fixture apart from the SineAnimation component, which is also
// in the global namespace; two classes of one name there would not compile.
class SineAnimation_ : public testing_support::EngineTest {};

TEST_F(SineAnimation_, BobsAlongYWithThePeriodAndClampsThePhase) {
    auto* s = engine::GameObject::Create("bob")->AddComponent<SineAnimation>();
    struct Case {
        float time, y;
    };
    // With the default settings the motion has amplitude 1 and a period of 2 s: a quarter period
    // (0.5 s) is the top, three quarters (1.5 s) the bottom, and 2.5 s is the top again one period
    // later. The tolerance is for y, since the sine of a rounded pi is not exact, while x must be
    // exactly zero.
    for (const Case c : {Case{0, 0}, Case{0.5f, 1}, Case{1.5f, -1}, Case{2.5f, 1}}) {
        const engine::Vector3 p = s->OffsetAt(c.time);
        EXPECT_NEAR(p.y, c.y, 1e-5) << c.time;
        EXPECT_EQ(p.x, 0);
    }
    // The phase is held between 0 and 1: 1.7 becomes 1, -0.3 becomes 0, and 0.25 passes unchanged.
    // The comparison is exact because clamping returns a limit or the value itself without
    // arithmetic.
    for (const auto& [in, out] : {std::pair{1.7f, 1.0f}, {-0.3f, 0.0f}, {0.25f, 0.25f}}) {
        s->SetPhaseShift(in);
        EXPECT_EQ(s->GetPhaseShift(), out);
    }
    engine::lua::SetMember(s, "m_PhaseShift", nlohmann::json(5));  // a document's value is clamped too
    EXPECT_EQ(s->GetPhaseShift(), 1);

    s->SetPeriod(0);  // stays at rest: no division by zero
    Frames(3);
    // A division by the zero period would leave a NaN in the position, and NaN equals nothing, so
    // this comparison would catch it.
    const engine::Vector3 p = s->GetTransform()->GetLocalPosition();
    EXPECT_EQ(p, engine::Vector3(0, 0, 0));
}

TEST_F(SineAnimation_, ATestSceneHoldsEverySample) {
    // The waypoint refers to object 2, which is defined further down as a child, so the reference
    // can only be resolved once the whole document has been read. Some recipe fields are left out
    // on purpose, to show which defaults they get.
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
    // The banners are logged in the first frame, so without it the End line would be absent.
    Frames(1);
    EXPECT_TRUE(capture.Contains("=================TestMain End================="));
    EXPECT_EQ(go->GetComponent<SineAnimation>()->GetAmplitude(), 2);
    auto* recipe = go->GetComponent<Recipe>();
    EXPECT_EQ(recipe->potionResult.name, "tea");
    // The document stores units as numbers: 1 reads as Cup, and the 3 of the ingredient below
    // reads as Piece.
    EXPECT_EQ(recipe->potionResult.unit, IngredientUnit::Cup);
    ASSERT_EQ(recipe->potionIngredients.size(), 1u);
    // The ingredient gives no amount, so this 1 is the default of the field and not a value from
    // the document.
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
    // The target is 5 units away (3, 4, 5 triangle) and a frame covers 6 / 60 = 0.1 units, so one
    // step is enough to bring the distance below 5.
    EXPECT_LT(first, 5.0f);  // 6 units a second, 1/60 s a frame, towards (3, 4, 0)
    // Fifty frames of 0.1 units cover the distance; the other ten leave room for the agent to stop
    // and drop its path.
    Frames(60);               // 5 units away: under a second
    EXPECT_FALSE(agent->HasPath());
    // The flag is a child of the walker and moves along with it. Arrival at (3, 4, 0) therefore
    // depends on the destination being taken once, at the start: a target read again each frame
    // would stay 5 units ahead forever.
    EXPECT_EQ(walker->GetTransform()->GetPosition(), engine::Vector3(3, 4, 0));
}

TEST_F(TestMain, TimedRoutinesLogTheAssetTextAndWarningsASecondApart) {
    // The manager is a singleton that outlives a test. Dropping it here means that the next
    // Instance call starts one without providers from earlier tests, and dropping it again at the
    // end keeps this provider away from later ones.
    VIror::AssetManager::DestoryInstance();
    auto provider = std::make_shared<testing_support::MemoryProvider>();
    provider->Add("Assets/Res/data/config/Cns/cns2.csv",
                  std::make_unique<engine::TextAsset>("Assets/Res/data/config/Cns/cns2.csv", "id,name"));
    VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
    auto* t = Make();
    // Lets the banners pass before the capture opens, because the lists below are compared as a
    // whole.
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::TestAssetLoad(*t);
    TestMainDoor::TestEnumerator(*t);
    Frames(2);
    // The asset load is started first but its text comes second: the other routine logs its first
    // line at once, while the load answers later, within these two frames.
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"TestEnum000", "cns.csv:id,name"}));
    // 185 frames are three seconds and five spare frames, enough for the three remaining lines at
    // one second each.
    Frames(60 * 3 + 5);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"TestEnum000", "cns.csv:id,name", "TestEnum1111",
                                                           "TestEnum222", "TestEnum333"}));
    // Four of the five entries are warnings, and the remaining one is not.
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
    // The punch ends right at frame 90, so two more frames move the check for the exact resting
    // scale off that boundary.
    Frames(2);
    EXPECT_EQ(go->GetTransform()->GetLocalScale(), engine::Vector3(1, 1, 1));
}

namespace {
// Points the network routines at local servers for one test and restores the setting after.
struct TestServerScope {
    // TestServer gives access to one shared setting that can be assigned, so this copy must be
    // taken before a test changes a field. The destructor also runs when a failed ASSERT leaves
    // the test early, and later tests do not inherit the port of a server that has gone.
    VIror::Test::TestServerSettings saved = VIror::Test::TestMain::TestServer();
    ~TestServerScope() { VIror::Test::TestMain::TestServer() = saved; }
};
}  // namespace

TEST_F(TestMain, HttpRoutineLogsThePageOfTheTestServer) {
    // Declared before the scope, so it is destroyed after it: the settings have stopped naming
    // this server by the time it goes away.
    testing_support::LoopbackHttpServer server;
    server.ServeFile("/diag/page.txt", "hello from the test server");
    TestServerScope scope;
    VIror::Test::TestMain::TestServer().httpPort = server.Port();
    VIror::Test::TestMain::TestServer().httpPath = "/diag/page.txt";
    auto* t = Make();
    engine::LogCapture capture;
    TestMainDoor::TestHttp(*t);
    // No frame runs between the call and this check, so the routine has to fetch and log the page
    // before it returns.
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"TestHttp:", "hello from the test server"}));
    EXPECT_EQ(server.Count("GET", "/diag/page.txt"), 1);
}

TEST_F(TestMain, NetworkRoutineSendsItsMessageLogsTheReplyAndDisconnectsAfterFiveSeconds) {
    using testing_support::LoopbackServer;
    // Each case lists the complete log apart from errors, which are only counted. The reply stays
    // empty for the echo server, which returns the bytes it gets.
    struct Case {
        const char* name;
        LoopbackServer::Mode mode;
        std::vector<uint8_t> reply;  // sent by a recording server once the message arrived
        std::vector<std::string> lines;
        size_t errors;
    };
    // A message is a two-byte length that does not count itself, then a two-byte and two four-byte
    // values, high byte first. So 0, 10 announces 2 + 4 + 4 bytes; 0, 7 is 7; 0, 0, 1, 0 is 256;
    // and four times 255 is 4294967295. The short reply has a correct length of 3 but too few
    // bytes for the values: it gives one error and no receive line, and the connection still
    // closes normally.
    const std::vector<Case> cases = {
        {"echo", LoopbackServer::Mode::Echo, {},
         {"TestNetwork ConnectEvent code:0", "TestNetwork RecvEvent msgLen10", "1 1 0", "TestNetwork CloseEvent code:0"},
         0},
        {"reply of other values", LoopbackServer::Mode::Record, {0, 10, 0, 7, 0, 0, 1, 0, 255, 255, 255, 255},
         {"TestNetwork ConnectEvent code:0", "TestNetwork RecvEvent msgLen10", "7 256 4294967295",
          "TestNetwork CloseEvent code:0"},
         0},
        {"short reply", LoopbackServer::Mode::Record, {0, 3, 1, 2, 3},
         {"TestNetwork ConnectEvent code:0", "TestNetwork CloseEvent code:0"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(c.mode);
        TestServerScope scope;
        VIror::Test::TestMain::TestServer().tcpPort = server.Port();
        auto* t = Make();
        Frames(1);
        engine::LogCapture capture;
        TestMainDoor::TestNetwork(*t);
        // Frames a millisecond of real time apart, so the socket threads keep up with game time.
        const auto frame = [] {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        if (c.mode == LoopbackServer::Mode::Record) {
            // The accepted count is tested first, so connection 0 is not asked for before it
            // exists. TCP may deliver a message in pieces, so the wait goes on until all 12 bytes
            // (2 of length and 10 of body) are there.
            ASSERT_TRUE(testing_support::PumpUntil(
                frame, [&] { return server.AcceptedCount() == 1 && server.Received(0).size() >= 12; }));
            EXPECT_EQ(server.Received(0), (std::vector<uint8_t>{0, 10, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
            server.Send(0, c.reply);
        }
        // The reply arrives at once; the disconnect comes after 5 s of game time.
        ASSERT_TRUE(testing_support::PumpUntil(frame, [&] { return capture.Contains("TestNetwork CloseEvent code:0"); }));
        // Errors are left out of the compared lines, so their wording may change without breaking
        // the test; their number is checked separately.
        std::vector<std::string> lines;
        for (const auto& e : capture.Entries())
            if (e.type != engine::LogType::Error) lines.push_back(e.message);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(capture.Count(engine::LogType::Error), c.errors);
        // The object would otherwise live on into the frames of the next case, whose capture is
        // compared as a whole.
        engine::Object::DestroyImmediate(t->GetGameObject());
    }
}

TEST_F(TestMain, NetworkRoutineLogsARefusedConnect) {
    TestServerScope scope;
    // Nothing listens on this port, so the connect fails and is reported with code -1 in place of
    // 0.
    VIror::Test::TestMain::TestServer().tcpPort = testing_support::LoopbackServer::UnusedPort();
    auto* t = Make();
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::TestNetwork(*t);
    ASSERT_TRUE(testing_support::PumpUntil([] { Frames(1); }, [&] { return capture.Contains("TestNetwork ConnectEvent code:-1"); }));
    // 310 frames run past the moment, 300 frames after the start, when the routine disconnects. A
    // close event logged there would raise the count below to three.
    Frames(60 * 5 + 10);  // the disconnect of a connection that never opened raises nothing
    EXPECT_EQ(capture.Count(engine::LogType::Log), 2u) << "the connection's own refusal line and the routine's";
}

namespace {
// The temporary texture is gone when the statement ends, so it adds nothing to the texture memory
// that the next test compares. Building the string from two iterators keeps zero bytes, which PNG
// data contains.
std::string Png(int width, int height) {
    const std::vector<uint8_t> bytes = engine::Texture2D(width, height).EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

TEST_F(TestMain, TextureRoutinesKeepTheTexturesOfTheRemovedCubesThroughTheSweep) {
    // Textures of other tests may still be loaded, so later figures are compared relative to this
    // one.
    const long long base = engine::Texture2D::GetCurrentTextureMemory();
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(
        testing_support::WriteBundle("cubes", {{"Assets/a.png", Png(16, 8), engine::AssetType::Texture},
                                               {"Assets/b.png", Png(4, 4), engine::AssetType::Texture}}),
        "cubes");
    ASSERT_NE(bundle, nullptr);
    auto* a = bundle->LoadAsset<engine::Texture2D>("Assets/a.png");
    auto* b = bundle->LoadAsset<engine::Texture2D>("Assets/b.png");
    ASSERT_TRUE(a && b);
    // 128 + 16 = 144 pixels at four bytes each, 576 bytes in all.
    const long long kept = (16 * 8 + 4 * 4) * 4;
    // Unlike the current figure, the total is not calculated but read here; the routine must log
    // the same number after its sweep.
    const long long keptTotal = engine::Texture2D::GetTotalTextureMemory();
    bundle->Unload(false);  // the textures now live until the sweep finds them unused

    auto* t = Make();
    engine::Material material1(nullptr), material2(nullptr);
    // Each texture hangs from a child of the component by way of its renderer and shared material.
    // Different sizes and names make a mix-up visible: Cube1 must yield the first texture and
    // Cube2 the second.
    for (auto [name, texture, material] : {std::tuple{"Cube1", a, &material1}, {"Cube2", b, &material2}}) {
        engine::GameObject* cube = engine::GameObject::Create(name);
        cube->GetTransform()->SetParent(t->GetTransform());
        material->SetMainTexture(texture);
        cube->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    }
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::RemoveTexture(*t);
    // Checked without running a frame, so the cubes must be detached or destroyed at once and not
    // at the end of the frame.
    EXPECT_EQ(t->GetTransform()->GetChildCount(), 0);
    EXPECT_EQ(t->GetTexture1(), a);
    EXPECT_EQ(t->GetTexture2(), b);
    TestMainDoor::AfterRemoveTexture(*t);
    // 115 frames stay just short of the two seconds the routine waits, so the log must still be
    // empty; the next ten carry it past frame 120.
    Frames(60 * 2 - 5);
    EXPECT_TRUE(capture.Entries().empty());
    Frames(10);
    const std::string figures = std::to_string(base + kept);
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{
                                     "AfterRemoveTexture", "=========DumpTexture========",
                                     "currentTextureMemory:" + figures, "desiredTextureMemory:" + figures,
                                     "totalTextureMemory:" + std::to_string(keptTotal)}));
    // The sweep has run by now. Nothing but the component still accounts for the textures, and it
    // must not have lost them.
    ASSERT_NE(t->GetTexture1(), nullptr);

    // Once the component lets them go, the next sweep frees them.
    engine::Object::DestroyImmediate(t->GetGameObject());
    engine::Resources::UnloadUnusedAssets();
    // Both materials are still in scope with their textures set, yet the memory is back at its
    // starting value. A local material does not keep a texture alive here, so it was the component
    // that did so before.
    EXPECT_EQ(engine::Texture2D::GetCurrentTextureMemory(), base);
}

TEST_F(TestMain, TextureRoutineReportsAMissingCube) {
    auto* t = Make();
    engine::LogCapture capture;
    TestMainDoor::RemoveTexture(*t);
    // Neither cube exists but just one error is logged: the routine does not go on to report the
    // second.
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(t->GetTexture1(), nullptr);
}

class TestMainBundles : public TestMain {
protected:
    testing_support::TempDir data;
    // Initialised when the fixture is constructed, which is before SetUp replaces the path.
    std::string savedDataPath = engine::Application::GetDataPath();
    void SetUp() override {
        TestMain::SetUp();
        engine::Application::SetDataPath(data.Str());
    }
    void TearDown() override {
        // Loaded bundles are kept in state shared by the whole process. They are unloaded while
        // their folder still exists, since the member holding it lives until after TearDown, and
        // the next test can then load the same names again.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Application::SetDataPath(savedDataPath);
        TestMain::TearDown();
    }
    // The package's build-manifest bundle "AssetBundles" and the two bundles it lists.
    void BuildPackage() {
        const std::string dir = data.Str() + "/StreamingAssets/AssetBundles";
        // The manifest bundle bears the name of its folder. It lists ui/denglu as depending on
        // ui/tongyong, so both files are needed even by a test that reads only the login bundle.
        testing_support::WriteBundleFile(
            dir, "AssetBundles",
            {{"AssetBundleManifest",
              engine::AssetBundleManifest::ToJson({{"ui/tongyong", "0123456789abcdef0123456789abcdef", {}},
                                                   {"ui/denglu", "fedcba9876543210fedcba9876543210", {"ui/tongyong"}}}),
              engine::AssetType::Manifest}});
        testing_support::WriteBundleFile(dir, "ui/tongyong", {{"Assets/Art/UI/common.json", "{}"}});
        // The texture and the text differ only in their extension, so a lookup by bare name has to
        // go by asset type to tell them apart.
        testing_support::WriteBundleFile(dir, "ui/denglu",
                                         {{"Assets/Art/UI/00_dengLu.png", Png(2, 2), engine::AssetType::Texture},
                                          {"Assets/Art/UI/00_dengLu.json", "{\"title\": \"login\"}"}});
    }
    // Whether a line starting with prefix was logged.
    static bool Logged(const engine::LogCapture& capture, const std::string& prefix) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test that does not scan the line.
        for (const auto& e : capture.Entries())
            if (e.message.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Frames until a line starting with prefix was logged; the download runs on its own thread.
    static bool FramesUntil(const engine::LogCapture& capture, const std::string& prefix) {
        // The result is false if the line never came, so callers must assert it before they
        // compare the log.
        return testing_support::PumpUntil([] { Frames(1); }, [&] { return Logged(capture, prefix); });
    }
};

TEST_F(TestMainBundles, ManifestRoutineListsTheBundlesAndTheHashOfTheCommonBundle) {
    BuildPackage();
    auto* t = Make();
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::TestAssetBundleManifest(*t);
    // The hash is the last line the routine logs; waiting for it ensures that the list below is
    // complete.
    ASSERT_TRUE(FramesUntil(capture, "hash:"));
    EXPECT_EQ(Messages(capture),
              (std::vector<std::string>{"TestAssetBundleManifest result:True error:False ", "====ui/tongyong",
                                        "====ui/denglu", "hash:0123456789abcdef0123456789abcdef"}));
}

TEST_F(TestMainBundles, BundleRoutineLogsTheTextureAndTheTextOfTheLoginBundle) {
    BuildPackage();
    auto* t = Make();
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::TestAssetBundle(*t);
    // The text line comes last. The space at the end of the prefix belongs to it, and the texture
    // line cannot match because its full path starts with Assets.
    ASSERT_TRUE(FramesUntil(capture, "TestAssetBundle:00_dengLu "));
    EXPECT_EQ(Messages(capture), (std::vector<std::string>{"TestAssetBundle:Assets/Art/UI/00_dengLu.png",
                                                           "TestAssetBundle:00_dengLu {\"title\": \"login\"}"}));
}

TEST_F(TestMainBundles, BundleRoutinesReportAMissingPackage) {
    auto* t = Make();
    Frames(1);
    engine::LogCapture capture;
    TestMainDoor::TestAssetBundleManifest(*t);
    TestMainDoor::TestAssetBundle(*t);
    ASSERT_TRUE(testing_support::PumpUntil([] { Frames(1); }, [&] { return capture.Count(engine::LogType::Error) >= 2; }));
    // The two loads run on their own threads, so either may report first.
    EXPECT_TRUE(Logged(capture, "TestAssetBundleManifest result:True error:False "));
    // The wait accepts two or more errors; this check rejects a third. Each routine reports the
    // absent package once.
    EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
}
