/*
 * Checks what the provider base answers when it owns no assets, and how results pushed on its
 * loaded queue reach their callbacks. Pushing runs nothing by itself: Update delivers what was
 * waiting when it began, in push order, and a callback pushed during delivery waits for the
 * following Update. A callback that throws ends that step, and the entries behind it stay queued
 * for the next one.
 */
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/assets/TextAsset.h"

using testing::ElementsAre;

namespace {
// Exposes the queue.
struct QueueProvider : VIror::AssetProviderBase {
    using VIror::AssetProviderBase::PushLoadedQueue;
};
}  // namespace

// The fixture has the same name as the class under test, so test bodies must write
// VIror::AssetProviderBase to reach the real one.
class AssetProviderBase : public testing_support::EngineTest {};

TEST_F(AssetProviderBase, BaseClaimsNothingAndIsReady) {
    VIror::AssetProviderBase base;
    EXPECT_FALSE(base.FileExists("Assets/a.txt"));
    EXPECT_TRUE(base.IsReady());
    EXPECT_EQ(base.LoadAsset("Assets/a.txt", engine::AssetType::Any), nullptr);
    bool called = false;
    base.LoadAssetAsync("Assets/a.txt", [&](const std::string&, engine::Object*) { called = true; }, engine::AssetType::Any);
    base.Update();
    // The base queues nothing for an async load, so the caller is not even told of a null result.
    EXPECT_FALSE(called);
}

TEST_F(AssetProviderBase, DeliversInOrderAndWhatIsQueuedDuringDeliveryWaits) {
    QueueProvider provider;
    engine::TextAsset asset("Assets/a.txt", "a");
    std::vector<std::string> calls;
    provider.PushLoadedQueue("one", &asset, [&](const std::string& path, engine::Object* obj) {
        calls.push_back(path + (obj == &asset ? ":asset" : ":null"));
        provider.PushLoadedQueue("inner", nullptr, [&](const std::string& p, engine::Object*) { calls.push_back(p); });
    });
    provider.PushLoadedQueue("dropped", nullptr, nullptr);  // no callback: dropped silently
    provider.PushLoadedQueue("two", nullptr, [&](const std::string& path, engine::Object* obj) {
        calls.push_back(path + (obj ? ":asset" : ":null"));
    });
    EXPECT_TRUE(calls.empty());
    provider.Update();
    EXPECT_THAT(calls, ElementsAre("one:asset", "two:null"));
    // The remaining entry is "inner"; the entry without a callback is not counted.
    EXPECT_EQ(provider.PendingCount(), 1u);
    provider.Update();
    EXPECT_THAT(calls, ElementsAre("one:asset", "two:null", "inner"));
    EXPECT_EQ(provider.PendingCount(), 0u);
}

TEST_F(AssetProviderBase, ThrowingCallbackLeavesTheRestForTheNextStepOnce) {
    QueueProvider provider;
    std::vector<std::string> calls;
    provider.PushLoadedQueue("boom", nullptr, [&](const std::string& p, engine::Object*) {
        calls.push_back(p);
        throw std::runtime_error("boom");
    });
    provider.PushLoadedQueue("after", nullptr, [&](const std::string& p, engine::Object*) { calls.push_back(p); });
    EXPECT_THROW(provider.Update(), std::runtime_error);
    // Pushed after the failed step, so it must come behind "after", which is still waiting.
    provider.PushLoadedQueue("later", nullptr, [&](const std::string& p, engine::Object*) { calls.push_back(p); });
    provider.Update();
    // A second step shows that nothing is delivered twice, "boom" included.
    provider.Update();
    EXPECT_THAT(calls, ElementsAre("boom", "after", "later"));
}
