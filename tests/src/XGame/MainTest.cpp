/*
 * Creates the game's start-up component and steps the engine frame by frame, checking when the Lua
 * VM appears, what the script logs and which global state changes. The fixture destroys the Lua
 * and asset singletons before and after each test and points the engine's paths at a temporary
 * directory. Where a test needs another platform or a package, it sets these up before creating
 * the component, which builds its providers from them. The browser case swaps those providers for
 * one that finishes preloads on demand, tying the start to an exact frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Lua/LuaEngine.h"
#include "XGame/GameAssetBundleProvider.h"
#include "XGame/Main.h"
#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace {

// Answers bundle preloads only when told to, one completion at a time; serves nothing else.
class StagedProvider : public VIror::AssetProviderBase {
public:
    bool IsReady() override { return true; }
    bool FileExists(const std::string& path) override { return path.find('/') != std::string::npos; }
    void LoadAssetBundleAsync(const std::string& path, LoadCallback callback, engine::AssetType) override {
        // The callback is kept instead of called, in request order, so index 0 is the oldest
        // preload.
        waiting.emplace_back(path, std::move(callback));
    }
    // Queues the oldest preload's completion for the next step.
    void CompleteOne() {
        // Delivers null in place of a bundle, so the test counts completions, not content. The
        // entry is read before the erase below, and waiting must not be empty, because front() on
        // an empty vector is undefined.
        PushLoadedQueue(waiting.front().first, nullptr, waiting.front().second);
        waiting.erase(waiting.begin());
    }
    std::vector<std::pair<std::string, LoadCallback>> waiting;
};

}  // namespace

class Main : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    // Held by pointer so that capture starts after the set-up work and ends before TearDown
    // destroys the singletons.
    std::unique_ptr<engine::LogCapture> log;

    void SetUp() override {
        EngineTest::SetUp();
        Reset();
        engine::Application::SetStreamingAssetsPath(dir.Str() + "/package");
        engine::Application::SetPersistentDataPath(dir.Str() + "/persistent");
        engine::Application::SetDataPath(dir.Str() + "/project/Assets");
        VIror::AssetPath::ResetCache();
        log = std::make_unique<engine::LogCapture>();
    }
    void TearDown() override {
        log.reset();
        Reset();
        // Tests switch the platform, while those that don't set it rely on Android, BuildPackage's
        // default.
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        VIror::AssetPath::ResetCache();
        EngineTest::TearDown();
    }
    static void Reset() {
        // The VM goes before the asset manager its scripts come from. Tests that loop over
        // platforms call this for each pass.
        VIror::LuaEngine::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
    }
    // A package whose LuaMain counts its calls in the log.
    void BuildPackage(const std::vector<std::string>& platforms = {"Android"}) {
        // The script's count lives in the VM: a second C_Main call logs 'main 2', while a second
        // VM would log 'main 1' again. One 'main 1' and no 'main 2' rule out both.
        testing_support::BuildTestPackage(dir.Str() + "/package",
                                          {{"script/game",
                                            {{"Assets/LuaScript/LuaMain.lua", R"(
                                                local count = 0
                                                function C_Main() count = count + 1 engine.Debug.Log('main ' .. count) end
                                                function C_ExitMain() engine.Debug.Log('exit main') end
                                            )"}},
                                            {}}},
                                          platforms);
    }
    VIror::Main* MakeMain() { return engine::GameObject::Create("Main")->AddComponent<VIror::Main>(); }
    size_t Lines(const std::string& text) const {
        size_t n = 0;
        for (auto& e : log->Entries()) n += e.message == text;
        return n;
    }
};

TEST_F(Main, StartsOnceInTheFirstReadyFrame) {
    BuildPackage();
    MakeMain();
    EXPECT_EQ(VIror::LuaEngine::InstanceIfCreated(), nullptr);  // not before the first frame
    Frames(1);
    EXPECT_EQ(Lines("main 1"), 1u);
    Frames(5);
    EXPECT_EQ(Lines("main 1"), 1u);
    EXPECT_FALSE(log->Contains("main 2"));
    EXPECT_EQ(log->Count(engine::LogType::Error), 0u);
}

TEST_F(Main, QuitRunsExitMainAndDisposesOfTheVmOnce) {
    BuildPackage();
    MakeMain();
    Frames(1);
    engine::Application::Quit();
    EXPECT_FALSE(engine::Engine::Step());
    EXPECT_EQ(Lines("Quitting the Player"), 1u);
    // C_ExitMain is a Lua function, so its log line shows that it ran before the VM was disposed
    // of.
    EXPECT_EQ(Lines("exit main"), 1u);
    EXPECT_EQ(VIror::LuaEngine::InstanceIfCreated(), nullptr);
    EXPECT_TRUE(VIror::Main::WantsToQuit());
}

TEST_F(Main, QuitBeforeTheStartRunsNothing) {
    // The manifest name for this platform is empty, so the Android package built next is not
    // picked up.
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    BuildPackage();
    MakeMain();
    Frames(3);
    EXPECT_EQ(VIror::LuaEngine::InstanceIfCreated(), nullptr);  // no manifest: never ready
    engine::Application::Quit();
    engine::Engine::Step();
    EXPECT_EQ(Lines("Quitting the Player"), 0u);
}

TEST_F(Main, SetsAndClearsTheGameContext) {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    // The tag must be set before the component exists, because DefaultCamera is checked right
    // after MakeMain, with no frame in between.
    cam->SetTag(engine::Camera::MainCameraTag);
    auto* camera = cam->AddComponent<engine::Camera>();
    // Both flags start out false, so finding them true later proves that creating the component
    // set them.
    VIror::GameContext::GameMode = false;
    VIror::XDebug::SetEnableLog(false);
    VIror::Main* main = MakeMain();
    EXPECT_TRUE(VIror::GameContext::GameMode);
    EXPECT_TRUE(VIror::XDebug::GetEnableLog());
    EXPECT_EQ(VIror::GameContext::DefaultCamera.Get(), camera);
    EXPECT_EQ(main->GetGameObject()->GetScene(), engine::Scene::GetPersistent());
    engine::Object::DestroyImmediate(main->GetGameObject());
    EXPECT_FALSE(VIror::GameContext::GameMode);
}

TEST_F(Main, BuildManifestNamePerPlatform) {
    using P = engine::RuntimePlatform;
    // Editor and player of the same system share a manifest name, and a platform without a
    // manifest gives an empty string.
    const std::pair<P, const char*> cases[] = {
        {P::Android, "Android"},          {P::IPhonePlayer, "iOS"},
        {P::OSXPlayer, "StandaloneOSX"},  {P::OSXEditor, "StandaloneOSX"},
        {P::WindowsPlayer, "StandaloneWindows"}, {P::WindowsEditor, "StandaloneWindows"},
        {P::WebGLPlayer, "WebGL"},        {P::LinuxPlayer, ""},
    };
    for (auto [platform, name] : cases)
        EXPECT_EQ(VIror::GameAssetBundleProvider::GetManifestName(platform), name) << engine::Application::PlatformName(platform);
}

TEST_F(Main, EditorPlatformsReadTheirOwnManifest) {
    for (auto platform : {engine::RuntimePlatform::OSXEditor, engine::RuntimePlatform::WindowsEditor}) {
        Reset();
        engine::Application::SetPlatform(platform);
        BuildPackage({VIror::GameAssetBundleProvider::GetManifestName(platform)});
        MakeMain();
        EXPECT_TRUE(VIror::AssetManager::Instance()->IsAllProviderReady()) << engine::Application::PlatformName(platform);
    }
}

TEST_F(Main, SearchRootsDependOnThePlatform) {
    using P = engine::RuntimePlatform;
    for (P platform : {P::Android, P::WindowsPlayer}) {
        Reset();
        engine::Application::SetPlatform(platform);
        MakeMain();
        std::vector<std::string> expected;
        // The raw path is left out for the Windows player, so one entry is expected there and two
        // on Android, in this order.
        if (platform != P::WindowsPlayer) expected.push_back(VIror::AssetPath::RawPath());
        expected.push_back(VIror::AssetPath::UpdatePath());  // last: searched first
        EXPECT_EQ(VIror::AssetManager::Instance()->GetSearchPathList(), expected)
            << engine::Application::PlatformName(platform);
    }
}

TEST_F(Main, BrowserStartsInTheFrameOfTheSeventhCompletion) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WebGLPlayer);
    MakeMain();
    VIror::AssetManager* manager = VIror::AssetManager::Instance();
    // Walks a copy, since removing providers while iterating the manager's own list could
    // invalidate the loop.
    for (auto provider : std::vector(manager->GetProviderList())) manager->RemoveAssetProvider(provider);
    auto staged = std::make_shared<StagedProvider>();
    manager->AddAssetProvider(staged, true);
    Frames(1);  // ready: the seven preloads go out together
    // Fatal on a mismatch, because front(), back() and CompleteOne() below need the entries to
    // exist.
    ASSERT_EQ(staged->waiting.size(), 7u);
    EXPECT_EQ(staged->waiting.front().first, "launch/script");
    EXPECT_EQ(staged->waiting.back().first, "data/config/config");
    // Each completion gets a frame of its own. After the sixth, one preload is still open and the
    // VM must not exist yet.
    for (int i = 0; i < 6; ++i) {
        staged->CompleteOne();
        Frames(1);
        EXPECT_EQ(VIror::LuaEngine::InstanceIfCreated(), nullptr) << "after completion " << i + 1;
    }
    staged->CompleteOne();
    Frames(1);
    EXPECT_NE(VIror::LuaEngine::InstanceIfCreated(), nullptr);
}
