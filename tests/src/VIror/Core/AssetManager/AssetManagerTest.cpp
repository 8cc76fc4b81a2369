/*
 * Checks the asset manager's handles, caching, callbacks, delayed unloading, provider order and
 * path search, with a fake provider that records what it is asked for. Each test starts with a new
 * manager singleton, whose step runs once per engine frame. A fresh handle carries one temporary
 * reference that a later step drops; at count 0 it waits five seconds of game time before it is
 * unloaded and goes back to a pool. Asynchronous requests are answered in a step, apart from cases
 * such as a path no provider claims or a synchronous load that overtakes them.
 */
#include "VIror/Core/AssetManager/AssetManager.h"

#include <gmock/gmock.h>

#include "FakeProvider.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"

using engine::LogCapture;
using testing::ElementsAre;
using testing_support::FakeProvider;
using VIror::AssetObject;
using VIror::AssetObjectRef;
using VIror::AssetsLoadCallback;

namespace {

// One answer a callback received.
struct Answer {
    std::string name;
    // Kept for comparison without a reference, so the handle can be unloaded while the answer is
    // still stored.
    AssetObject* handle;
    // Sampled during the callback, because the manager gives references back afterwards; -1 stands
    // for a null handle.
    int refCountInCallback;
    std::string param;
};

// Records answers; its methods make callbacks with a stable identity.
struct Listener {
    std::vector<Answer> answers;
    void OnLoaded(const std::string& name, AssetObject* handle, const std::any& param) {
        answers.push_back({name, handle, handle ? handle->GetRefCount() : -1,
                           param.has_value() ? std::any_cast<std::string>(param) : std::string()});
    }
    // Records just as OnLoaded does; being another method, it gives the same listener a second
    // callback identity.
    void OnOther(const std::string& name, AssetObject* handle, const std::any& param) { OnLoaded(name, handle, param); }
    // Each call builds a new callback object, yet two made from the same listener and method count
    // as the same one. Merging repeated requests and cancelling both rely on this.
    AssetsLoadCallback Callback() { return AssetsLoadCallback(this, &Listener::OnLoaded); }
    AssetsLoadCallback Other() { return AssetsLoadCallback(this, &Listener::OnOther); }
};

}  // namespace

class AssetManager : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops an instance that may be left over, so Instance() makes a new manager with an empty
        // cache.
        VIror::AssetManager::DestoryInstance();
        // A static value outlives the singleton, so it is set anew for each test.
        VIror::AssetManager::CheckUnloadUnuseCount = 100;
        manager = VIror::AssetManager::Instance();
        provider = std::make_shared<FakeProvider>();
        manager->AddAssetProvider(provider, true);
    }
    void TearDown() override {
        // The manager goes while the engine is still up, since it has a game object in the scene.
        VIror::AssetManager::DestoryInstance();
        EngineTest::TearDown();
    }
    // Not owned; valid until DestoryInstance.
    VIror::AssetManager* manager = nullptr;
    // Shared with the manager, so tests can read its records and change its answers while it is in
    // use.
    std::shared_ptr<FakeProvider> provider;
};

TEST_F(AssetManager, InstanceMakesPersistentStepObject) {
    engine::GameObject* go = engine::GameObject::Find("ResManager");
    ASSERT_NE(go, nullptr);
    ASSERT_NE(go->GetComponent<VIror::AssetManager::AssetManagerEngine>(), nullptr);
    // This folder counts as known before anything was loaded, with either separator; its parent
    // does not.
    EXPECT_TRUE(manager->CheckAssetObjectFolder("launch/ui/Launch/x.bytes"));
    EXPECT_TRUE(manager->CheckAssetObjectFolder("launch\\ui\\Launch\\x.bytes"));
    EXPECT_FALSE(manager->CheckAssetObjectFolder("launch/ui/x.bytes"));
}

TEST_F(AssetManager, TwoCallbacksShareOneLoadAndTheSameCallbackIsAnsweredOnce) {
    provider->Add("Assets/a.txt");
    Listener one, two;
    // Backslashes are turned into slashes before lookup, so this request and the next two share
    // one key and one load.
    manager->LoadAssetAsync("Assets\\a.txt", one.Callback(), std::string("first"));
    manager->LoadAssetAsync("Assets/a.txt", two.Callback(), std::string("second"));
    // A callback already waiting for this key is not added again, and its first parameter stays:
    // the answer carries "first", not "again".
    manager->LoadAssetAsync("Assets/a.txt", one.Callback(), std::string("again"));
    EXPECT_TRUE(one.answers.empty());  // never inside the request
    Frames(1);
    EXPECT_THAT(provider->asyncLoads, ElementsAre("Assets/a.txt"));
    ASSERT_EQ(one.answers.size(), 1u);
    ASSERT_EQ(two.answers.size(), 1u);
    EXPECT_EQ(one.answers[0].param, "first");
    EXPECT_EQ(one.answers[0].name, "Assets/a.txt");
    EXPECT_EQ(one.answers[0].handle, two.answers[0].handle);
    ASSERT_NE(one.answers[0].handle, nullptr);
    EXPECT_EQ(one.answers[0].refCountInCallback, 1);  // the temporary reference
    // The temporary reference went in the same step.
    EXPECT_EQ(one.answers[0].handle->GetRefCount(), 0);
    // A cached key asked for as another type answers its handle.
    EXPECT_EQ(manager->LoadAsset("Assets/a.txt", engine::AssetType::Texture), one.answers[0].handle);
}

TEST_F(AssetManager, CachedDeliveriesComeNextStepHoldingTheirOwnReference) {
    provider->Add("Assets/a.txt");
    AssetObject* handle = manager->LoadAsset("Assets/a.txt");
    ASSERT_NE(handle, nullptr);
    handle->Retain();  // count 2
    Listener listener;
    // For a cached asset each request queues its own delivery, even with the same callback, and
    // holds one reference until it is delivered: 2 + 2 = 4.
    manager->LoadAssetAsync("Assets/a.txt", listener.Callback(), std::string("p1"));
    manager->LoadAssetAsync("Assets/a.txt", listener.Callback(), std::string("p2"));
    EXPECT_EQ(handle->GetRefCount(), 4);
    EXPECT_TRUE(listener.answers.empty());
    Frames(1);
    ASSERT_EQ(listener.answers.size(), 2u);
    EXPECT_EQ(listener.answers[0].param, "p1");
    EXPECT_EQ(listener.answers[0].refCountInCallback, 4);
    // The first delivery gave its reference back before the second ran. After that the count goes
    // from 3 to 2, and dropping the temporary one leaves the test's own Retain.
    EXPECT_EQ(listener.answers[1].refCountInCallback, 3);
    EXPECT_EQ(handle->GetRefCount(), 1);  // extra references and the temporary one are gone
    EXPECT_THAT(provider->syncLoads, ElementsAre("Assets/a.txt"));
    EXPECT_TRUE(provider->asyncLoads.empty());
}

TEST_F(AssetManager, CancelDropsCachedAndLoadingAnswers) {
    provider->Add("Assets/a.txt");
    provider->Add("Assets/b.txt");
    AssetObject* cached = manager->LoadAsset("Assets/a.txt");
    Listener listener;
    // Three requests in two states: this one is a queued delivery holding a reference, the two for
    // b wait on a running load.
    manager->LoadAssetAsync("Assets/a.txt", listener.Callback());
    manager->LoadAssetAsync("Assets/b.txt", listener.Callback());
    manager->LoadAssetAsync("Assets/b.txt", listener.Other());
    EXPECT_EQ(cached->GetRefCount(), 2);
    manager->CancelLoadAsync("Assets/a.txt", listener.Callback());
    EXPECT_EQ(cached->GetRefCount(), 1);  // the delivery's reference was given back
    // Cancels by callback identity across all paths; Other() differs in its method and keeps its
    // place.
    manager->CancelLoadAll(listener.Callback());
    Frames(1);
    ASSERT_EQ(listener.answers.size(), 1u);  // only the other callback
    AssetObject* loaded = manager->GetAssetObject("Assets/b.txt");
    ASSERT_NE(loaded, nullptr);
    // The load has finished and the temporary reference is gone, so the unload delay is already
    // running.
    EXPECT_EQ(loaded->GetRefCount(), 0);
    // The cancelled load still lands in the cache and unloads after the delay.
    Frames(302);
    EXPECT_EQ(manager->GetAssetObject("Assets/b.txt"), nullptr);
    EXPECT_THAT(provider->unloads, testing::Contains("Assets/b.txt"));
}

TEST_F(AssetManager, SyncLoadAnswersWaitersAndTheLaterCompletionGivesItsClaimBack) {
    provider->Add("Assets/a.txt");
    Listener listener;
    manager->LoadAssetAsync("Assets/a.txt", listener.Callback());
    // Makes the handle at once and answers those waiting, while the provider's asynchronous load
    // is still under way.
    AssetObject* handle = manager->LoadAsset("Assets/a.txt");
    ASSERT_EQ(listener.answers.size(), 1u);  // inside the synchronous call
    EXPECT_EQ(listener.answers[0].handle, handle);
    Frames(1);
    EXPECT_EQ(listener.answers.size(), 1u);  // the completion answers nobody
    // The unload recorded below returns the surplus provider load; the cached handle is not
    // affected.
    EXPECT_EQ(manager->GetAssetObject("Assets/a.txt"), handle);
    // The second provider load made no handle: its claim went back at once.
    EXPECT_THAT(provider->unloads, ElementsAre("Assets/a.txt"));
}

TEST_F(AssetManager, UnloadsAfterFiveSecondsOfGameTimeOnly) {
    provider->Add("Assets/a.txt");
    AssetObject* handle = manager->LoadAsset("Assets/a.txt");
    // Holds no reference: the count still falls to 0 with it in place. It tests true as long as
    // the handle has not been unloaded.
    AssetObjectRef ref(handle);
    Frames(1);  // temporary reference dropped now
    EXPECT_EQ(handle->GetRefCount(), 0);
    EXPECT_EQ(manager->DelayUnloadCount(), 1u);

    engine::Time::SetTimeScale(0.0f);
    // Far more than the delay in frames, but with time scale 0 no game time passes.
    Frames(1000);
    EXPECT_TRUE(ref);  // game time stood still
    engine::Time::SetTimeScale(1.0f);

    Frames(299);
    EXPECT_TRUE(ref);
    // Retained and released again: the delay starts over from the release.
    handle->Retain();
    EXPECT_TRUE(handle->Release());
    // Nearly 600 frames have now run since the count first reached 0. The handle is still there
    // only because the delay restarted.
    Frames(299);
    EXPECT_TRUE(ref);
    // 299 + 3 = 302 frames, just past the roughly 300 that make up five seconds.
    Frames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(manager->GetAssetObject("Assets/a.txt"), nullptr);
    EXPECT_THAT(provider->unloads, ElementsAre("Assets/a.txt"));
    EXPECT_EQ(manager->DelayUnloadCount(), 0u);
}

TEST_F(AssetManager, RetainedHandleStaysAndLeavesTheDelayList) {
    provider->Add("Assets/a.txt");
    AssetObject* handle = manager->LoadAsset("Assets/a.txt");
    Frames(1);
    // The handle is already on the delay list; the reference has to take it off again, or the next
    // 400 frames would unload it.
    handle->Retain();
    Frames(400);
    EXPECT_EQ(manager->GetAssetObject("Assets/a.txt"), handle);
    EXPECT_EQ(manager->DelayUnloadCount(), 0u);
    EXPECT_TRUE(provider->unloads.empty());
}

TEST_F(AssetManager, ReleaseAnswersByCount) {
    provider->Add("Assets/a.txt");
    AssetObject* handle = manager->LoadAsset("Assets/a.txt");
    handle->Retain();
    // Release returns whether the count is 0 after the call. The load's temporary reference and
    // the Retain make the 2.
    EXPECT_FALSE(handle->Release());  // 2 -> 1
    EXPECT_TRUE(handle->Release());   // 1 -> 0, unload scheduled
    EXPECT_EQ(manager->DelayUnloadCount(), 1u);
    EXPECT_TRUE(handle->Release());  // at 0: nothing changes
    EXPECT_EQ(handle->GetRefCount(), 0);
    // Releasing at 0 must not add a second entry for the same handle.
    EXPECT_EQ(manager->DelayUnloadCount(), 1u);
}

TEST_F(AssetManager, StaleReferenceToAReusedHandleDoesNothing) {
    provider->Add("Assets/a.txt");
    provider->Add("Assets/b.txt");
    AssetObject* first = manager->LoadAsset("Assets/a.txt");
    AssetObjectRef stale(first);
    // One frame drops the temporary reference, and the others cover the delay.
    Frames(303);  // unloaded; the handle is back in the pool
    EXPECT_FALSE(stale);
    // The pool is first in, first out: take handles until it hands the first one out again.
    AssetObject* second = nullptr;
    // The pool size is read once, before the loop, because each load takes a handle out. The first
    // handle is somewhere in the queue, so that many loads are enough to reach it. Every load
    // needs a new key, as a cached one would return its existing handle.
    for (int i = 0, n = AssetObject::PoolCount(); i < n && second != first; ++i) {
        provider->Add("Assets/b" + std::to_string(i));
        second = manager->LoadAsset("Assets/b" + std::to_string(i));
    }
    ASSERT_EQ(second, first);
    AssetObjectRef fresh(second);
    // Same address, but a later use of it: the old reference notices and leaves the count alone.
    // The 1 below is the new load's temporary reference.
    EXPECT_FALSE(stale.Release());
    stale.Retain();
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_EQ(fresh.Get(), second);
    EXPECT_NE(second->GetKey(), "Assets/a.txt");
}

TEST_F(AssetManager, SweepFollowsThe101stUnload) {
    for (int i = 0; i < 101; ++i) provider->Add("Assets/" + std::to_string(i));
    // No frame runs between the loads, so their delays start and end together.
    for (int i = 0; i < 101; ++i) manager->LoadAsset("Assets/" + std::to_string(i));
    for (int i = 0; i < 400 && manager->LoadedCount() > 0; ++i) Frames(1);
    // The count has to exceed the limit of 100, and the sweep that resets it comes one step later,
    // so 101 can still be seen here.
    EXPECT_EQ(manager->UnloadCount(), 101);  // all in one step
    Frames(1);
    EXPECT_EQ(manager->UnloadCount(), 0);
    manager->ForceUnloadUnusedAssets();
    provider->Add("Assets/x");
    manager->LoadAsset("Assets/x");
    Frames(1);  // the forced sweep
    for (int i = 0; i < 400 && manager->LoadedCount() > 0; ++i) Frames(1);
    // The forced sweep ran before x was unloaded, and one unload is far below the limit, so the
    // count stays at 1.
    EXPECT_EQ(manager->UnloadCount(), 1);
}

TEST_F(AssetManager, ProviderFailuresAreLoggedAndAnsweredNull) {
    // The provider claims this path but delivers no asset, unlike the missing path, which nobody
    // claims. The two cases log different messages.
    provider->AddBroken("Assets/broken.txt");
    LogCapture log;
    EXPECT_EQ(manager->LoadAsset("Assets/missing.txt"), nullptr);
    EXPECT_TRUE(log.Contains("LoadAsset path:Assets/missing.txt"));
    EXPECT_EQ(manager->LoadAsset("Assets/broken.txt"), nullptr);
    EXPECT_TRUE(log.Contains("LoadAsset asset==null path:Assets/broken.txt"));
    // Emptied so that the error count below covers the package path alone.
    log.Clear();
    EXPECT_EQ(manager->LoadAsset("/pkg/base.apk!assets/x"), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);  // the Android package path fails quietly
    EXPECT_EQ(manager->LoadAsset(""), nullptr);

    Listener listener;
    manager->LoadAssetAsync("Assets/missing.txt", listener.Callback());
    ASSERT_EQ(listener.answers.size(), 1u);  // no provider: answered inside the call
    EXPECT_EQ(listener.answers[0].handle, nullptr);
    EXPECT_TRUE(log.Contains("LoadAssetAsync path:Assets/missing.txt"));
    manager->LoadAssetAsync("Assets/broken.txt", listener.Callback());
    // A claimed path that yields nothing is answered in the step, not inside the call as the
    // unclaimed one was.
    Frames(1);
    ASSERT_EQ(listener.answers.size(), 2u);
    EXPECT_EQ(listener.answers[1].handle, nullptr);
    EXPECT_TRUE(log.Contains("LoadAssetAsync asset==null path:Assets/broken.txt"));

    manager->LoadAssetBundleAsync("nobundle", listener.Callback());
    Frames(2);
    // A failed preload is only logged: the listener still has its two earlier answers.
    EXPECT_EQ(listener.answers.size(), 2u);
    EXPECT_TRUE(log.Contains("LoadAssetBundleAsync path:nobundle,,,"));
}

TEST_F(AssetManager, BundlePreloadAnswersANullHandleInALaterStep) {
    provider->Add("ui/main");
    Listener listener;
    manager->LoadAssetBundleAsync("ui\\main", listener.Callback(), std::string("p"));
    EXPECT_TRUE(listener.answers.empty());
    Frames(1);
    ASSERT_EQ(listener.answers.size(), 1u);
    EXPECT_EQ(listener.answers[0].name, "ui/main");
    // For a preload a null handle means success, while for an asset load it means failure; callers
    // cannot treat the two alike.
    EXPECT_EQ(listener.answers[0].handle, nullptr);
    EXPECT_EQ(listener.answers[0].param, "p");
}

TEST_F(AssetManager, ThrowingCallbackLeavesTheStepAndTheRestComeNextStep) {
    provider->Add("Assets/a.txt");
    manager->LoadAsset("Assets/a.txt");
    std::vector<std::string> calls;
    auto thrower = AssetsLoadCallback([&](const std::string&, AssetObject*, const std::any&) {
        calls.push_back("throw");
        throw std::runtime_error("boom");
    });
    auto after = AssetsLoadCallback([&](const std::string&, AssetObject*, const std::any&) { calls.push_back("after"); });
    manager->LoadAssetAsync("Assets/a.txt", thrower);
    manager->LoadAssetAsync("Assets/a.txt", after);
    // The step is called directly, so the exception comes straight to the test. The throwing
    // delivery must leave the queue before it runs, or it would throw again in each later step.
    EXPECT_THROW(manager->Update(), std::runtime_error);
    EXPECT_THAT(calls, ElementsAre("throw"));
    manager->Update();
    EXPECT_THAT(calls, ElementsAre("throw", "after"));
    manager->Update();
    EXPECT_THAT(calls, ElementsAre("throw", "after"));
    // Three references had to come back: the temporary one and one per delivery, including the
    // delivery that threw.
    EXPECT_EQ(manager->GetAssetObject("Assets/a.txt")->GetRefCount(), 0);  // every reference came back
}

TEST_F(AssetManager, ThrowingWaiterLeavesTheOtherWaitersForTheNextStep) {
    provider->Add("Assets/a.txt");
    std::vector<std::string> calls;
    // Nothing is cached here, so both callbacks wait on one running load and are not queued
    // deliveries as in the test above.
    manager->LoadAssetAsync("Assets/a.txt", AssetsLoadCallback([&](const std::string&, AssetObject*, const std::any&) {
                                calls.push_back("throw");
                                throw std::runtime_error("boom");
                            }));
    manager->LoadAssetAsync("Assets/a.txt", AssetsLoadCallback([&](const std::string&, AssetObject* h, const std::any&) {
                                calls.push_back(h ? "handle" : "null");
                            }));
    // The load has completed but one waiter is still unanswered; it must keep its place and get
    // the handle, not null, in the next step.
    EXPECT_THROW(manager->Update(), std::runtime_error);
    manager->Update();
    EXPECT_THAT(calls, ElementsAre("throw", "handle"));
    manager->Update();
    EXPECT_EQ(manager->GetAssetObject("Assets/a.txt")->GetRefCount(), 0);
}

TEST_F(AssetManager, AppendedProviderIsAskedFirstAndReadinessNeedsAll) {
    auto front = std::make_shared<FakeProvider>();
    front->Add("Assets/a.txt", "front");
    provider->Add("Assets/a.txt", "last");
    // With false the provider goes to the start of the list, with true to the end, and the search
    // runs from the end. The order here is front, then the fixture's provider.
    manager->AddAssetProvider(front, false);
    // If this call moved front to the end, the text below would be "front".
    manager->AddAssetProvider(front, true);  // already listed: ignored
    // Asked before the others, but it claims nothing, so the search goes on to the next provider.
    manager->AddAssetProvider(std::make_shared<VIror::AssetProviderBase>(), true);  // claims nothing
    auto* text = manager->LoadAsset("Assets/a.txt")->assetAs<engine::TextAsset>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "last");
    // Finds the handle from the loaded engine object and not from its path.
    EXPECT_EQ(manager->GetAssetObject(static_cast<const engine::Object*>(text))->GetKey(), "Assets/a.txt");

    EXPECT_TRUE(manager->IsAllProviderReady());
    front->ready = false;
    // One provider that is not ready is enough to hold the manager back; removing it lifts that.
    EXPECT_FALSE(manager->IsAllProviderReady());
    manager->RemoveAssetProvider(front);
    EXPECT_TRUE(manager->IsAllProviderReady());
    manager->Initialize(true);
    EXPECT_THAT(provider->initialized, ElementsAre(true));
}

TEST_F(AssetManager, FoldersCompareWithEitherSeparator) {
    provider->Add("Assets/ui/pack/a.bytes");
    EXPECT_FALSE(manager->CheckAssetObjectFolder("Assets/ui/pack/b.bytes"));
    manager->LoadAsset("Assets\\ui\\pack\\a.bytes");
    // b.bytes was never loaded: the check compares folders, and loading a.bytes made this one
    // known. The parent folder stays unknown.
    EXPECT_TRUE(manager->CheckAssetObjectFolder("Assets/ui/pack/b.bytes"));
    EXPECT_TRUE(manager->CheckAssetObjectFolder("Assets\\ui\\pack\\b.bytes"));
    EXPECT_FALSE(manager->CheckAssetObjectFolder("Assets/ui/b.bytes"));
}

TEST_F(AssetManager, SearchRootsLastAddedFirstAndCached) {
    testing_support::TempDir dir;
    // The roots end in a slash because a full path is the root with the name appended.
    const std::string raw = dir.Str() + "/raw/", update = dir.Str() + "/update/";
    dir.Write("raw/a.txt", "raw");
    dir.Write("raw/b.txt", "raw");
    dir.Write("update/b.txt", "update");
    manager->AddSearchPath(raw);
    manager->AddSearchPath(update);
    EXPECT_THAT(manager->GetSearchPathList(), ElementsAre(raw, update));
    // b.txt exists under both roots and the one added last wins; a.txt exists only in raw, so the
    // search falls through to it.
    EXPECT_EQ(manager->GetFullPath("b.txt"), update + "b.txt");
    EXPECT_EQ(manager->GetFullPath("a.txt"), raw + "a.txt");
    provider->Add(raw + "c.bundle");  // a provider's claim counts as a hit too
    EXPECT_EQ(manager->GetFullPath("c.bundle"), raw + "c.bundle");
    // With no hit the streaming assets path is returned, although no such file was written; a
    // result does not prove that the file exists.
    EXPECT_EQ(manager->GetFullPath("none.txt"), VIror::AssetPath::StreamingAssetsPath() + "none.txt");
    // Paths starting with "Assets/" and absolute paths skip the search and come back unchanged.
    EXPECT_EQ(manager->GetFullPath("Assets/x.txt"), "Assets/x.txt");
    EXPECT_EQ(manager->GetFullPath("/abs/x.txt"), "/abs/x.txt");

    // A file added to a higher root later is not seen until the cache is cleared.
    dir.Write("update/a.txt", "update");
    EXPECT_EQ(manager->GetFullPath("a.txt"), raw + "a.txt");
    manager->ClearSearchCache();
    EXPECT_EQ(manager->GetFullPath("a.txt"), update + "a.txt");

    // Adding a root again moves it to the front of the search.
    manager->AddSearchPath(raw);
    // The end of this list is searched first, so adding raw again puts it last here.
    EXPECT_THAT(manager->GetSearchPathList(), ElementsAre(update, raw));
    // The earlier lookup of b.txt cached the update root; without clearing, that answer could hide
    // the new order.
    manager->ClearSearchCache();
    EXPECT_EQ(manager->GetFullPath("b.txt"), raw + "b.txt");
}

TEST_F(AssetManager, ClearUnloadsWaitingHandlesAndDropsWaiters) {
    provider->Add("Assets/a.txt");
    provider->Add("Assets/b.txt");
    AssetObject* a = manager->LoadAsset("Assets/a.txt");
    AssetObjectRef ref(a);
    // Drops the temporary reference, so the handle of a is waiting out its delay when Clear runs.
    Frames(1);
    Listener listener;
    manager->LoadAssetAsync("Assets/b.txt", listener.Callback());
    manager->Clear();
    EXPECT_FALSE(ref);
    // Clear does not wait for the delay: a is unloaded inside the call.
    EXPECT_THAT(provider->unloads, ElementsAre("Assets/a.txt"));
    // Gives the load of b a step to complete in; its waiter was dropped and must hear nothing.
    Frames(1);
    EXPECT_TRUE(listener.answers.empty());
}
