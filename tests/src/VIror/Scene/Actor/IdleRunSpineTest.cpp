// Ambient figures: orders taken one per completed pass, in order; runs towards a target with the
// skeleton turned; a figure without a skeleton only moves; a spawner without a scene or camera, or
// without templates, makes nothing.
#include "VIror/Scene/Actor/IdleRunSpine.h"

#include <gtest/gtest.h>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Actor/IdleRunSpineSpawn.h"
#include "common/EngineFixture.h"
#include "common/FigureSkeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Transform.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"

using namespace engine;
using VIror::IdleRunSpine;
using VIror::IdleRunSpineSpawn;

namespace {

class IdleRunSpineTest : public testing_support::EngineTest {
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
    IdleRunSpine* Figure(bool withSkeleton) {
        GameObject* go = GameObject::Create("figure");
        if (withSkeleton) {
            auto* anim = go->AddComponent<SkeletonAnimation>();
            anim->SetAnimationName("jump");  // 0.5 s passes
            anim->SetSkeletonDataAsset(asset.get());
            anim->Initialize(true);
        }
        auto* f = go->AddComponent<IdleRunSpine>();
        f->_idleList = {"idle"};
        f->_runList = {"walk"};
        f->_runSpeedRange = {1, 1};
        return f;
    }
    static std::string Playing(IdleRunSpine* f) {
        return f->GetSkeletonAnimation()->GetAnimationState()->GetCurrent(0)->GetAnimationName();
    }
    std::unique_ptr<SkeletonDataAsset> asset;
};

TEST_F(IdleRunSpineTest, OrdersWaitForTheEndOfAPassAndAreTakenInOrder) {
    IdleRunSpine* f = Figure(true);
    Frames(1);
    f->Run({-2, 0, 0});
    f->Idle();
    EXPECT_EQ(Playing(f), "jump");  // never carried out at once
    Frames(30);  // jump's first pass ends: the run is taken
    EXPECT_EQ(Playing(f), "walk");
    EXPECT_TRUE(f->_isRuning);
    EXPECT_EQ(f->GetSkeletonAnimation()->GetSkeleton()->scaleX, -1);  // running left
    const float x = f->GetTransform()->GetLocalPosition().x;
    EXPECT_LT(x, 0);
    Frames(60);  // walk's pass (1 s) ends: the idle is taken, the figure stops
    EXPECT_EQ(Playing(f), "idle");
    EXPECT_FALSE(f->_isRuning);
    EXPECT_TRUE(f->_commandList.empty());
}

TEST_F(IdleRunSpineTest, RunsAndNamesAndFiguresWithoutASkeleton) {
    IdleRunSpine* f = Figure(true);
    LogCapture log;
    f->ChangeAnim("fly", true);
    EXPECT_TRUE(log.Contains("ChangeAnim Animation not found fly"));
    f->RunImp(f->GetTransform()->GetLocalPosition());  // to its own place: runs on the spot
    EXPECT_EQ(f->_moveDir.SqrMagnitude(), 0);
    EXPECT_EQ(Playing(f), "walk");
    IdleRunSpine* bare = Figure(false);
    EXPECT_EQ(bare->GetSkeletonAnimation(), nullptr);
    bare->RunImp({1, 0, 0});
    Frames(30);
    EXPECT_NEAR(bare->GetTransform()->GetLocalPosition().x, 0.5f, 0.02f);  // 1 unit a second
    bare->_idleList.clear();
    bare->Idle();  // an empty list: dropped
    EXPECT_TRUE(bare->_commandList.empty());
}

TEST_F(IdleRunSpineTest, SpawnerWithoutSceneOrTemplatesMakesNothing) {
    GameObject* templ = GameObject::Create("template");
    templ->AddComponent<IdleRunSpine>();
    templ->SetActive(false);
    GameObject* go = GameObject::Create("spawner");
    go->SetActive(false);
    auto* spawn = go->AddComponent<IdleRunSpineSpawn>();
    spawn->_gameObjectList = {templ};
    spawn->_spwanCount = {2, 4};
    go->SetActive(true);
    Frames(5);
    EXPECT_FALSE(spawn->CheckVisible());  // no current scene, no camera
    EXPECT_TRUE(spawn->_spwanSpineList.empty());
    EXPECT_EQ(go->GetTransform()->GetChildCount(), 0);
    spawn->_gameObjectList.clear();
    spawn->SetSpawnActive(false);
    spawn->SetSpawnActive(true);  // would make figures: none to make them from
    Frames(3);
    EXPECT_EQ(go->GetTransform()->GetChildCount(), 0);
}

}  // namespace
