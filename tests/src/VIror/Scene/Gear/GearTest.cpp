/*
 * Checks gears, which switch scene objects, sprites or skeleton skins on request. A
 * GearActiveGroup holds entities, each with a type and a list of objects. A GearActiveGroupMgr on
 * a scene's root maps types to the entities of its groups and remembers the last state asked for
 * per type. Groups below the manager are taken when it is created, while others join the current
 * scene's manager in a frame after they become active. The calls within a test build on each
 * other, because a request equal to the remembered state is skipped unless forced.
 */
#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "VIror/Render/SpriteFadeMgr.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Gear/GearActive.h"
#include "VIror/Scene/Gear/GearActiveGroup.h"
#include "VIror/Scene/Gear/GearActiveGroupMgr.h"
#include "VIror/Scene/Gear/GearSpineSkin.h"
#include "VIror/Scene/Gear/GearSprite.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Sprite.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonDataAsset.h"

using testing_support::ExpectNear;
using VIror::GearActiveGroup;
using VIror::GearActiveGroupMgr;
using VIror::GearEntity;

class Gear : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        VIror::SpriteFadeMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
    }
    void TearDown() override {
        // Objects go first, while the fade manager and the scheduler they may use still exist.
        engine::Engine::Shutdown();
        VIror::SpriteFadeMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
        SceneTest::TearDown();
    }
    // A tilemap scene whose root carries a gear manager (taken by the scene when it is made).
    VIror::TilemapScene* MakeGearScene(const std::string& name) {
        auto* root = engine::GameObject::Create(name);
        // Inactive until the grid field is set, so the scene does not wake up half built.
        root->SetActive(false);
        root->AddComponent<GearActiveGroupMgr>();
        auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        auto* scene = root->AddComponent<VIror::TilemapScene>();
        scene->SetGridField(grid);
        root->SetActive(true);
        return scene;
    }
    // A group object (made inactive, so it joins nothing yet) with one entity of type over objects.
    GearActiveGroup* MakeGroup(const char* name, const std::string& type, const std::vector<engine::GameObject*>& objs,
                               engine::Transform* parent = nullptr) {
        auto* go = engine::GameObject::Create(name, parent);
        go->SetActive(false);
        auto* g = go->AddComponent<GearActiveGroup>();
        auto e = std::make_shared<GearEntity>();
        e->gearType = type;
        // The list refers to objects it does not own, so an entry can outlive its object. The
        // tests on destroyed objects rely on this.
        for (auto* o : objs) e->gameObjectList.emplace_back(o);
        g->SetEntityList({e});
        return g;
    }
    static engine::GameObject* Obj(const char* name) { return engine::GameObject::Create(name); }
};

TEST_F(Gear, RememberedStateReachesGroupsThatJoinLaterAndRepeatsOnlyWhenForced) {
    auto* mgr = MakeGearScene("home")->GetGearActiveGroupMgr();
    ASSERT_NE(mgr, nullptr);
    mgr->SetGroupActive("tree", false, false);  // nobody of the type yet: only remembered
    auto* a = Obj("a");
    auto* g = MakeGroup("g", "tree", {a});
    g->GetGameObject()->SetActive(true);
    Frames(1);  // joins the current scene's manager before its first frame
    EXPECT_TRUE(g->isInGroup());
    EXPECT_FALSE(a->IsActiveSelf());
    // Switching the object behind the manager's back makes a write visible: it stays active if the
    // next request is skipped and goes off if the request is carried out.
    a->SetActive(true);
    mgr->SetGroupActive("tree", false, false);  // same state: nothing
    EXPECT_TRUE(a->IsActiveSelf());
    mgr->SetGroupActive("tree", false, true);  // forced
    EXPECT_FALSE(a->IsActiveSelf());
    a->SetActive(true);
    mgr->SetGroupActiveFade("tree", false, VIror::SpriteFadeType::None, 0.1f);  // equal state, never forced
    EXPECT_TRUE(a->IsActiveSelf());
    // The remembered state is false, so it has to become true first or the fade below would be
    // skipped as a repeat.
    mgr->SetGroupActive("tree", true, false);
    // The object has nothing to fade and no frame runs before the check, so the completion has to
    // come within the call.
    mgr->SetGroupActiveFade("tree", false, VIror::SpriteFadeType::AlphaFade, 0.1f);
    EXPECT_FALSE(a->IsActiveSelf());  // the fade's completion switched it off
    mgr->SetGroupActiveFade("tree", true, VIror::SpriteFadeType::AlphaFade, 0.1f);
    EXPECT_TRUE(a->IsActiveSelf());
}

TEST_F(Gear, ManagerIndexesGroupsBelowItAtCreationAndForgetsThemWhenDestroyed) {
    auto* root = engine::GameObject::Create("root");
    root->SetActive(false);
    auto* mgr = root->AddComponent<GearActiveGroupMgr>();
    auto* a = Obj("a");
    // The group's own object stays inactive even after the root is switched on. It cannot join by
    // itself, so isInGroup proves that the manager collected it.
    auto* g = MakeGroup("g", "lamp", {a}, root->GetTransform());  // inactive, still taken
    // A group with an untyped entity still counts as joined, but the entity gets no key in the
    // type map.
    auto* untyped = MakeGroup("u", "", {Obj("b")}, root->GetTransform());
    root->SetActive(true);
    EXPECT_TRUE(g->isInGroup());
    EXPECT_EQ(mgr->_type2GearListMap.count("lamp"), 1u);
    EXPECT_EQ(mgr->_type2GearListMap.count(""), 0u);
    EXPECT_TRUE(untyped->isInGroup());
    mgr->SetGroupActive("lamp", false, false);
    EXPECT_FALSE(a->IsActiveSelf());
    // Only the manager component is destroyed. The group lives on and must no longer claim to be
    // in a manager.
    engine::Object::DestroyImmediate(mgr);
    EXPECT_FALSE(g->isInGroup());
}

TEST_F(Gear, GroupLeavesTheManagerItJoinedNotTheCurrentScenes) {
    auto* first = MakeGearScene("first");
    auto* g = MakeGroup("g", "flag", {Obj("a")});
    g->GetGameObject()->SetActive(true);
    Frames(1);
    ASSERT_EQ(g->GetJoinedManager(), first->GetGearActiveGroupMgr());
    // With the first scene disabled, the second becomes the current one, and h joins its manager
    // below.
    first->SetEnabled(false);
    auto* second = MakeGearScene("second");
    auto* h = MakeGroup("h", "flag", {Obj("b")});
    h->GetGameObject()->SetActive(true);
    Frames(1);
    ASSERT_EQ(h->GetJoinedManager(), second->GetGearActiveGroupMgr());
    // By now the current scene is the second one. The group has to leave through the manager it
    // stored on joining, or the first map would keep a dead entry and the second would be searched
    // in vain.
    engine::Object::DestroyImmediate(g->GetGameObject());
    EXPECT_TRUE(first->GetGearActiveGroupMgr()->_type2GearListMap["flag"].empty());
    EXPECT_EQ(second->GetGearActiveGroupMgr()->_type2GearListMap["flag"].size(), 1u);
}

TEST_F(Gear, EntitiesWrittenAfterTheFirstReadStayUnboundAndAreReportedBySwitches) {
    auto* mgr = MakeGearScene("home")->GetGearActiveGroupMgr();
    auto* g = MakeGroup("g", "old", {Obj("a")});
    // The first read of the list binds its entities to the group. This happens once, so entities
    // set afterwards have no group.
    EXPECT_EQ(g->GetEntityList()[0]->group.Get(), g);
    auto fresh = std::make_shared<GearEntity>();
    fresh->gearType = "new";
    fresh->gameObjectList.emplace_back(Obj("b"));
    g->SetEntityList({fresh});
    EXPECT_EQ(g->GetEntityList()[0]->group.Get(), nullptr);
    // Added by hand because the group's object is inactive and would not join on its own. The
    // unbound entity is still indexed under its type, which is how the switches below come to
    // report it.
    mgr->AddGearGroup(g);
    engine::LogCapture log;
    mgr->SetGroupActive("new", false, false);
    EXPECT_TRUE(log.Contains("SetGroupActive gear == null type:new"));
    // An unbound entity is reported and passed over, so its object keeps its state.
    EXPECT_TRUE(fresh->gameObjectList[0]->IsActiveSelf());
    // Asks for the opposite of the last request, so that the call is not skipped as a repeat
    // before it reaches the entity.
    mgr->SetGroupActiveFade("new", true, VIror::SpriteFadeType::None, 0);
    EXPECT_TRUE(log.Contains("SetGroupActiveFade gear == null type:new"));
}

TEST_F(Gear, DestroyedObjectIsLoggedOnceAndTheOthersStillSwitch) {
    auto* a = Obj("a");
    auto* gone = Obj("gone");
    auto* b = Obj("b");
    auto* g = MakeGroup("grp", "t", {a, gone, b});
    // The dead entry sits between two live ones, so a loop that stopped there would leave b
    // active.
    engine::Object::DestroyImmediate(gone);
    engine::LogCapture log;
    g->GetEntityList()[0]->SetActive(false);
    EXPECT_FALSE(a->IsActiveSelf());
    EXPECT_FALSE(b->IsActiveSelf());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("GearActive.SetActive gameObject == null name:grp type:t"));

    auto* gear = Obj("gear")->AddComponent<VIror::GearActive>();
    gear->_gearType = "door";
    auto* c = Obj("c");
    c->GetTransform()->SetPosition({1, 2, 3});
    auto* gone2 = Obj("gone2");
    gear->AddGameObject(c);
    // Adding the same object twice keeps one entry, so three calls give a size of 2.
    gear->AddGameObject(c);
    gear->AddGameObject(gone2);
    EXPECT_EQ(gear->_gameObjectList.size(), 2u);
    engine::Object::DestroyImmediate(gone2);
    // Drops the group's message, which starts with the same words, so that the check below sees
    // the gear's own.
    log.Clear();
    gear->SetActive(false);
    EXPECT_FALSE(c->IsActiveSelf());
    EXPECT_TRUE(log.Contains("GearActive.SetActive gameObject == null name:gear type:door"));
    // A destroyed entry at a valid index reads as nothing, like an index outside the list.
    for (int index : {1, 2, -1}) {
        // Index 1 is the destroyed entry, 2 lies just past the end and -1 before the start. All
        // three give null and a zero position.
        EXPECT_EQ(gear->GetGameObject(index), nullptr) << index;
        ExpectNear(gear->GetWorldPosition(index), {0, 0, 0});
        ExpectNear(gear->GetLocalPosition(index), {0, 0, 0});
    }
    ExpectNear(gear->GetWorldPosition(0), {1, 2, 3});
    gear->RemoveGameObject(c);
    // What remains is the destroyed entry: removing c does not clear out dead ones.
    EXPECT_EQ(gear->_gameObjectList.size(), 1u);
}

TEST_F(Gear, SpriteGearIgnoresIndicesOutsideItsList) {
    auto* go = Obj("s");
    auto* r = go->AddComponent<VIror::URPSpriteRenderer>();
    auto* gear = go->AddComponent<VIror::GearSprite>();
    std::vector<std::unique_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(std::make_unique<engine::Sprite>());
        gear->_spriteList.emplace_back(sprites.back().get());
    }
    // The renderer sits on the same object, but the gear works through _render, which is still
    // null, so both calls change nothing.
    gear->SetSpriteOrder(3, 7);  // no renderer yet
    gear->SetSprite(1);
    EXPECT_EQ(r->GetSortingOrder(), 0);
    gear->_render = r;
    // Tried before any valid index, so a sprite that is still null shows that nothing was
    // assigned. Index 3 is one past the end.
    for (int index : {3, -1}) {
        gear->SetSprite(index);
        EXPECT_EQ(r->GetSprite(), nullptr) << index;
    }
    gear->SetSprite(2);
    EXPECT_EQ(r->GetSprite(), sprites[2].get());
    gear->SetSpriteOrder(3, 7);
    EXPECT_EQ(r->GetSortingLayerID(), 3);
    EXPECT_EQ(r->GetSortingOrder(), 7);
}

TEST_F(Gear, SpineSkinGearPutsItsSkinOnWhenEnabledAndLogsAMissingOne) {
    auto data = engine::SkeletonDataAsset::Parse(
        R"({"name": "lamp", "bones": [{"name": "root"}], "skins": [{"name": "red", "attachments": {}}, {"name": "blue", "attachments": {}}]})",
        "Assets/lamp.skel.json", nullptr);
    ASSERT_NE(data, nullptr);
    auto* go = Obj("lamp");
    go->SetActive(false);
    auto* anim = go->AddComponent<engine::SkeletonAnimation>();
    anim->SetSkeletonDataAsset(data.get());
    // Called by hand because the object is inactive; the skeleton has to exist when the gear puts
    // its skin on.
    anim->Initialize();
    auto* gear = go->AddComponent<VIror::GearSpineSkin>();
    gear->_skeletonAnimation = anim;
    gear->_skinName = "blue";
    engine::LogCapture log;
    // Activation enables the gear, which applies _skinName. Both of its fields therefore have to
    // be set before this line.
    go->SetActive(true);
    ASSERT_NE(anim->GetSkeleton()->GetSkin(), nullptr);
    EXPECT_EQ(anim->GetSkeleton()->GetSkin()->GetName(), "blue");
    gear->SetSkin("red");
    EXPECT_EQ(anim->GetSkeleton()->GetSkin()->GetName(), "red");
    gear->_skinName = "";  // the default: no skin of that name
    // Switching off and on makes the gear apply _skinName again. The failed look-up is logged and
    // leaves the red skin in place.
    gear->SetEnabled(false);
    gear->SetEnabled(true);
    EXPECT_TRUE(log.Contains("GearSpineSkin skine: skeleton:lamp"));
    EXPECT_EQ(anim->GetSkeleton()->GetSkin()->GetName(), "red");
    gear->_skeletonAnimation = nullptr;
    gear->SetSkin("blue");  // nothing without an animation
}
