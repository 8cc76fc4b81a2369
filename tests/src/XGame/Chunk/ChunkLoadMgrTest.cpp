// ChunkLoadMgr: the visible chunk range, streaming decorations in and out, the unload delay, the
// instantiation budget and exact template claims.
#include <gtest/gtest.h>

#include "ChunkFixture.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "XGame/Chunk/ChunkLoadParser.h"
#include "common/AllocationCounter.h"
#include "engine/base/Object.h"

using chunk_test::Deco;
using chunk_test::kRock;
using chunk_test::kTree;

class ChunkLoadMgr : public chunk_test::ChunkTest {};

TEST_F(ChunkLoadMgr, VisibleRangeTakesNeighboursByMargin) {
    struct Case {
        int width, height;
        float x, y;
        engine::RectInt range;  // min x, min y, max x - min x, max y - min y
    };
    const Case cases[] = {
        {100, 100, 55, 55, {4, 4, 2, 2}},    // edges on chunk borders: the left and lower neighbours come in
        {100, 100, 59, 59, {5, 5, 1, 1}},    // edges at 0.4 of a chunk: nothing more
        {100, 100, 52.5f, 52.5f, {4, 4, 2, 2}},  // right and upper edges at 0.75 take the next chunk
        {100, 100, 0, 0, {0, 0, 0, 0}},      // clamped to the grid
        {100, 100, 98, 98, {8, 8, 1, 1}},
        {100, 200, 59, 59, {5, 4, 1, 3}},    // taller than wide: the half-height grows
        {200, 100, 59, 59, {4, 5, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        engine::Screen::SetResolution(c.width, c.height);
        LookAt(c.x, c.y);
        VIror::ChunkLoadMgr* mgr = MakeManager();
        Frames(1);
        EXPECT_EQ(mgr->GetViewChunkRect(), c.range);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool in = x >= c.range.x && x <= c.range.x + c.range.width && y >= c.range.y &&
                                y <= c.range.y + c.range.height;
                EXPECT_EQ(mgr->IsChunkVisible(mgr->GetChunkIndex(x, y)), in) << x << "," << y;
            }
        engine::Object::DestroyImmediate(mgr->GetGameObject());
    }
}

TEST_F(ChunkLoadMgr, GridEdgesAndKeys) {
    VIror::ChunkLoadMgr* mgr = MakeManager({0, 3}, {90, 30});
    EXPECT_EQ(mgr->_chunkCount, engine::Vector2Int(1, 3));
    EXPECT_EQ(mgr->GetChunkSize(), engine::Vector2(90, 10));
    int x, y;
    mgr->GetChunkXY({89.9f, 20, 7}, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 2);
    std::vector<int> keys{1};
    mgr->GetChunkRangeIndex(engine::Bounds({45, 15, 0}, {10, 20, 0}), keys);  // rows 0..2, key 1 already there
    EXPECT_EQ(keys, (std::vector<int>{1, 0, 2}));
    EXPECT_FALSE(mgr->IsChunkVisible(-1));
    EXPECT_FALSE(mgr->IsChunkVisible(3));
}

TEST_F(ChunkLoadMgr, DecorationsStreamInAndOutAndUnloadAfterTheDelayOfGameTime) {
    info->prefabInsList->assign({Deco(55, 55), Deco(15, 15), Deco(54, 54, 1, -1, false)});
    VIror::ChunkLoadMgr* mgr = MakeManager();
    Frames(2);
    ASSERT_EQ(mgr->InstanceCount(), 2);
    EXPECT_EQ(ActiveCount(mgr), 1);  // the rock is kept inactive
    EXPECT_EQ(Requests(kTree), 1);
    EXPECT_EQ(Requests(kRock), 1);
    EXPECT_EQ(mgr->AssetRefCount(0), 1);
    EXPECT_EQ(HandleCount(kTree), 1);
    engine::Ref<engine::GameObject> first(mgr->GetTransform()->GetChildren()[0]->GetGameObject());

    LookAt(15, 15);
    Frames(1);
    EXPECT_EQ(mgr->InstanceCount(), 3);  // the tree's handle is held: at once, no new request
    EXPECT_EQ(Requests(kTree), 1);
    EXPECT_EQ(mgr->AssetRefCount(0), 2);
    EXPECT_FALSE(first->IsActiveSelf());

    LookAt(55, 55);
    Frames(1);
    EXPECT_TRUE(first->IsActiveSelf());  // back within the delay: the same instance
    EXPECT_EQ(mgr->InstanceCount(), 3);

    engine::Time::SetTimeScale(0);  // game time stands still: nothing unloads
    Frames(100);
    EXPECT_EQ(mgr->InstanceCount(), 3);
    engine::Time::SetTimeScale(60);  // one second per frame
    Frames(29);
    EXPECT_EQ(mgr->InstanceCount(), 3);
    Frames(3);  // more than 30 s out of view
    EXPECT_EQ(mgr->InstanceCount(), 2);
    EXPECT_EQ(mgr->AssetRefCount(0), 1);

    LookAt(-500, -500);
    Frames(33);
    EXPECT_EQ(mgr->InstanceCount(), 0);
    EXPECT_FALSE(mgr->AssetSlotUsed(0));
    EXPECT_FALSE(mgr->AssetSlotUsed(1));
    EXPECT_EQ(HandleCount(kTree), 0);
    EXPECT_FALSE(first);

    LookAt(55, 55);
    Frames(2);
    EXPECT_EQ(mgr->InstanceCount(), 2);
    EXPECT_EQ(HandleCount(kTree), 1);
}

TEST_F(ChunkLoadMgr, ComponentDataIsAppliedToEachInstance) {
    engine::GameObject* model = engine::GameObject::Create("model");
    auto* so = model->AddComponent<VIror::SceneObjectComp>();
    so->SetConfigId(42);
    so->SetCellSize({2, 2, 1});
    info->prefabInsDatas->assign({VIror::ChunkLoadParser::Pack(model)});
    info->prefabInsList->assign({Deco(55, 55, 0, 0), Deco(56, 56, 0, -1)});
    VIror::ChunkLoadMgr* mgr = MakeManager();
    Frames(2);
    ASSERT_EQ(mgr->InstanceCount(), 2);
    std::vector<int> ids;
    for (engine::Transform* t : mgr->GetTransform()->GetChildren())
        ids.push_back(t->GetGameObject()->GetComponent<VIror::SceneObjectComp>()->GetConfigId());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{0, 42}));
}

TEST_F(ChunkLoadMgr, InstantiationKeepsToItsRealTimeBudget) {
    for (int i = 0; i < 10; ++i) info->prefabInsList->push_back(Deco(55, 55));
    float now = 0;
    VIror::ChunkLoadMgr::SetRealtimeClock([&now] { return now += 0.002f; });  // each reading: 2 ms later
    provider->hold = true;
    VIror::ChunkLoadMgr* mgr = MakeManager();
    Frames(1);
    provider->Answer();
    std::vector<int> perFrame;
    for (int f = 0; f < 5; ++f) {
        const int before = mgr->InstanceCount();
        Frames(1);
        perFrame.push_back(mgr->InstanceCount() - before);
    }
    // The first pass: two readings within 5 ms; then three per frame (the first after a pause
    // goes without a reading).
    EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 3, 2, 0}));
    EXPECT_EQ(mgr->AssetRefCount(0), 10);
}

TEST_F(ChunkLoadMgr, ClaimsStayExactThroughWaitingQueuedAndBadRecords) {
    // One record waits for its asset, one is queued behind a starved budget; both leave and come
    // back; bad indices make nothing.
    info->prefabInsList->assign({Deco(55, 55), Deco(55, 56), Deco(55, 57), Deco(56, 55, 5), Deco(56, 56, -1),
                                 Deco(56, 57, 0, 7)});
    float now = 0;
    VIror::ChunkLoadMgr::SetRealtimeClock([&now] { return now += 1.0f; });  // one record per frame
    provider->hold = true;
    VIror::ChunkLoadMgr* mgr = MakeManager();
    Frames(1);
    EXPECT_EQ(mgr->WaitingCount(), 3);
    LookAt(-500, -500);  // leaves while waiting
    Frames(1);
    LookAt(55, 55);  // and comes back before the answer
    Frames(1);
    EXPECT_EQ(mgr->WaitingCount(), 3);
    EXPECT_EQ(Requests(kTree), 1);
    provider->Answer();
    Frames(1);  // the answer: all three queued, the first pass pauses at once
    EXPECT_EQ(mgr->QueuedCount() + mgr->InstanceCount(), 3);
    LookAt(-500, -500);
    Frames(1);
    LookAt(55, 55);
    Frames(5);
    EXPECT_EQ(mgr->InstanceCount(), 3);
    EXPECT_EQ(mgr->QueuedCount(), 0);
    EXPECT_EQ(mgr->AssetRefCount(0), 3);
    EXPECT_EQ(ActiveCount(mgr), 3);

    // Out of view while queued for longer than the delay: given back exactly.
    engine::Time::SetTimeScale(60);
    LookAt(-500, -500);
    Frames(33);
    EXPECT_EQ(mgr->InstanceCount(), 0);
    EXPECT_FALSE(mgr->AssetSlotUsed(0));
    EXPECT_EQ(HandleCount(kTree), 0);
}

TEST_F(ChunkLoadMgr, ARecordOutOfViewLongerThanTheDelayWhileWaitingClaimsNothing) {
    info->prefabInsList->assign({Deco(55, 55)});
    provider->hold = true;
    engine::Time::SetTimeScale(60);
    VIror::ChunkLoadMgr* mgr = MakeManager();
    Frames(1);
    LookAt(-500, -500);
    Frames(33);
    EXPECT_EQ(mgr->WaitingCount(), 0);
    EXPECT_FALSE(mgr->AssetSlotUsed(0));  // the request was cancelled
    provider->Answer();
    Frames(2);
    EXPECT_EQ(mgr->InstanceCount(), 0);
    EXPECT_EQ(HandleCount(kTree), 0);
}

TEST_F(ChunkLoadMgr, ReplacedRecordsKeepTheBucketsAndNameTheTemplates) {
    info->prefabInsList->assign({Deco(55, 55)});
    VIror::ChunkLoadMgr* mgr = MakeManager();
    auto replaced = std::make_shared<VIror::ScenePrefabInfo>();
    replaced->assetPaths->assign({kRock});
    mgr->SetScenePrefabInfo(replaced);  // no decorations of its own: the buckets stay
    Frames(2);
    ASSERT_EQ(mgr->InstanceCount(), 1);
    EXPECT_EQ(mgr->GetTransform()->GetChildren()[0]->GetGameObject()->GetName(), "Rock(Clone)");
    EXPECT_EQ(Requests(kTree), 0);
}

TEST_F(ChunkLoadMgr, DestroyedWithLoadsPendingHoldsNothing) {
    info->prefabInsList->assign({Deco(55, 55), Deco(56, 56, 1)});
    provider->hold = true;
    VIror::ChunkLoadMgr* mgr = MakeManager();
    Frames(1);
    engine::Object::DestroyImmediate(mgr->GetGameObject());
    provider->Answer();
    Frames(2);
    EXPECT_EQ(HandleCount(kTree), 0);
    EXPECT_EQ(HandleCount(kRock), 0);
}

TEST_F(ChunkLoadMgr, WithoutAUsableRectangleNothingStreams) {
    struct Case {
        const char* name;
        engine::Vector2Int count;
        engine::Vector2 size;
        bool collider;
    };
    const Case cases[] = {
        {"no collider", {10, 10}, {100, 100}, false},
        {"zero width", {10, 10}, {0, 100}, true},
        {"zero height", {10, 10}, {100, 0}, true},
    };
    info->prefabInsList->assign({Deco(55, 55)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VIror::ChunkLoadMgr* mgr = MakeManager(c.count, c.size, c.collider);
        Frames(2);
        EXPECT_FALSE(mgr->HasGrid());
        EXPECT_EQ(mgr->InstanceCount(), 0);
        std::vector<int> keys;
        mgr->GetChunkRangeIndex(engine::Bounds({55, 55, 0}, {1, 1, 0}), keys);
        EXPECT_TRUE(keys.empty());
        engine::Object::DestroyImmediate(mgr->GetGameObject());
    }
    // Negative counts become 1.
    VIror::ChunkLoadMgr* mgr = MakeManager({-4, -1});
    EXPECT_EQ(mgr->_chunkCount, engine::Vector2Int(1, 1));
    Frames(2);
    EXPECT_EQ(mgr->InstanceCount(), 1);
}

TEST_F(ChunkLoadMgr, SteadyPanningFramesAllocateNothing) {
    // A template without behaviours: what the manager does, not what the decorations' own
    // activation callbacks do.
    provider->Add("Assets/Deco/Stone.prefab",
                  std::make_unique<engine::Template>(
                      "Assets/Deco/Stone.prefab",
                      engine::SceneDocument::Parse(R"({"objects": [{"name": "Stone"}]})", "Assets/Deco/Stone.prefab")));
    info->assetPaths->assign({"Assets/Deco/Stone.prefab"});
    for (int i = 0; i < 400; ++i) info->prefabInsList->push_back(Deco(2.5f + static_cast<float>(i % 40) * 2.5f, 40 + static_cast<float>(i / 40) * 2.5f));
    VIror::ChunkLoadMgr::PrefabDestoryTime = 1e9f;
    VIror::ChunkLoadMgr* mgr = MakeManager();
    auto pan = [&](int frames, bool step) {
        long allocations = 0;
        for (int f = 0; f < frames; ++f) {
            LookAt(5 + static_cast<float>(f % 90), 55);
            const long before = testing_support::AllocationsOnThisThread();
            if (step) Frames(1); else mgr->Update();
            allocations += testing_support::AllocationsOnThisThread() - before;
        }
        return allocations;
    };
    pan(200, true);  // every decoration of the band made, the lists at their size
    ASSERT_EQ(mgr->InstanceCount(), 400);
    EXPECT_EQ(pan(180, false), 0);
}
