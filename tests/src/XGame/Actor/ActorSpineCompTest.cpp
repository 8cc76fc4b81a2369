// The actor's skeletal layer on the fixture figure: batched requests, checks against new data,
// facing and mirroring per heading, the events and their names, time scale, touch, skins and
// attachment swaps, and what happens without a skeleton.
#include "XGame/Actor/ActorSpineComp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Core/Event/EventContext.h"
#include "VIror/Core/Event/EventManager.h"
#include "XGame/Actor/ActorMoveComp.h"
#include "common/EngineFixture.h"
#include "common/FigureSkeleton.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaEnv.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonRenderer.h"

using namespace engine;
using VIror::ActorSpineComp;

namespace {

// The asset is handed to skeletons as a raw pointer, so it has to outlive them. As a member it is
// freed with the fixture, after TearDown has run.
class ActorSpineCompTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        VIror::Scheduler::DestoryInstance();
        VIror::XDebug::SetEnableLog(true);
        asset = skeleton_test::Figure();
    }
    void TearDown() override {
        EngineTest::TearDown();
        VIror::Scheduler::DestoryInstance();
    }
    // With load false the actor has no skeleton, the state for testing requests that wait and
    // calls that must do nothing.
    ActorSpineComp* Actor(bool load = true) {
        GameObject* go = GameObject::Create("actor");
        auto* a = go->AddComponent<ActorSpineComp>();
        if (load) Load(a);
        return a;
    }
    // Makes a separate object carrying a SkeletonAnimation and gives it to the actor. A second
    // call on the same actor replaces its skeleton, as the tests on bone handles and children do.
    void Load(ActorSpineComp* a) {
        SkeletonAnimation* anim = SkeletonAnimation::NewSkeletonAnimationGameObject(asset.get());
        a->LoadSkeletonData(anim->GetGameObject(), true);
    }
    // Records events as type, animation and event name, such as "AnimEvent idle begin". Events
    // raised before this call are not in the list. The payload must be a SpineAnimEvent pointer,
    // or any_cast throws.
    void Listen(ActorSpineComp* a) {
        for (const char* type : {ActorSpineComp::AnimEvent, ActorSpineComp::AnimDirChangeEvent})
            a->GetEventManager()->AddEventListener(type, VIror::EventCallback1([this, type](VIror::EventContext* ctx) {
                auto* e = std::any_cast<VIror::SpineAnimEvent*>(ctx->data);
                events.push_back(std::string(type) + " " + e->animName + " " + e->eventName);
            }));
    }
    // Gives an empty name when nothing plays on the track, since GetCurrent returns null there.
    static std::string Playing(ActorSpineComp* a, int track) {
        const TrackEntry* e = a->GetSkeletonAnimation()->GetAnimationState()->GetCurrent(track);
        return e ? e->GetAnimationName() : "";
    }
    std::unique_ptr<SkeletonDataAsset> asset;
    std::vector<std::string> events;
};

// ChangeAction stores a request and the next frame applies what is stored. The jump on track 1
// waits until track 0 has a name and then starts after it. Of the two requests for track 0 the
// later replaces the earlier, so walk never begins and is absent from the expected events.
TEST_F(ActorSpineCompTest, RequestsOfOneFrameCostOneUpdateAndTrackZeroLeads) {
    ActorSpineComp* a = Actor();
    Listen(a);
    a->ChangeAction(1, "jump", true, false);
    Frames(1);
    EXPECT_EQ(Playing(a, 1), "");  // nothing plays before track 0 has a name
    a->ChangeAction(0, "walk", true, false);
    a->ChangeAction(0, "idle", true, false);  // the later request of the frame wins
    Frames(1);
    EXPECT_EQ(Playing(a, 0), "idle");
    EXPECT_EQ(Playing(a, 1), "jump");
    EXPECT_EQ(a->GetAnimName(), "idle");
    EXPECT_TRUE(a->GetAnimLoop());
    const std::vector<std::string> expected = {"AnimEvent idle begin", "AnimEvent jump begin"};
    EXPECT_EQ(events, expected);
}

TEST_F(ActorSpineCompTest, RequestsMissingFromNewDataFallBackToIdleOrAreDropped) {
    // The requests wait for a skeleton and are then checked against its data. fly is unknown, and
    // track 0 falls back to idle; walk exists and is kept; swim is unknown on track 2, which has
    // no fallback, so it leaves both lists.
    ActorSpineComp* a = Actor(false);
    a->ChangeAction(0, "fly", true, false);
    a->ChangeAction(1, "walk", true, false);
    a->ChangeAction(2, "swim", true, false);
    Frames(1);  // held: no skeleton yet
    Load(a);
    Frames(1);
    EXPECT_EQ(Playing(a, 0), "idle");
    EXPECT_EQ(Playing(a, 1), "walk");
    EXPECT_EQ(Playing(a, 2), "");
    EXPECT_EQ(a->CurAnimInfoList().count(2), 0u);
    EXPECT_EQ(a->TempAnimInfoList().count(2), 0u);
}

TEST_F(ActorSpineCompTest, HeadingPicksTheFacingAndTwoFacingsAreMirrored) {
    ActorSpineComp* a = Actor();
    // The heading is read from the move component on the same object when OnMsg_MoveDirChange is
    // called, which the test does by hand.
    auto* move = a->GetGameObject()->AddComponent<VIror::ActorMoveComp>();
    a->ChangeAction(0, "idle", true, false);
    Frames(1);
    // Listening starts after idle has begun, so its begin event does not add to the five counted
    // below.
    Listen(a);
    // The samples divide the circle into quarters: 0 and 45 give facing 4, 90 gives 3, 180 gives
    // 2, 270 and 359 give 1. An angle on a boundary belongs to the quarter that starts there.
    // Facings 2 and 3 are drawn mirrored, through a negative scaleX.
    const struct {
        float angle;
        int dir;
        float scaleX;
    } cases[] = {{45, 4, 1}, {90, 3, -1}, {180, 2, -1}, {270, 1, 1}, {359, 1, 1}, {0, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        move->SetAngle(c.angle);
        a->OnMsg_MoveDirChange();
        EXPECT_EQ(a->GetDir(), c.dir);
        EXPECT_EQ(a->GetSkeleton()->scaleX, c.scaleX);
    }
    // 359 -> 1 after 270 -> 1 raised nothing: one event per change.
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events.front(), "AnimDirChangeEvent idle dir");
    // The set scale gives the size and the facing gives the sign: 2 at facing 3 becomes -2.
    a->SetSpineScaleX(2);
    a->SetDir(3);
    EXPECT_EQ(a->GetSkeleton()->scaleX, -2);
}

TEST_F(ActorSpineCompTest, PassesRaiseEndThenReturnWhenLoopingAndEventsCarryTheRequestName) {
    ActorSpineComp* a = Actor();
    Listen(a);
    a->ChangeAction(0, "jump", true, false);
    a->ChangeAction(1, "idle", false, false);
    Frames(1);
    // The first frame starts both tracks and the next 69 advance them by 69 / 60 = 1.15 s. A pass
    // of jump gives an end and, because it loops, a return; idle does not loop, so it ends once
    // and never returns. shout and step come from the animations themselves and are passed on
    // under the requested name.
    Frames(69);  // 1.15 s: jump passes twice, idle once
    auto has = [&](const std::string& line) { return std::count(events.begin(), events.end(), line); };
    EXPECT_EQ(has("AnimEvent jump end"), 2);
    EXPECT_EQ(has("AnimEvent jump return"), 2);
    EXPECT_EQ(has("AnimEvent jump shout"), 2);
    EXPECT_EQ(has("AnimEvent idle end"), 1);
    EXPECT_EQ(has("AnimEvent idle return"), 0);
    EXPECT_EQ(has("AnimEvent idle step"), 1);
    // An entry set on a track nobody requested names no animation.
    events.clear();
    // Set directly on the state, past ChangeAction, so the actor has no name for track 3. The line
    // then holds an empty name, hence its two spaces. The begin is raised inside SetAnimation,
    // without a frame in between.
    a->GetSkeletonAnimation()->GetAnimationState()->SetAnimation(3, "walk", true);
    EXPECT_EQ(events, std::vector<std::string>{"AnimEvent  begin"});
}

// The listener asks for walk on track 1 while the actor is still applying jump on track 0. The
// request is neither lost nor put off to a further frame: after one frame both play. The listener
// reacts to jump's begin alone, so walk's own begin makes no new request.
TEST_F(ActorSpineCompTest, CallbackRequestsMadeDuringTheStepAreApplied) {
    ActorSpineComp* a = Actor();
    a->GetEventManager()->AddEventListener(ActorSpineComp::AnimEvent, VIror::EventCallback1([a](VIror::EventContext* ctx) {
        auto* e = std::any_cast<VIror::SpineAnimEvent*>(ctx->data);
        if (e->eventName == "begin" && e->animName == "jump") a->ChangeAction(1, "walk", true, false);
    }));
    a->ChangeAction(0, "jump", false, false);
    Frames(1);
    EXPECT_EQ(Playing(a, 0), "jump");
    EXPECT_EQ(Playing(a, 1), "walk");
}

TEST_F(ActorSpineCompTest, PauseAndSpeedSetTheTimeScale) {
    ActorSpineComp* a = Actor();
    AnimationState& state = *a->GetSkeletonAnimation()->GetAnimationState();
    a->SetPause(true);
    EXPECT_EQ(state.GetTimeScale(), 0);
    // A speed set while paused is kept but does not show: the time scale stays 0 and becomes 2 on
    // resuming.
    a->SetAnimSpeed(2);
    EXPECT_EQ(state.GetTimeScale(), 0);
    a->SetPause(false);
    EXPECT_EQ(state.GetTimeScale(), 2);
}

TEST_F(ActorSpineCompTest, TouchOnlyForTheSkeletonMasks) {
    ActorSpineComp* a = Actor();
    a->ChangeAction(0, "idle", true, false);
    Frames(1);
    // The point on the body is hit with masks 3 and -1 but not with 1, and the far point is missed
    // even with mask 3, so both mask and position have to match.
    const Vector3 onBody{0, 10, 0}, away{50, 50, 0};
    EXPECT_TRUE(a->GetTouchTarget(onBody, 3));
    EXPECT_TRUE(a->GetTouchTarget(onBody, -1));
    EXPECT_FALSE(a->GetTouchTarget(onBody, 1));
    EXPECT_FALSE(a->GetTouchTarget(away, 3));
    EXPECT_EQ(a->GetTouchTargetSortIndex(), 1);
    const Bounds b = a->GetSpineBounds();
    EXPECT_GT(b.Size().x, 0);
}

TEST_F(ActorSpineCompTest, SkinsCombineAndAttachmentsMoveBetweenSlots) {
    ActorSpineComp* a = Actor();
    LogCapture log;
    a->AddCombineSkin("red");  // before a start: nothing
    // Combining runs in the order start, add, finish. An unknown skin is logged and left out,
    // while the one added before it still takes effect: the hat slot has an attachment at the end.
    a->StartCombineSkin();
    a->AddCombineSkin("red");
    a->AddCombineSkin("nope");
    EXPECT_TRUE(log.Contains("AddCombineSkin Skeleton:sound/figure Skin:nope"));
    a->FinishCombineSkin();
    ASSERT_TRUE(a->GetSkeleton()->FindSlot("hat")->GetAttachment());
    // From the same skeleton: the arm's attachment into the hat slot; the old name comes back.
    EXPECT_EQ(a->ChangeModelPart(nullptr, "arm", "arm", "hat"), "hat");
    // The slot keeps its name and holds another slot's attachment, so slot and attachment names
    // differ from here on.
    EXPECT_EQ(a->GetSkeleton()->FindSlot("hat")->GetAttachment()->name, "arm");
    // An empty target slot is refused with a log line and an empty result; the expected text has
    // nothing after "slotName:" for that reason. A slot name the skeleton does not have throws
    // instead.
    EXPECT_EQ(a->ChangeModelPart(nullptr, "arm", "arm", ""), "");
    EXPECT_TRUE(log.Contains("ActorSpineComp.changeModelPart slotName:srcSlotNamearmsrcAttachmentNamearm"));
    EXPECT_THROW(a->ChangeModelPart(nullptr, "arm", "arm", "sleeve"), std::exception);
}

// Queries answer with neutral values: 0, an empty name, false, or a scale of 1. Five of the calls
// warn and the others, such as ForceUpdate and ClearTrack, stay silent, so adding a call that
// warns changes the count at the end.
TEST_F(ActorSpineCompTest, WithoutASkeletonOperationsWarnAndDoNothing) {
    ActorSpineComp* a = Actor(false);
    LogCapture log;
    EXPECT_EQ(a->GetR(), 0);
    a->SetA(0.5f);
    a->SetSkin("red");
    a->StartCombineSkin();
    EXPECT_EQ(a->ChangeModelPart(nullptr, "arm", "arm", "hat"), "");
    a->ForceUpdate();
    a->ClearTrack(0);
    EXPECT_FALSE(a->Contains({0, 0, 0}));
    EXPECT_FALSE(a->GetInCameraView());
    EXPECT_FLOAT_EQ(a->SetUIScale(true), 1);
    EXPECT_EQ(log.Count(LogType::Warning), 5u);  // R, A, skin, combine, model part
}

TEST_F(ActorSpineCompTest, UnloadingASkeletonOnTheActorsOwnObjectKeepsTheObject) {
    GameObject* go = GameObject::Create("actor");
    // Here the SkeletonAnimation sits on the actor's own object. Unloading has to remove that
    // component alone, since destroying its object would take the actor with it.
    auto* anim = go->AddComponent<SkeletonAnimation>();
    anim->SetSkeletonDataAsset(asset.get());
    anim->Initialize(true);
    auto* a = go->AddComponent<ActorSpineComp>();
    a->LoadSkeletonData(go, true);
    ASSERT_NE(a->GetSkeleton(), nullptr);
    a->UnloadSkeletonData();
    // The checks come a frame after unloading, once pending destruction has been carried out.
    Frames(1);
    EXPECT_FALSE(go->IsDestroyed());
    EXPECT_FALSE(a->IsDestroyed());
    EXPECT_EQ(go->GetComponent<SkeletonAnimation>(), nullptr);
    EXPECT_EQ(a->GetSkeleton(), nullptr);
    // Another object's skeleton goes with its object.
    ActorSpineComp* b = Actor();
    // A Ref reads as null once its object is destroyed, so it can still be asked after the unload,
    // where a plain pointer would dangle.
    engine::Ref<GameObject> skeletonObject = b->GetSkeletonAnimation()->GetGameObject();
    EXPECT_EQ(skeletonObject->GetTransform()->GetParent(), b->GetTransform());
    b->UnloadSkeletonData();
    Frames(1);
    EXPECT_EQ(skeletonObject.Get(), nullptr);
}

TEST_F(ActorSpineCompTest, FollowersTakeTheBonesTurnPositionAndScaleSigns) {
    ActorSpineComp* parent = Actor();
    ActorSpineComp* child = Actor(false);
    Skeleton& s = *parent->GetSkeleton();
    Bone& arm = *s.FindBone("arm");
    Transform* space = parent->GetSkeletonAnimation()->GetTransform();
    // Both cases bring the bone's x axis to 90 degrees: by rotation 90, or by rotation -90 turned
    // round by scaleX -1. A quarter turn is z = sin 45, w = cos 45. Following the negative scale
    // adds 180 degrees, giving 270: z = sin 135 = 0.707 and w = cos 135 = -0.707.
    const struct {
        const char* what;
        float rotation, scaleX;
        bool followScale;
        float qz, qw;
    } cases[] = {
        {"bone at 90 degrees: a quarter turn", 90, 2, false, 0.70710677f, 0.70710677f},
        {"negative bone scale followed: three quarters", -90, -1, true, 0.70710677f, -0.70710677f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arm.rotation = c.rotation;
        arm.scaleX = c.scaleX;
        // Rotation and scale are local values; the world values read below and by the follower are
        // recomputed here.
        s.UpdateWorldTransform();
        EXPECT_NEAR(arm.GetWorldRotationX(), 90, 1e-3f);
        child->SetBFollowRotation(true);
        child->SetBFollowScale(c.followScale);
        child->UpdateFollowerAnimation(&arm, space);
        const Quaternion q = child->GetTransform()->GetLocalRotation();
        EXPECT_NEAR(q.z, c.qz, 1e-5f);
        EXPECT_NEAR(q.w, c.qw, 1e-5f);
    }
    // Position with an offset in skeleton units; a mirrored skeleton mirrors the offset and, with
    // rotation followed, flips both scale signs.
    child->SetBFollowScale(false);
    child->SetBFollowXYPostion(true);
    child->SetFollowOffsetXY({1, 0});
    child->SetContentScale({2, 3, 1});
    s.scaleX = -1;
    s.UpdateWorldTransform();
    child->UpdateFollowerAnimation(&arm, space);
    const Vector3 p = child->GetTransform()->GetPosition();
    // The offset of 1 along x is mirrored with the skeleton, so it is subtracted. Comparing with
    // worldX directly relies on the skeleton's object standing unscaled at the origin.
    EXPECT_NEAR(p.x, arm.worldX - 1, 1e-4f);
    EXPECT_NEAR(p.y, arm.worldY, 1e-4f);
    const Vector3 scale = child->GetTransform()->GetLocalScale();
    // The content scale (2, 3) keeps its size and both signs turn, because rotation following is
    // still on from the loop above.
    EXPECT_FLOAT_EQ(scale.x, -2);
    EXPECT_FLOAT_EQ(scale.y, -3);
    child->UpdateFollowerAnimation(nullptr, space);  // no bone: nothing
    EXPECT_NEAR(child->GetTransform()->GetPosition().x, p.x, 1e-6f);
}

// Scripts reach bones through handles that outlive their skeleton safely: they read and pose the
// bone, make a child follow it, and get a clear error once the skeleton is gone.
TEST_F(ActorSpineCompTest, ScriptsFollowBonesThroughHandlesThatDieWithTheSkeleton) {
    ActorSpineComp* parent = Actor();
    ActorSpineComp* child = Actor(false);
    lua::LuaEnv env;
    env.SetGlobal("parent", parent);
    env.SetGlobal("child", child);
    env.SetGlobal("space", parent->GetSkeletonAnimation()->GetTransform());
    // skeleton, arm and info are globals, so the later chunks can use them; near, p and q end with
    // this chunk. With rotation 0, scaleX 2 and scaleY 1 the bone's matrix becomes a = 2, d = 1
    // and zeros elsewhere, which shows once UpdateWorldTransform has run.
    env.DoString(R"lua(
        skeleton = parent.Skeleton
        arm = skeleton:FindBone("arm")
        assert(skeleton:FindBone("wing") == nil)
        assert(arm.name == "arm" and arm.parent.name == "body" and arm.parent.parent.parent == nil)
        assert(arm == skeleton:FindBone("arm") and arm ~= arm.parent)
        assert(arm.x == 5 and arm.rotation == 90 and arm.scaleX == 2 and arm.scaleY == 1)
        arm.rotation = 0
        skeleton:UpdateWorldTransform()
        local function near(x, y) return math.abs(x - y) < 1e-5 end
        assert(near(arm.a, 2) and near(arm.b, 0) and near(arm.c, 0) and near(arm.d, 1))
        assert(near(arm.worldX, 5 * skeleton.scaleX) and near(arm.worldY, 10 * skeleton.scaleY), arm.worldX)
        child.BFollowXYPostion = true
        child:UpdateFollowerAnimation(arm, space)
        child:UpdateFollowerAnimation(nil, space)  -- no bone: nothing
        local p, q = child.transform.position, space:TransformPoint(engine.Vector3(arm.worldX, arm.worldY, 0))
        assert(near(p.x, q.x) and near(p.y, q.y), tostring(p))
        info = VIror.ActorSpineComp.ActorChildInfo()
        assert(info.child == nil and info.transformDir == false and info.bone == nil)
        info.child, info.transformDir, info.bone = child, true, arm
        assert(info.child == child and info.transformDir and info.bone == arm)
    )lua");
    Load(parent);  // a new skeleton; the old one lives while the script holds it
    Frames(1);
    EXPECT_EQ(env.Eval<std::string>("return arm.name"), "arm");
    // The old transform belonged to the replaced skeleton's object, so the script is given the new
    // one.
    env.SetGlobal("space", parent->GetSkeletonAnimation()->GetTransform());
    env.DoString("skeleton = nil");
    // Clearing the global is not enough: the skeleton is released when Lua collects the value that
    // held it. The script still has arm and info.bone at this point, so a bone handle does not
    // keep its skeleton alive.
    env.CollectGarbage();
    // A dead bone reads as nil through info.bone, while a handle still in hand raises an error
    // when read, written or followed. The last argument of find makes it search for plain text.
    // The final check finds rotation 90 in the new skeleton, because the 0 set earlier went into
    // the old one.
    env.DoString(R"lua(
        assert(info.bone == nil)
        for _, use in ipairs({function() return arm.x end, function() arm.y = 1 end,
                              function() child:UpdateFollowerAnimation(arm, space) end}) do
            local ok, message = pcall(use)
            assert(not ok and message:find("attempt to use a bone of a destroyed skeleton", 1, true), message)
        end
        assert(parent.Skeleton:FindBone("arm").rotation == 90)
    )lua");
}

TEST_F(ActorSpineCompTest, ChildrenAreListedOnceFindTheirBoneAgainAndRefuseCycles) {
    ActorSpineComp* parent = Actor();
    ActorSpineComp* child = Actor();
    ActorSpineComp* lost = Actor(false);
    // AddChild lists a child once, so the second call leaves it on arm, and it also parents the
    // child's transform to the actor's.
    parent->AddChild(child, "arm", true);
    parent->AddChild(child, "body", false);  // already listed
    parent->AddChild(lost, "wing", false);   // no such bone: the root
    ASSERT_EQ(parent->ChildList().size(), 2u);
    EXPECT_EQ(parent->ChildList()[0].bone.TryGet(), parent->GetSkeleton()->FindBone("arm"));
    EXPECT_EQ(parent->ChildList()[1].bone.TryGet(), parent->GetSkeleton()->GetRootBone());
    EXPECT_EQ(child->GetTransform()->GetParent(), parent->GetTransform());
    LogCapture log;
    // The actor itself and a circle of two are refused with a warning each, and neither adds an
    // entry.
    parent->AddChild(parent, "arm", false);
    child->AddChild(parent, "arm", false);  // parent holds child: a cycle
    EXPECT_EQ(log.Count(LogType::Warning), 2u);
    EXPECT_TRUE(child->ChildList().empty());
    // A new skeleton: the children find their bones in it by name.
    Load(parent);
    // The entries must point into the new skeleton, since the old bones went with the old one: arm
    // is found again, and the unknown wing falls back to the new root.
    EXPECT_EQ(parent->ChildList()[0].bone.TryGet(), parent->GetSkeleton()->FindBone("arm"));
    EXPECT_EQ(parent->ChildList()[1].bone.TryGet(), parent->GetSkeleton()->GetRootBone());
    // A child destroyed while listed drops out at the next follow step.
    Object::Destroy(lost->GetGameObject());
    parent->ChangeAction(0, "idle", true, false);
    // Two frames leave room for the deferred destruction and for a follow step after it.
    Frames(2);
    EXPECT_EQ(parent->ChildList().size(), 1u);
    parent->RemoveChild(child);
    EXPECT_TRUE(parent->ChildList().empty());
    // Removing a child undoes the parenting too, leaving it without a parent.
    EXPECT_EQ(child->GetTransform()->GetParent(), nullptr);
}

TEST_F(ActorSpineCompTest, ReplaceShaderMakesOneCopyPerMaterialAndNoneRestores) {
    ActorSpineComp* a = Actor();
    Shader* lit = Shader::Find(Shader::SkeletonLitName);
    Shader* plain = Shader::Find(Shader::DefaultSpriteName);
    const Material* atlas = asset->GetAtlasMaterial(0);
    // A reference to the live map, keyed by the atlas's own material, so the checks below see what
    // ReplaceShader does to it.
    auto& overrides = a->GetSkeletonAnimation()->CustomMaterialOverride();
    a->ReplaceShader(lit);
    ASSERT_EQ(overrides.size(), 1u);
    Material* copy = overrides.at(atlas).Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetShader(), lit);
    // Straight alpha shows up twice on the copy, as a property and as a keyword. Black tint is a
    // keyword on the copy and a flag on the skeleton component.
    EXPECT_EQ(copy->GetInt("_StraightAlphaInput"), 1);
    EXPECT_TRUE(copy->IsKeywordEnabled("_STRAIGHT_ALPHA_INPUT"));
    EXPECT_TRUE(copy->IsKeywordEnabled("_TINT_BLACK_ON"));
    EXPECT_TRUE(a->GetSkeletonAnimation()->GetTintBlack());
    EXPECT_EQ(atlas->GetShader(), Shader::Find(Shader::SkeletonName));  // the atlas's own stays
    // Further calls reuse the copy: the entry and pointer stay and the shader is swapped.
    a->ReplaceShader(lit);
    a->ReplaceShader(plain);  // changed in place
    EXPECT_EQ(overrides.at(atlas).Get(), copy);
    EXPECT_EQ(copy->GetShader(), plain);
    // Null empties the map and the renderer returns to the atlas material. The copy may be freed
    // with its entry, so the pointer is not used after this.
    a->ReplaceShader(nullptr);
    EXPECT_TRUE(overrides.empty());
    EXPECT_EQ(a->GetSkeletonAnimation()->GetRenderer()->GetSharedMaterial(), atlas);
}

}  // namespace
