// ChunkDynObject with ChunkLoadMgr: filing by bounds, visibility notices, queued operations from
// inside callbacks, failing callbacks and releases.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ChunkFixture.h"
#include "XGame/Chunk/ChunkDynObject.h"
#include "engine/core/LogCapture.h"
#include "engine/render/LineRenderer.h"

using VIror::ChunkDynObject;

class ChunkDynObject_ : public chunk_test::ChunkTest {
protected:
    // A figure whose bounds run from (x0, y) to (x1, y) through a line renderer of width 0.
    ChunkDynObject* Figure(const std::string& name, float x0, float x1, float y) {
        engine::GameObject* go = engine::GameObject::Create(name);
        auto* line = go->AddComponent<engine::LineRenderer>();
        line->SetStartWidth(0);
        line->SetEndWidth(0);
        line->SetPositions({{x0, y, 0}, {x1, y, 0}});
        ChunkDynObject* obj = ChunkDynObject::CreateObject(go);
        obj->OnChunkVisible = [this, name](bool v) { log.push_back(name + (v ? "+" : "-")); };
        made.push_back(obj);
        return obj;
    }
    void TearDown() override {
        for (ChunkDynObject* obj : made) ChunkDynObject::ReleaseObject(obj);
        ChunkTest::TearDown();
    }
    std::vector<std::string> log;
    std::vector<ChunkDynObject*> made;
};

TEST_F(ChunkDynObject_, OneNoticeWhenTheFirstChunkEntersAndOneWhenTheLastLeaves) {
    VIror::ChunkLoadMgr* mgr = MakeManager();
    LookAt(35, 55);  // chunks x 2..4
    Frames(1);
    ChunkDynObject* a = Figure("a", 45, 52, 55);  // chunks 4 and 5 of row 5
    EXPECT_EQ(a->GetBounds().Min().x, 45);
    ASSERT_TRUE(mgr->AddDynObject(a));
    EXPECT_EQ(a->chunkIndexList, (std::vector<int>{54, 55}));
    EXPECT_EQ(log, (std::vector<std::string>{"a+"}));
    EXPECT_TRUE(a->GetVisible());

    LookAt(55, 55);  // chunks 4..6: both visible, no notice
    Frames(1);
    EXPECT_EQ(a->chunkRefCount, 2);
    LookAt(75, 55);  // chunks 6..8: chunk 4 and 5 left
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-"}));

    // Out of view at filing: silent until the first chunk enters.
    ChunkDynObject* b = Figure("b", 15, 15, 15);
    ASSERT_TRUE(mgr->AddDynObject(b));
    EXPECT_EQ(log.size(), 2u);
    b->GetGameObject()->GetTransform()->SetPosition({75, 55, 0});  // moved without a refresh
    b->GetGameObject()->GetComponent<engine::LineRenderer>()->SetPositions({{75, 55, 0}, {75, 55, 0}});
    Frames(1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(mgr->RefreshDynObject(b));
    EXPECT_EQ(log.back(), "b+");
    EXPECT_TRUE(mgr->RefreshDynObject(b));  // the same chunks: nothing
    EXPECT_EQ(log.size(), 3u);

    // Linked records: a second add and another manager refuse; release of a visible one tells it.
    EXPECT_FALSE(mgr->AddDynObject(b));
    VIror::ChunkLoadMgr* other = MakeManager();
    EXPECT_FALSE(other->AddDynObject(b));
    EXPECT_FALSE(other->RemoveDynObject(b));
    EXPECT_FALSE(other->RefreshDynObject(b));
    ChunkDynObject::ReleaseObject(b);
    made.erase(std::find(made.begin(), made.end(), b));
    EXPECT_EQ(log.back(), "b-");
    EXPECT_EQ(b->GetGameObject(), nullptr);

    EXPECT_FALSE(mgr->AddDynObject(nullptr));
    ChunkDynObject* empty = ChunkDynObject::CreateObject(nullptr);
    made.push_back(empty);
    EXPECT_FALSE(mgr->AddDynObject(empty));  // no scene object
}

TEST_F(ChunkDynObject_, WithoutRenderersTheTransformPositionDecides) {
    VIror::ChunkLoadMgr* mgr = MakeManager();
    engine::GameObject* go = engine::GameObject::Create("bare");
    go->GetTransform()->SetPosition({55, 55, 0});
    engine::GameObject* hidden = engine::GameObject::Create("hidden", go->GetTransform());
    hidden->AddComponent<engine::LineRenderer>()->SetPositions({{5, 5, 0}, {95, 95, 0}});
    hidden->SetActive(false);  // inactive renderers are left out
    ChunkDynObject* obj = ChunkDynObject::CreateObject(go);
    made.push_back(obj);
    ASSERT_TRUE(mgr->AddDynObject(obj));
    EXPECT_EQ(obj->chunkIndexList, (std::vector<int>{55}));
}

TEST_F(ChunkDynObject_, ExitsAndEntriesOfOneFrameComeInChunkOrder) {
    VIror::ChunkLoadMgr* mgr = MakeManager();
    LookAt(15, 5);  // chunks 0..2 of row 0
    Frames(1);
    mgr->AddDynObject(Figure("in2", 25, 25, 5));
    mgr->AddDynObject(Figure("in5", 55, 55, 5));
    log.clear();
    LookAt(45, 5);  // chunks 3..5
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"in2-", "in5+"}));
}

TEST_F(ChunkDynObject_, OperationsFromInsideACallbackWaitForTheNextFrameStep) {
    VIror::ChunkLoadMgr* mgr = MakeManager();
    LookAt(75, 75);
    Frames(1);
    ChunkDynObject* a = Figure("a", 55, 55, 55);
    ChunkDynObject* b = Figure("b", 54, 54, 54);
    mgr->AddDynObject(b);
    int calls = 0;
    a->OnChunkVisible = [&](bool v) {
        log.push_back(v ? "a+" : "a-");
        if (++calls > 1) return;
        // On its own record and on another: queued, not applied to the lists being walked.
        EXPECT_TRUE(mgr->RefreshDynObject(a));
        EXPECT_TRUE(mgr->RemoveDynObject(b));
        EXPECT_TRUE(mgr->RemoveDynObject(a));
        EXPECT_TRUE(mgr->AddDynObject(a));  // takes the removal off the queue; refused later: linked
    };
    mgr->AddDynObject(a);
    LookAt(55, 55);
    Frames(1);  // the entries call b's callback, then a's, which queues
    EXPECT_EQ(log, (std::vector<std::string>{"b+", "a+"}));
    EXPECT_EQ(b->chunkRefCount, 1);
    Frames(1);  // worked off: b removed (a false notice from b's own callback), a stays filed
    EXPECT_EQ(log, (std::vector<std::string>{"b+", "a+", "b-"}));
    EXPECT_TRUE(b->chunkIndexList.empty());
    EXPECT_EQ(a->chunkIndexList, (std::vector<int>{55}));
    EXPECT_TRUE(a->GetVisible());
    a->OnChunkVisible = nullptr;  // it names locals of this test
}

TEST_F(ChunkDynObject_, AThrowingCallbackIsContainedAndAReleaseInsideItsOwnCallbackUnfilesIt) {
    VIror::ChunkLoadMgr* mgr = MakeManager();
    LookAt(75, 75);
    Frames(1);
    engine::LogCapture capture;
    ChunkDynObject* thrower = Figure("t", 55, 55, 55);
    thrower->OnChunkVisible = [](bool) { throw std::runtime_error("figure broke"); };
    ChunkDynObject* leaver = Figure("l", 56, 56, 56);
    leaver->OnChunkVisible = [&](bool v) {
        log.push_back(v ? "l+" : "l-");
        ChunkDynObject::ReleaseObject(leaver);
        ChunkDynObject::ReleaseObject(leaver);  // twice: still one release
    };
    made.erase(made.begin() + 1);
    mgr->AddDynObject(thrower);
    mgr->AddDynObject(leaver);
    LookAt(55, 55);
    Frames(1);
    EXPECT_FALSE(thrower->actionLocked);
    EXPECT_TRUE(thrower->GetVisible());
    EXPECT_TRUE(capture.Contains("figure broke"));
    EXPECT_EQ(log, (std::vector<std::string>{"l+"}));
    const uint32_t generation = leaver->GetGeneration();
    Frames(1);  // unfiled and pooled at the next step, with no further notice
    EXPECT_EQ(leaver->GetGeneration(), generation + 1);
    EXPECT_EQ(leaver->GetGameObject(), nullptr);
    LookAt(-500, -500);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"l+"}));
}
