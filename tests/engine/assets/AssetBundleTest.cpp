/*
 * Exercises the life of an asset bundle: loading from a file or from memory, at once or
 * asynchronously, handing out assets, and unloading with or without them. The fixture writes real
 * bundle files to a temporary folder, and frames are stepped by hand to let asynchronous work
 * finish. Ref handles show whether an object still lives, and a LogCapture per case counts the
 * errors. A derived fixture adds a factory of its own for the Data type, to test how assets are
 * made from bytes and how they refer to siblings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetFactory.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/base/Error.h"
#include "engine/core/LogCapture.h"

using engine::Asset;
using engine::AssetType;
using engine::LogCapture;
using engine::LogType;
using engine::Ref;
using engine::TextAsset;
using Bundle = engine::AssetBundle;
using ::testing::HasSubstr;

// The fixture shares its name with the engine class, so the tests use the alias Bundle for the
// engine's.
class AssetBundle : public testing_support::EngineTest {
protected:
    // An asset given by path and content alone is a text asset. The file is written below dir, and
    // the answer is the path to load it from.
    std::string Write(const std::string& name, const std::vector<testing_support::TestAsset>& assets) {
        return testing_support::WriteBundleFile(dir.Str(), name, assets);
    }
    // Steps frames until op is done; bounded, so a lost completion fails instead of hanging.
    template <class Op>
    static bool StepUntilDone(const Op& op) {
        for (int i = 0; i < 100000 && !op->IsDone(); ++i) engine::Engine::Step();
        return op->IsDone();
    }
    // Members are destroyed after TearDown, so the bundle files stay on disk until the engine side
    // of the test has ended.
    testing_support::TempDir dir;
};

TEST_F(AssetBundle, LoadFromFileListsAndLoadsItsAssets) {
    Bundle* b = Bundle::LoadFromFile(Write("ui/main", {{"Assets/a.txt", "hello"}, {"Assets/b.txt", "world"}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBundleName(), "ui/main");
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Assets/a.txt", "Assets/b.txt"}));
    EXPECT_TRUE(b->Contains("Assets/a.txt"));
    // Asset paths are case-sensitive.
    EXPECT_FALSE(b->Contains("Assets/A.txt"));
    EXPECT_EQ(Bundle::GetAllLoadedAssetBundles(), std::vector<Bundle*>{b});

    // The name is the file name without folder or extension, while the asset path stays exactly as
    // it was written in the bundle.
    TextAsset* a = b->LoadAsset<TextAsset>("Assets/a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetText(), "hello");
    EXPECT_EQ(a->GetAssetPath(), "Assets/a.txt");
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(a->GetAssetType(), AssetType::Text);
    EXPECT_EQ(b->LoadAsset("Assets/a.txt"), a) << "same object each time";
    EXPECT_EQ(b->LoadAsset("Assets/a.txt", AssetType::Text), a);
    // The asset is already loaded as text here, so this shows that the type is checked for a
    // cached object too.
    EXPECT_EQ(b->LoadAsset("Assets/a.txt", AssetType::Texture), nullptr) << "another type";
    EXPECT_EQ(b->LoadAsset("Assets/missing.txt"), nullptr);
}

TEST_F(AssetBundle, LoadFailuresLogOneErrorNamingBundleAndFault) {
    std::string damaged = testing_support::WriteBundle("ui/main", {{"Assets/a.txt", "hello"}});
    // Flipping one bit keeps the length intact, so the load gets past the size checks and fails on
    // the checksum of the asset that holds the last byte.
    damaged.back() ^= 0x20;
    const std::string damagedPath = dir.Write("damaged", damaged);
    const std::string goodPath = Write("ui/main", {{"Assets/a.txt", "hello"}});
    // This bundle stays loaded on purpose: the last case loads the same file again and must be
    // refused for its name.
    ASSERT_NE(Bundle::LoadFromFile(goodPath), nullptr);
    struct Case {
        std::function<Bundle*()> load;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {[&] { return Bundle::LoadFromFile(dir.Str() + "/nothing"); }, {"nothing", "no such file"}},
        {[&] { return Bundle::LoadFromFile(dir.Str()); }, {dir.Str(), "not a file"}},
        {[&] { return Bundle::LoadFromFile(damagedPath); }, {"damaged", "checksum mismatch for 'Assets/a.txt'"}},
        {[&] { return Bundle::LoadFromMemory("junk", "from-net"); }, {"from-net", "truncated header"}},
        {[&] { return Bundle::LoadFromFile(goodPath); }, {"ui/main", "already loaded"}},
    };
    for (const Case& c : cases) {
        // A fresh capture per case keeps one case's error out of the next one's count.
        LogCapture log;
        EXPECT_EQ(c.load(), nullptr);
        ASSERT_EQ(log.Count(LogType::Error), 1u);
        for (const std::string& f : c.fragments) EXPECT_THAT(log.Entries()[0].message, HasSubstr(f));
    }
    // Only the good bundle is registered, so the five failed loads left nothing behind.
    EXPECT_EQ(Bundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(AssetBundle, LoadFromMemoryAndReloadAfterUnload) {
    const std::string bytes = testing_support::WriteBundle("res/manifest", {{"Assets/Res/Manifest.json", "{}"}});
    Bundle* b = Bundle::LoadFromMemory(bytes, "manifest bytes");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBundleName(), "res/manifest");
    // Unloading gives the name back. Without that, the second load of the same bytes would be
    // refused as already loaded.
    b->Unload(true);
    EXPECT_TRUE(Bundle::GetAllLoadedAssetBundles().empty());
    EXPECT_NE(Bundle::LoadFromMemory(bytes, "manifest bytes"), nullptr) << "the name is free again";
}

TEST_F(AssetBundle, UnloadWithObjectsDestroysThem) {
    Bundle* b = Bundle::LoadFromFile(Write("b", {{"a", "1"}}));
    // A Ref turns false once its object is destroyed, so it can be tested after the unload, where
    // a raw pointer would dangle.
    Ref<Bundle> bundleRef(b);
    Ref<Asset> assetRef(b->LoadAsset("a"));
    ASSERT_TRUE(assetRef);
    b->Unload(true);
    EXPECT_FALSE(bundleRef);
    EXPECT_FALSE(assetRef);
}

TEST_F(AssetBundle, UnloadWithoutObjectsKeepsThemUntilTheSweep) {
    Bundle* b = Bundle::LoadFromFile(Write("b", {{"kept", "1"}, {"used", "2"}}));
    Ref<Asset> kept(b->LoadAsset("kept"));
    Ref<Asset> used(b->LoadAsset("used"));
    // The two assets differ in this user count alone, and it decides which of them outlives the
    // sweep.
    used->AddUser();
    // With false the bundle goes but its loaded assets stay, now owned by no bundle and left to
    // the sweep.
    b->Unload(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(static_cast<TextAsset*>(kept.Get())->GetText(), "1") << "still readable";
    auto sweep = engine::Resources::UnloadUnusedAssets();
    EXPECT_TRUE(sweep->IsDone());
    EXPECT_FALSE(kept) << "no users: freed";
    ASSERT_TRUE(used) << "a user keeps it";
    // Dropping the last user frees nothing by itself; the asset goes in the next sweep.
    used->RemoveUser();
    engine::Resources::UnloadUnusedAssets();
    EXPECT_FALSE(used);
}

TEST_F(AssetBundle, ResourcesUnloadAssetFreesOneBundleAssetAndReloadMakesANewOne) {
    Bundle* b = Bundle::LoadFromFile(Write("b", {{"a", "1"}}));
    Ref<Asset> first(b->LoadAsset("a"));
    // The bundle stays loaded and must forget the freed object, or the next load would hand out a
    // dangling pointer.
    engine::Resources::UnloadAsset(first.Get());
    EXPECT_FALSE(first);
    Asset* second = b->LoadAsset("a");
    ASSERT_NE(second, nullptr);
    // The content is compared and not the address, because a new object may be placed where the
    // old one was.
    EXPECT_EQ(static_cast<TextAsset*>(second)->GetText(), "1");
    // Destroyed by someone else: the next load makes a fresh object too.
    Ref<Asset> secondRef(second);
    // This destroys the asset without telling the bundle, so the bundle has to notice by itself
    // that its cached object is gone.
    engine::Object::DestroyImmediate(second);
    Asset* third = b->LoadAsset("a");
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->IsDestroyed());
    EXPECT_FALSE(secondRef);
}

TEST_F(AssetBundle, ShutdownUnloadsEveryBundle) {
    Ref<Bundle> b(Bundle::LoadFromFile(Write("b", {{"a", "1"}})));
    Ref<Asset> a(b->LoadAsset("a"));
    // Shutdown must take down bundles that nobody unloaded, together with the assets loaded from
    // them.
    engine::Engine::Shutdown();
    EXPECT_FALSE(b);
    EXPECT_FALSE(a);
    EXPECT_TRUE(Bundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundle, LoadFromFileAsyncCompletesOnTheMainThreadInALaterFrame) {
    auto request = Bundle::LoadFromFileAsync(Write("ui/main", {{"a", "1"}}));
    EXPECT_FALSE(request->IsDone()) << "never inside the call";
    int completions = 0;
    // The handler is added before any frame has run, so it can't miss the completion. It checks
    // the thread because the file is read on another one, while callers expect to be called on the
    // main thread.
    request->OnCompleted([&](engine::AsyncOperation& op) {
        EXPECT_TRUE(engine::Debug::IsMainThread());
        EXPECT_EQ(&op, request.get());
        ++completions;
    });
    ASSERT_TRUE(StepUntilDone(request));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request->GetProgress(), 1.0f);
    Bundle* b = request->GetAssetBundle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetBundleName(), "ui/main");
    int late = 0;
    // The request is already done, so waiting for a completion would leave this handler uncalled.
    request->OnCompleted([&](engine::AsyncOperation&) { ++late; });
    EXPECT_EQ(late, 1) << "a handler added after completion runs at once";
}

TEST_F(AssetBundle, ReadingAnUnfinishedRequestCompletesItAtOnce) {
    const std::string path = Write("ui/main", {{"a", "1"}});
    for (int round = 0; round < 20; ++round) {  // the read thread may or may not have started: both ways
        LogCapture log;
        auto request = Bundle::LoadFromFileAsync(path);
        int completions = 0;
        request->OnCompleted([&](engine::AsyncOperation&) { ++completions; });
        // Asking for the bundle finishes the request inside this call, and the handler runs before
        // the call returns.
        Bundle* b = request->GetAssetBundle();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(completions, 1);
        // If the late completion ran the handlers again, the count would be 2. If it loaded the
        // bundle again, the name would clash and log an error.
        testing_support::EngineTest::Frames(3);  // the posted completion finds it done
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(log.Count(LogType::Error), 0u) << "completed once, so not refused as a second load";
        // Each round loads the same bundle name, so it has to be free again before the next one.
        b->Unload(true);
    }
}

TEST_F(AssetBundle, AsyncFailuresLogOnceAndAnswerNull) {
    Bundle::LoadFromFile(Write("taken", {{"a", "1"}}));
    // The file is called copy but the bundle inside is named taken. The clash is found by the
    // bundle's own name, not by its path.
    const std::string takenCopy = dir.Write("copy", testing_support::WriteBundle("taken", {{"a", "1"}}));
    struct Case {
        std::function<std::shared_ptr<engine::AssetBundleCreateRequest>()> start;
        const char* fragment;
    };
    // Starting a load that is bound to fail still gives a request, and the fault shows up when it
    // completes. The four bytes of the second case are too few for a header.
    const Case cases[] = {
        {[&] { return Bundle::LoadFromFileAsync(dir.Str() + "/absent"); }, "cannot open"},
        {[&] { return Bundle::LoadFromMemoryAsync("VIAB", "net"); }, "truncated header"},
        {[&] { return Bundle::LoadFromFileAsync(takenCopy); }, "already loaded"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto request = c.start();
        ASSERT_TRUE(StepUntilDone(request));
        // Reading the result of a failed request gives null and must not log the error a second
        // time.
        EXPECT_EQ(request->GetAssetBundle(), nullptr);
        ASSERT_EQ(log.Count(LogType::Error), 1u) << c.fragment;
        EXPECT_THAT(log.Entries()[0].message, HasSubstr(c.fragment));
    }
}

TEST_F(AssetBundle, LoadFromMemoryAsyncLoads) {
    auto request = Bundle::LoadFromMemoryAsync(testing_support::WriteBundle("m", {{"a", "1"}}), "bytes");
    ASSERT_TRUE(StepUntilDone(request));
    ASSERT_NE(request->GetAssetBundle(), nullptr);
    EXPECT_EQ(request->GetAssetBundle()->GetBundleName(), "m");
}

TEST_F(AssetBundle, LoadAssetAsyncAnswersTheSameObjectInTheNextFrame) {
    Bundle* b = Bundle::LoadFromFile(Write("b", {{"a", "1"}, {"c", "2"}}));
    // The asset is not loaded yet, but even so one frame is enough, as the bundle itself is
    // already in memory.
    auto request = b->LoadAssetAsync("a", AssetType::Text);
    EXPECT_FALSE(request->IsDone());
    Frames(1);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetAsset(), b->LoadAsset("a"));

    // Reading the asset before the frame has run forces the load, as it does for a bundle request.
    auto early = b->LoadAssetAsync("c");
    EXPECT_EQ(early->GetAsset(), b->LoadAsset("c")) << "completes at once when read early";
    EXPECT_TRUE(early->IsDone());

    // A missing path and a wrong type both complete with null, just as the direct load answers
    // them.
    EXPECT_EQ(b->LoadAssetAsync("missing")->GetAsset(), nullptr);
    EXPECT_EQ(b->LoadAssetAsync("a", AssetType::Sprite)->GetAsset(), nullptr);

    // The request outlives its bundle. It must still end, so that a waiting caller is not stuck,
    // and it must not touch the destroyed bundle.
    auto orphaned = b->LoadAssetAsync("c");
    b->Unload(true);
    Frames(1);
    EXPECT_TRUE(orphaned->IsDone());
    EXPECT_EQ(orphaned->GetAsset(), nullptr) << "bundle unloaded before the load ran";
}

// A kind registered by another subsystem, made from the bytes and a sibling asset.
class LabelAsset : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Data;
    LabelAsset(const std::string& path, std::string label, Asset* sibling)
        : Asset(AssetType::Data, path), m_label(std::move(label)), m_sibling(sibling) {}
    std::string m_label;
    // The sibling is held by a Ref, so it reads as null if that asset is destroyed first.
    Ref<Asset> m_sibling;
};

// Registers a factory for the Data type around each test. The registration lives outside the
// fixture, so it has to be undone afterwards.
class AssetFactory : public AssetBundle {
protected:
    void SetUp() override {
        AssetBundle::SetUp();
        // The bytes steer the factory: "throw" makes it fail, empty bytes give no sibling, and
        // anything else is taken as the path of a sibling to load from the same source.
        engine::RegisterAssetFactory(AssetType::Data, [](const std::string& path, std::string bytes,
                                                         engine::AssetLoadContext& context) {
            if (bytes == "throw") throw engine::Error("bad label");
            Asset* sibling = bytes.empty() ? nullptr : context.Load(bytes, AssetType::Any);
            return std::make_unique<LabelAsset>(path, context.GetSourceName() + ":" + bytes, sibling);
        });
    }
    void TearDown() override {
        // A null factory removes the registration, so later tests don't get assets from this one.
        engine::RegisterAssetFactory(AssetType::Data, nullptr);
        AssetBundle::TearDown();
    }
};

TEST_F(AssetFactory, RegisteredFactoryMakesTheAssetAndResolvesSiblings) {
    Bundle* b = Bundle::LoadFromFile(Write("kinds", {{"label", "text", AssetType::Data}, {"text", "hi"}}));
    LabelAsset* label = b->LoadAsset<LabelAsset>("label");
    ASSERT_NE(label, nullptr);
    // The label joins the source name, here the bundle's name kinds, and the asset's bytes, text.
    EXPECT_EQ(label->m_label, "kinds:text");
    // The sibling is the very object that the bundle hands out for that path, not a second copy.
    EXPECT_EQ(label->m_sibling.Get(), b->LoadAsset("text"));
    EXPECT_EQ(b->LoadAsset<TextAsset>("label"), nullptr);
}

TEST_F(AssetFactory, FactoryFailuresAnswerNullWithOneError) {
    // A kind no subsystem of this build has claimed yet (sprites and tiles have factories now).
    AssetType unclaimed = AssetType::Text;
    // The type is searched for at run time, so the test keeps working when more types gain
    // factories. Text has a factory, which lets it stand for nothing found.
    for (int t = 1; t < engine::AssetTypeCount; ++t)
        if (!engine::HasAssetFactory(static_cast<AssetType>(t))) {
            unclaimed = static_cast<AssetType>(t);
            break;
        }
    ASSERT_NE(unclaimed, AssetType::Text) << "every kind has a factory: pick another case";
    // The asset self has its own path as its bytes, so its factory asks for self while self is
    // still being made.
    Bundle* b = Bundle::LoadFromFile(Write("kinds", {{"bad", "throw", AssetType::Data},
                                                     {"self", "self", AssetType::Data},
                                                     {"unclaimed", "x", unclaimed}}));
    // The error names the bundle and the asset along with the factory's own message, so a fault
    // can be traced to its source.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"bad", {"bundle 'kinds'", "cannot load 'bad'", "bad label"}},
        {"unclaimed", {"no factory", engine::AssetTypeName(unclaimed)}},
    };
    for (const auto& [path, fragments] : cases) {
        LogCapture log;
        EXPECT_EQ(b->LoadAsset(path), nullptr);
        ASSERT_EQ(log.Count(LogType::Error), 1u) << path;
        for (const char* f : fragments) EXPECT_THAT(log.Entries()[0].message, HasSubstr(f));
    }
    // Unlike the cases above, a self-reference is not a failure: the asset is made, its sibling is
    // null, and the log says why.
    LogCapture log;
    LabelAsset* self = b->LoadAsset<LabelAsset>("self");
    ASSERT_NE(self, nullptr) << "a self-reference resolves to null, it does not recurse";
    EXPECT_FALSE(self->m_sibling);
    EXPECT_TRUE(log.Contains("refers to itself"));
}

TEST_F(AssetBundle, ARequestStartedBeforeShutdownLoadsNothingAfterIt) {
    auto request = Bundle::LoadFromFileAsync(Write("old", {{"a", "1"}}));
    // The shutdown comes while the request is still open, so its file may or may not have been
    // read by then.
    engine::Engine::Shutdown();
    // Starts the engine again, so the old request is read in a new run where a load could succeed.
    EngineTest::SetUp();
    engine::LogCapture log;
    // Reading normally forces the load. Here it must end with null, or a bundle from the previous
    // run would turn up in the new one.
    EXPECT_EQ(request->GetAssetBundle(), nullptr);
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(Bundle::GetAllLoadedAssetBundles().empty());
    // Dropping the request is expected and not a fault, so nothing is logged as an error.
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}
