/*
 * Walks actors across a 12 by 8 cell tilemap and checks their positions, speeds, headings and
 * events. The fixture builds the scene from an in-memory block and gives the path seeker a weight
 * function that looks cells up in two lists, so a test shapes the map by filling them before it
 * calls MoveTo. Actors made by the helper share that scene and seeker and write their move events
 * as text into a list of their own. A test then issues a move, steps frames and compares the list
 * and the grid-local position with what it expects.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/seeker/UserWeightASeekerWarpper.h"
#include "XGame/Actor/ActorMoveComp.h"
#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/core/Debug.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SortingLayer.h"

using engine::Vector3;
using engine::Vector3Int;
using testing_support::ExpectNear;
using VIror::ActorMoveComp;

namespace {

// Counts the heading notices its object receives.
class DirListener : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "DirListener"; }
    // Other messages return false, so the count covers heading changes alone.
    bool ReceiveMessage(std::string_view method, const std::any&) override {
        if (method != "OnMsg_MoveDirChange") return false;
        ++notices;
        return true;
    }
    int notices = 0;
};

// Builds block bytes: a 16-byte header of four int32 values (0, 0, sizeX, sizeY) in the machine's
// byte order, then one byte of value 1 per cell. OpenBlock(12, 8) gives 16 + 96 = 112 bytes.
std::string OpenBlock(int sizeX, int sizeY) {
    std::string out(16 + static_cast<size_t>(sizeX * sizeY), '\1');
    const int32_t head[4] = {0, 0, sizeX, sizeY};
    std::memcpy(out.data(), head, sizeof head);
    return out;
}

// The seeker's weight function and the log listener both capture the fixture, so TearDown lets go
// of them before the base class takes the scene down.
class ActorMove : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    std::string data = OpenBlock(12, 8);
    std::shared_ptr<VIror::UserWeightASeekerWarpper> seeker;
    // Cells of weight -5 and cells blocked outright (-1); all others cost 0.
    std::vector<Vector3Int> minusFive, walls;
    std::vector<std::string> errors;
    int listener = 0;

    void SetUp() override {
        SceneTest::SetUp();
        // The scheduler is a singleton; dropping it here and again in TearDown keeps what one test
        // scheduled from reaching the next.
        VIror::Scheduler::DestoryInstance();
        VIror::XDebug::SetEnableLog(true);
        listener = engine::Debug::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error) errors.push_back(m);
        });
        scene = MakeScene("Town", true, &data);
        seeker = std::make_shared<VIror::UserWeightASeekerWarpper>(scene);
        // The lists are read when a cell is weighed, so cells added after SetUp still count.
        // minusFive is looked at first: a cell in both lists weighs -5.
        seeker->SetUserWeightFunc([this](int index, int) {
            const Vector3Int c = scene->GetSceneBlock()->GetPositionFromIndex(index);
            for (auto& m : minusFive)
                if (m == c) return -5;
            for (auto& w : walls)
                if (w == c) return -1;
            return 0;
        });
    }
    void TearDown() override {
        engine::Debug::RemoveListener(listener);
        seeker.reset();
        SceneTest::TearDown();
        VIror::Scheduler::DestoryInstance();
    }
    // Cell centre in the grid's local space, which is also the space of the actors' local
    // positions because MakeActor parents them to the grid.
    Vector3 C(int x, int y) const { return scene->CellToLocalCenter({x, y, 0}); }

    struct Actor {
        ActorMoveComp* move;
        std::vector<std::string> events;
    };
    // Held by pointer so that an Actor keeps its address when the vector grows; the event
    // callbacks and the references from MakeActor depend on that.
    std::vector<std::unique_ptr<Actor>> actors;
    Actor& MakeActor(Vector3 at, const char* name = "actor") {
        auto* go = engine::GameObject::Create(name, scene->GetGrid()->GetTransform());
        go->GetTransform()->SetLocalPosition(at);
        auto a = std::make_unique<Actor>();
        a->move = go->AddComponent<ActorMoveComp>();
        a->move->SetCurrentScene(scene);
        a->move->SetSeekerWarpper(seeker);
        Actor* raw = a.get();
        for (const char* e : {ActorMoveComp::MoveBegin, ActorMoveComp::MoveStop, ActorMoveComp::MoveReach,
                              ActorMoveComp::MoveBlocked, ActorMoveComp::MoveOnRoadChange}) {
            // The pointer form of any_cast yields null on a type mismatch, so a line is the event
            // type plus an int or string payload if there is one: "MoveBlocked -5", "MoveBegin
            // xxx", or just "MoveStop".
            a->move->GetEventManager()->AddEventListener(e, VIror::EventCallback1([raw](VIror::EventContext* c) {
                std::string line = c->type;
                if (const int* w = std::any_cast<int>(&c->data)) line += " " + std::to_string(*w);
                if (const std::string* s = std::any_cast<std::string>(&c->data)) line += " " + *s;
                raw->events.push_back(line);
            }));
        }
        actors.push_back(std::move(a));
        return *raw;
    }
    Vector3 Pos(const Actor& a) const { return a.move->GetTransform()->GetLocalPosition(); }
    // Steps frames until the actor stops (at most n).
    void WalkOut(const Actor& a, int n = 2000) {
        // The cap ends the loop for an actor that stays in motion without arriving, such as one
        // with speed 0.
        for (int i = 0; i < n && a.move->IsMoving(); ++i) Frames(1);
    }
};

TEST_F(ActorMove, AMoveToWhereTheActorStandsOrWithoutASceneOrSeeker) {
    Actor& a = MakeActor(C(1, 1));
    // A move to the spot the actor stands on succeeds without doing anything: true, yet no path,
    // event or movement.
    EXPECT_TRUE(a.move->MoveTo(C(1, 1), false));
    EXPECT_TRUE(a.events.empty());
    EXPECT_FALSE(a.move->GetPathSegList().IsValid());
    EXPECT_FALSE(a.move->IsMoving());
    // Seeker and scene are taken away one at a time, so a false result has one possible cause.
    a.move->SetSeekerWarpper(nullptr);
    EXPECT_FALSE(a.move->MoveTo(C(3, 1), false));
    a.move->SetSeekerWarpper(seeker);
    a.move->SetCurrentScene(nullptr);
    EXPECT_FALSE(a.move->MoveTo(C(3, 1), false));
    EXPECT_FALSE(a.move->MoveToByCell({3, 1, 0}, false));
}

TEST_F(ActorMove, AStraightWalkReachesItsEndAndStops) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore);
        Actor& a = MakeActor(C(1, 1));
        // In one cell, or across cells with blocking ignored: the two points, straight.
        const Vector3 target = ignore ? C(6, 4) : C(1, 1) + Vector3{0.05f, 0.02f, 0};
        ASSERT_TRUE(a.move->MoveTo(target, ignore));
        ASSERT_EQ(a.move->GetPathSegList().GetPathList()->size(), 2u);
        // MoveBegin is raised inside MoveTo, before a frame has run.
        EXPECT_THAT(a.events, ::testing::ElementsAre("MoveBegin xxx"));
        WalkOut(a);
        ExpectNear(Pos(a), target);
        EXPECT_THAT(a.events, ::testing::ElementsAre("MoveBegin xxx", "MoveReach", "MoveStop"));
        EXPECT_EQ(a.move->reachedEndOfPath, 1);
    }
}

// The move to column 8 is accepted although its way crosses the -5 cell; the path simply ends at
// (3, 1), one cell short of it.
TEST_F(ActorMove, APathThroughABlockedCellEndsBeforeItAndReportsTheWeight) {
    // Row 1 is the only way: walls above and below, cell (4, 1) weighs -5.
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 8; ++y)
            if (y != 1) walls.push_back({x, y, 0});
    minusFive.push_back({4, 1, 0});
    Actor& a = MakeActor(C(1, 1));
    ASSERT_TRUE(a.move->MoveTo(C(8, 1), false));
    // MoveTo sets the result before the walk starts: 1 for a path that gets to its target, here
    // the negative weight that cut it short. The same number is the payload of MoveBlocked, which
    // takes the place of MoveReach.
    EXPECT_EQ(a.move->reachedEndOfPath, -5);
    ExpectNear(a.move->GetPathSegList().GetEndPoint(), C(3, 1));
    WalkOut(a);
    ExpectNear(Pos(a), C(3, 1));
    EXPECT_THAT(a.events, ::testing::ElementsAre("MoveBegin xxx", "MoveBlocked -5", "MoveStop"));
}

TEST_F(ActorMove, AnUnreachableTargetLeavesTheCurrentWalkAlone) {
    Actor& a = MakeActor(C(1, 1));
    ASSERT_TRUE(a.move->MoveTo(C(5, 1), false));
    Frames(3);
    // GetPathList is used like a pointer, so the later comparison asks for the same list object
    // and not just for equal points.
    const auto path = a.move->GetPathSegList().GetPathList();
    EXPECT_FALSE(a.move->MoveTo(C(40, 40), false));  // outside the block: no search finds it
    EXPECT_EQ(a.move->reachedEndOfPath, 1);
    EXPECT_EQ(a.move->GetPathSegList().GetPathList(), path);
    EXPECT_TRUE(a.move->IsMoving());
    WalkOut(a);
    ExpectNear(Pos(a), C(5, 1));
    EXPECT_THAT(a.events, ::testing::ElementsAre("MoveBegin xxx", "MoveStop"));
}

// Moving again from inside MoveReach does not chain walks. The inner MoveTo returns true, but the
// step that raised the event goes on to stop the actor, so there is one MoveBegin and the actor
// rests at (2, 1), not (3, 3).
TEST_F(ActorMove, AMoveToFromAReachListenerIsStoppedInTheSameStep) {
    Actor& a = MakeActor(C(1, 1));
    bool again = true;
    a.move->GetEventManager()->AddEventListener(ActorMoveComp::MoveReach, VIror::EventCallback1([&](VIror::EventContext*) {
        if (again) {
            EXPECT_TRUE(a.move->MoveTo(C(3, 3), false));
        }
        again = false;
    }));
    ASSERT_TRUE(a.move->MoveTo(C(2, 1), false));
    WalkOut(a);
    EXPECT_FALSE(a.move->IsMoving());
    EXPECT_THAT(a.events, ::testing::ElementsAre("MoveBegin xxx", "MoveReach", "MoveStop"));
    ExpectNear(Pos(a), C(2, 1));
}

TEST_F(ActorMove, SpeedIsBaseTimesRoadFactor) {
    Actor& a = MakeActor(C(0, 0));
    a.move->SetSpeed(2);
    // The two multiply: 2 * 1.5 = 3 units per second, so 30 frames of 1/60 s cover 1.5 units of
    // path.
    a.move->SetOnRoadSpeed(1.5f);
    ASSERT_TRUE(a.move->MoveTo(C(10, 0), false));
    Frames(30);  // half a second at 3 units per second
    EXPECT_NEAR(a.move->GetPathSegList().GetDistance(), 1.5f, 1e-3f);
}

TEST_F(ActorMove, TheSlowDownFallsLinearlyToItsThresholdAndStays) {
    Actor& a = MakeActor(C(0, 0));
    a.move->SetSpeed(1);
    // The speed factor falls from 1 to 0.5 over 2 seconds, as 1 - 0.5 * t / 2: 0.75 at 1 s, 0.5 at
    // 2 s and after.
    a.move->SetMoveSpeedReduction(0.5f, 2);
    ASSERT_TRUE(a.move->MoveTo(C(11, 0), false));
    std::vector<float> perFrame;
    float last = 0;
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        const float d = a.move->GetPathSegList().GetDistance();
        // One frame's distance times 60 is that frame's speed per second. Index 59 is the 60th
        // frame, the end of the first second.
        perFrame.push_back((d - last) * 60.0f);
        last = d;
    }
    EXPECT_NEAR(perFrame[59], 0.75f, 0.01f);   // 1 s in: a quarter off
    EXPECT_NEAR(perFrame[119], 0.5f, 0.01f);   // 2 s: half
    EXPECT_NEAR(perFrame[179], 0.5f, 1e-4f);   // and it stays half
    EXPECT_FLOAT_EQ(a.move->GetSpeedReductionInfo().during, 2.0f);
}

// Headings are degrees counterclockwise from +x, counted upwards from 0, so straight down reads
// 270 and not -90.
TEST_F(ActorMove, HeadingFollowsTheTangentAndNoticesGoOutOncePerChange) {
    struct Case {
        Vector3 delta;
        float heading;
    };
    for (Case c : {Case{{1, 0, 0}, 0}, Case{{0, 1, 0}, 90}, Case{{-1, 0, 0}, 180}, Case{{0, -1, 0}, 270}}) {
        Actor& a = MakeActor(C(5, 4));
        auto* dir = a.move->GetGameObject()->AddComponent<DirListener>();
        a.move->MoveTo(Pos(a) + c.delta * 0.5f, true);
        Frames(3);
        EXPECT_FLOAT_EQ(a.move->GetAngle(), c.heading);
        // A new actor already faces 0, so walking right sends no notice; the other headings send
        // one, not one per frame.
        EXPECT_EQ(dir->notices, c.heading == 0 ? 0 : 1);
    }
}

// The follower at index i stays i + 1 units behind the leader, measured along the track the leader
// walked, even round a corner.
TEST_F(ActorMove, FollowersKeepTheirSpacingAlongTheOldAndNewTrack) {
    Actor& lead = MakeActor(C(0, 0), "lead");
    std::vector<Actor*> f;
    for (int i = 0; i < 3; ++i) {
        f.push_back(&MakeActor(C(0, 0), "follower"));
        lead.move->AddFollower(f.back()->move);
        EXPECT_EQ(f.back()->move->GetFollowerIndex(), i);
    }
    lead.move->SetSpeed(3);
    // The leader turns off its first track 3 units along it, before reaching its end.
    const Vector3 start = C(0, 0);
    ASSERT_TRUE(lead.move->MoveTo(start + Vector3{6, 0, 0}, true));
    for (int i = 0; i < 400 && lead.move->GetPathSegList().GetDistance() < 3.0f; ++i) Frames(1);
    // A frame at speed 3 covers 0.05 units, so the leader overshoots 3 a little; the checks use
    // the real distance.
    const float left = lead.move->GetPathSegList().GetDistance();
    const Vector3 turn = Pos(lead);
    ASSERT_TRUE(lead.move->MoveTo(turn + Vector3{0, 4, 0}, true));
    // The new move leaves the old track with the followers as their previous path, along with the
    // distance at which the leader left it.
    EXPECT_FLOAT_EQ(f[2]->move->GetPrePathSegList().GetDistance(), left);
    // Walk until the leader is 2.5 along the new track.
    for (int i = 0; i < 400 && lead.move->GetPathSegList().GetDistance() < 2.5f; ++i) Frames(1);
    const float d = lead.move->GetPathSegList().GetDistance();
    ASSERT_NEAR(d, 2.5f, 0.06f);
    // With d near 2.5 the first two followers stand about 1.5 and 0.5 along the new track. The
    // third is still 0.5 short of the corner, at left + d - 3 on the old one.
    ExpectNear(Pos(*f[0]), turn + Vector3{0, d - 1, 0}, 1e-4f);
    ExpectNear(Pos(*f[1]), turn + Vector3{0, d - 2, 0}, 1e-4f);
    ExpectNear(Pos(*f[2]), start + Vector3{left + d - 3, 0, 0}, 1e-4f);  // on the old track, before the turn
    // A follower begins once, without the payload of a move of its own, and the leader's second
    // MoveTo adds no event. It stops when the leader is stopped.
    for (Actor* a : f) EXPECT_THAT(a->events, ::testing::ElementsAre("MoveBegin"));
    lead.move->Stop();
    for (Actor* a : f) EXPECT_THAT(a->events, ::testing::ElementsAre("MoveBegin", "MoveStop"));
}

TEST_F(ActorMove, FollowerChainsRefuseSelfAndCyclesAndDropTheDestroyed) {
    Actor& a = MakeActor(C(0, 0), "a");
    Actor& b = MakeActor(C(0, 0), "b");
    Actor& c = MakeActor(C(0, 0), "c");
    Actor& d = MakeActor(C(0, 0), "d");
    a.move->AddFollower(b.move);
    b.move->AddFollower(c.move);
    // Cleared so that the count of 2 below is made up of the self and the circle refusals.
    errors.clear();
    a.move->AddFollower(a.move);
    c.move->AddFollower(a.move);  // a -> b -> c -> a would close a circle
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(c.move->GetFollowerCount(), 0);
    a.move->AddFollower(b.move);  // already there
    a.move->AddFollower(d.move);
    EXPECT_EQ(a.move->GetFollowerCount(), 2);
    EXPECT_EQ(d.move->GetFollowerIndex(), 1);

    // DestroyImmediate acts at once, so no frame is needed and b.move must not be used afterwards.
    // The list closes up: d moves from index 1 to 0, while c, which followed b, gets -1, the index
    // of an actor without a leader.
    engine::Object::DestroyImmediate(b.move->GetGameObject());  // a destroyed follower drops out
    EXPECT_EQ(a.move->GetFollowerCount(), 1);
    EXPECT_EQ(d.move->GetFollowerIndex(), 0);
    EXPECT_EQ(c.move->GetFollowerIndex(), -1);  // its leader is gone: it walks on its own
    ASSERT_TRUE(c.move->MoveTo(C(2, 0), false));
    WalkOut(c);
    EXPECT_THAT(c.events, ::testing::ElementsAre("MoveBegin xxx", "MoveReach", "MoveStop"));

    engine::Object::DestroyImmediate(a.move->GetGameObject());  // a destroyed leader frees d
    EXPECT_EQ(d.move->GetFollowerIndex(), -1);
}

TEST_F(ActorMove, RoadChangesAreNeverRaisedAndPauseFreezesWithoutEvents) {
    Actor& a = MakeActor(C(0, 1));
    a.move->SetOnRoadSpeed(2);
    ASSERT_TRUE(a.move->MoveTo(C(6, 1), false));
    Frames(5);
    // While paused the actor raises no MoveStop, and resuming raises no second MoveBegin, so the
    // list reads like an uninterrupted walk.
    a.move->SetPause(true);
    const Vector3 at = Pos(a);
    Frames(10);
    EXPECT_EQ(Pos(a), at);
    a.move->SetPause(false);
    WalkOut(a);
    EXPECT_THAT(a.events, ::testing::ElementsAre("MoveBegin xxx", "MoveReach", "MoveStop"));
    EXPECT_EQ(a.move->GetOnRoadState(), 0);
    EXPECT_EQ(a.move->GetOnRoadData(), 0);
}

TEST_F(ActorMove, ASpeedOfZeroStandsStillAndItsEstimateIsInfinite) {
    Actor& a = MakeActor(C(0, 1));
    // -1 stands for having no path to estimate.
    EXPECT_EQ(a.move->CalCurrentPathDuration(), -1.0f);
    a.move->SetSpeed(0);
    ASSERT_TRUE(a.move->MoveTo(C(0, 1) + Vector3{2, 0, 0}, true));
    Frames(10);
    EXPECT_EQ(Pos(a), C(0, 1));
    EXPECT_TRUE(a.move->IsMoving());
    // The path is 2 units long: at speed 0 the estimate is infinite, at speed 4 it is 2 / 4 = 0.5
    // s. The new speed counts for the walk already under way.
    EXPECT_EQ(a.move->CalCurrentPathDuration(), std::numeric_limits<float>::infinity());
    a.move->SetSpeed(4);
    EXPECT_FLOAT_EQ(a.move->CalCurrentPathDuration(), 0.5f);
}

TEST_F(ActorMove, TheMoveLineShowsTheRemainingPath) {
    engine::SortingLayer::Add("Dynamic");
    Actor& a = MakeActor(C(0, 1));
    a.move->SetShowMovePath(true);
    a.move->SetMovePathColor({1, 0, 0, 1});
    ASSERT_TRUE(a.move->MoveTo(C(0, 1) + Vector3{2, 0, 0}, true));
    Frames(2);
    auto* line = a.move->GetGameObject()->GetComponent<engine::LineRenderer>();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetPositionCount(), 2);
    // The first point is the actor's present position and the second the path's end, so the line
    // shortens as the actor walks. Path points are grid-local and line points are in world space,
    // hence LocalToWorld.
    ExpectNear(line->GetPosition(0), scene->LocalToWorld(Pos(a)));
    ExpectNear(line->GetPosition(1), scene->LocalToWorld(C(0, 1) + Vector3{2, 0, 0}));
    EXPECT_FLOAT_EQ(line->GetStartWidth(), 0.02f);
    EXPECT_EQ(line->GetStartColor(), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(line->GetSortingLayerName(), "Dynamic");
    engine::SortingLayer::ResetForTests();
}

}  // namespace
