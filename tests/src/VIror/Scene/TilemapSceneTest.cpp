/*
 * Tests VIror::TilemapScene as a whole: what it builds when it wakes, its conversions between
 * cell, local, world and screen space, its touch and walkable registries, and how enabling and
 * disabling it switches cameras and input. The same features are then used from Lua and from a
 * parsed scene document. The last two tests change targets between queries and compare the scene's
 * kept hit rectangles with the real colliders. Current scene, default camera and event bus are
 * static state, so the order of creating and enabling scenes matters throughout.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/SceneEvent.h"
#include "VIror/Scene/SceneEventHandler.h"
#include "VIror/Scene/SceneObject/ITouchTarget.h"
#include "VIror/Scene/SceneObject/ITouchTargetCell.h"
#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"
#include "VIror/Scene/SceneObject/ObjectBoundComp.h"
#include "VIror/Scene/SceneObject/ObjectConfigComp.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "VIror/Scene/SceneTouchMask.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Registry.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/scene/SceneDocument.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

using engine::Vector3;
using engine::Vector3Int;
using testing_support::ExpectNear;

namespace {

// A block record: start, size, then the cells.
std::string BlockRecord(int startX, int startY, int sizeX, int sizeY, size_t cells) {
    // The cell count is separate from the size in the header, so a record can promise more cells
    // than it carries. A matching record of 4 by 2 has 16 + 8 = 24 bytes.
    std::string out(16 + cells, '\0');
    const int32_t head[4] = {startX, startY, sizeX, sizeY};
    std::memcpy(out.data(), head, sizeof head);  // little-endian host
    for (size_t i = 0; i < cells; ++i) out[16 + i] = static_cast<char>(i % 3);
    return out;
}

// A point target that is no engine object: hit wherever its flag says.
struct PlainPointTarget : VIror::ITouchTarget {
    engine::GameObject* go;
    int sortIndex;
    bool hit = true;
    int asked = 0;
    PlainPointTarget(engine::GameObject* g, int s) : go(g), sortIndex(s) {}
    bool GetTouchTarget(Vector3, int) override {
        ++asked;
        return hit;
    }
    int GetTouchTargetSortIndex() override { return sortIndex; }
    engine::GameObject* gameObject() const override { return go; }
};

// Answers for exactly one cell and ignores the mask.
struct PlainCellTarget : VIror::ITouchTargetCell {
    engine::GameObject* go;
    Vector3Int cell;
    PlainCellTarget(engine::GameObject* g, Vector3Int c) : go(g), cell(c) {}
    bool GetTouchTargetCell(Vector3Int c, int) override { return c == cell; }
    int GetTouchTargetCellSortIndex() override { return 0; }
    engine::GameObject* gameObject() const override { return go; }
};

// The local y matters because it decides between targets of equal sort index.
engine::GameObject* At(const char* name, float localY) {
    auto* go = engine::GameObject::Create(name);
    go->GetTransform()->SetLocalPosition({0, localY, 0});
    return go;
}

}  // namespace

class TilemapScene : public testing_support::SceneTest {};

TEST_F(TilemapScene, CreationMakesDynamicRootFinderAndBlock) {
    const std::string data = BlockRecord(-2, 3, 4, 2, 8);
    auto* scene = MakeScene("Town", true, &data);
    ASSERT_NE(scene->GetDynamicRoot(), nullptr);
    EXPECT_EQ(scene->GetDynamicRoot()->GetName(), "Dynamic");
    EXPECT_EQ(scene->GetDynamicRoot()->GetTransform()->GetParent(), scene->GetTransform());
    ASSERT_NE(scene->GetSceneBlock(), nullptr);
    EXPECT_EQ(scene->GetSceneBlock()->GetSize(), (Vector3Int{4, 2, 0}));
    EXPECT_EQ(scene->GetSceneBlock()->GetStartPosition(), (Vector3Int{-2, 3, 0}));
    ASSERT_NE(scene->GetAstartFinder(), nullptr);
    // The finder keeps the block's layer itself: edits of the block are seen by searches.
    EXPECT_EQ(scene->GetAstartFinder()->GetLayer(), scene->GetSceneBlock()->GetBlockData());

    // Without block data there is still a finder, but its layer is null.
    auto* bare = MakeScene("Bare");
    EXPECT_EQ(bare->GetSceneBlock(), nullptr);
    EXPECT_EQ(bare->GetAstartFinder()->GetLayer(), nullptr);
}

struct DamagedRecord {
    const char* name;
    std::string bytes;
};
class TilemapSceneDamagedData : public testing_support::SceneTest,
                                public ::testing::WithParamInterface<DamagedRecord> {};
TEST_P(TilemapSceneDamagedData, LeavesNoBlockNoGridAndOneError) {
    // Capturing starts before MakeScene, because the record is read and the error logged while the
    // scene is being made.
    engine::LogCapture log;
    auto* scene = MakeScene("Town", true, &GetParam().bytes);
    EXPECT_EQ(scene->GetSceneBlock(), nullptr);
    EXPECT_EQ(scene->GetAstartFinder()->GetLayer(), nullptr);
    // Exactly one error: the first fault found ends the loading and is not followed by further
    // messages.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("Assets/Scenes/Town.bytes"));
}
// Each record fails for its own reason. ShortHead has 10 of 16 header bytes, and ShortCells has 15
// of 16 cells. In NegativeSize, -4 times -4 gives 16 and matches the cell count, so only a look at
// the signs finds it. In OverflowingSize, 0x10000 squared is 2^32, which wraps to 0 in 32 bits.
// CellsPastIntRange has the right length, but its third row would lie past the largest int.
INSTANTIATE_TEST_SUITE_P(
    Cases, TilemapSceneDamagedData,
    ::testing::Values(DamagedRecord{"ShortHead", std::string(10, '\0')},
                      DamagedRecord{"ShortCells", BlockRecord(0, 0, 4, 4, 15)},
                      DamagedRecord{"NegativeSize", BlockRecord(0, 0, -4, -4, 16)},
                      DamagedRecord{"OneNegativeSize", BlockRecord(0, 0, -4, 4, 16)},
                      DamagedRecord{"OverflowingSize", BlockRecord(0, 0, 0x10000, 0x10000, 4)},
                      DamagedRecord{"CellsPastIntRange", BlockRecord(0, 0x7FFFFFFE, 4, 4, 16)}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TilemapScene, CellSpaceConversions) {
    auto* scene = MakeScene("Town");
    // The cells are diamonds 1 wide and 0.5 high. A step in cell x moves by (0.5, 0.25), a step in
    // cell y by (-0.5, 0.25), and the centre lies 0.25 above the corner.
    ExpectNear(scene->CellToLocalCenter({0, 0, 0}), {0, 0.25f, 0});
    EXPECT_EQ(scene->LocalToCell({0.2f, 0.24f, 0}), (Vector3Int{0, 0, 0}));
    // Solving the two steps for (0.49, 0.24) gives cell x 0.97 and cell y -0.01. Rounding is
    // downwards, so the cell is (0, -1). Truncating towards zero would wrongly give (0, 0).
    EXPECT_EQ(scene->LocalToCell({0.49f, 0.24f, 0}), (Vector3Int{0, -1, 0}));
    EXPECT_EQ(scene->LocalToCell({0, -0.01f, 0}), (Vector3Int{-1, -1, 0}));
    // Moving the grid separates world from local space. Cell (1, 1, 0) has its corner at (0, 0.5)
    // locally and at (10, 0.5) in the world.
    scene->GetGrid()->GetTransform()->SetPosition({10, 0, 0});
    ExpectNear(scene->CellToWorld({1, 1, 0}), {10, 0.5f, 0});
    ExpectNear(scene->GetCellCenterWorld({1, 1, 0}), {10, 0.75f, 0});
    EXPECT_EQ(scene->WorldToCell({10, 0.6f, 0}), (Vector3Int{1, 1, 0}));
    // Screen and back through the scene camera; the screen centre is the camera's point.
    Frames(1);
    const Vector3 camPos = scene->GetSceneCamera()->GetCamera()->GetTransform()->GetPosition();
    // The result lies on the plane z 0, not at the depth of the camera.
    ExpectNear(scene->ScreenToWorld({400, 300, 0}), {camPos.x, camPos.y, 0});
    // The round trip starts at cell centres, so a small rounding error can't push the point over
    // an edge into a neighbouring cell. The local comparison gets a wider tolerance for the same
    // error.
    for (Vector3Int c : {Vector3Int{0, 0, 0}, Vector3Int{3, -2, 0}, Vector3Int{-4, 5, 0}}) {
        const Vector3 screen = scene->WorldToScreen(scene->GetCellCenterWorld(c));
        EXPECT_EQ(scene->ScreenToCell(screen), c);
        ExpectNear(scene->ScreenToLocal(screen), scene->GetCellCenterLocal(c), 1e-3f);
    }
    ExpectNear(scene->CellToScreen({0, 0, 0}), scene->WorldToScreen(scene->CellToWorld({0, 0, 0})));
}

TEST_F(TilemapScene, TilemapsByPathNewTilemapAndSetTiles) {
    auto* scene = MakeScene("Town");
    auto* layers = engine::GameObject::Create("Layers", scene->GetGrid()->GetTransform());
    auto* ground = engine::GameObject::Create("Ground", layers->GetTransform())->AddComponent<engine::Tilemap>();
    ground->GetGameObject()->AddComponent<engine::TilemapRenderer>();
    // Paths are resolved from the grid's transform, not from the scene root.
    EXPECT_EQ(scene->GetTilemap("Layers/Ground"), ground);
    EXPECT_EQ(scene->GetTilemap("Layers"), nullptr);  // no tilemap on it
    EXPECT_EQ(scene->GetTilemap("Nope"), nullptr);
    EXPECT_EQ(scene->GetTilemapRenderer("Nope"), nullptr);

    auto* road = scene->NewTilemap("Road", 3, 7);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->GetTransform()->GetParent(), scene->GetGrid()->GetTransform());
    // Made at run time: hidden and never saved with the scene; an existing tilemap keeps its flags.
    EXPECT_EQ(road->GetGameObject()->GetHideFlags(), engine::HideFlags::HideAndDontSave);
    EXPECT_EQ(ground->GetGameObject()->GetHideFlags(), engine::HideFlags::None);
    EXPECT_EQ(scene->NewTilemap("Road", 4, 8), road);  // existing: the sorting values are re-applied
    auto* renderer = scene->GetTilemapRenderer("Road");
    EXPECT_EQ(renderer->GetSortingLayerID(), 4);
    EXPECT_EQ(renderer->GetSortingOrder(), 8);
    EXPECT_EQ(renderer->GetSortOrder(), engine::TilemapRenderer::SortOrder::TopRight);
    // An existing tilemap is found by its whole path and returned, so no second object is made.
    EXPECT_EQ(scene->NewTilemap("Layers/Ground", 1, 1), ground);
    // A path name is made as that path, reusing what exists, and found again by the same name.
    auto* fog = scene->NewTilemap("Layers/Sky/Fog", 2, 2);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(scene->GetTilemap("Layers/Sky/Fog"), fog);
    EXPECT_EQ(fog->GetTransform()->GetParent()->GetParent(), layers->GetTransform());
    EXPECT_EQ(scene->NewTilemap("Layers/Sky/Fog", 2, 2), fog);

    engine::Tile tile;
    scene->SetTiles("Road", {{1, 1, 0}, {2, 1, 0}}, &tile);
    // The tilemap hands back the very pointer it was given, so the tile belongs to the caller.
    EXPECT_EQ(road->GetTile({2, 1, 0}), &tile);
    // A null tile clears the listed cells.
    scene->SetTiles("Road", {{1, 1, 0}}, nullptr);
    EXPECT_EQ(road->GetTile({1, 1, 0}), nullptr);
    engine::LogCapture log;
    // An unknown name creates no tilemap; the call ends with a log entry that carries the name.
    scene->SetTiles("Missing", {{1, 1, 0}}, &tile);
    EXPECT_TRUE(log.Contains("SetTiles tilemap==null name:Missing"));
}

TEST_F(TilemapScene, PointTargetsBeforeCellTargetsSortedStably) {
    auto* scene = MakeScene("Town");
    Frames(1);
    auto* lowGo = At("low", -1);
    auto* highGo = At("high", 5);
    auto* firstGo = At("first", 2);
    auto* secondGo = At("second", 2);
    // The sort index is compared before y: the third target has the lowest y, -9, but its index 3
    // puts it behind the two with index 0.
    PlainPointTarget high(highGo, 0), low(lowGo, 0), later(At("later", -9), 3);
    scene->AddTouchTarget(&later);
    scene->AddTouchTarget(&high);
    scene->AddTouchTarget(&low);
    scene->AddTouchTarget(&low);  // listed once
    EXPECT_EQ(scene->GetScreenTarget({400, 300, 0}, -1), lowGo);  // equal index: lower y first
    // Adding the same target twice must leave one entry, otherwise a single query could ask it
    // more than once.
    EXPECT_EQ(low.asked, 1);

    // Equal on both keys: registration order decides, every time.
    PlainPointTarget first(firstGo, -1), second(secondGo, -1);
    scene->AddTouchTarget(&first);
    scene->AddTouchTarget(&second);
    // Repeated because an unstable sort could swap equal entries between queries.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene->GetTouchTarget({0, 0, 0}, -1), firstGo);
    scene->RemoveTouchTarget(&first);
    EXPECT_EQ(scene->GetTouchTarget({0, 0, 0}, -1), secondGo);

    // No point target hit: the cell registry answers for the cell under the point.
    for (PlainPointTarget* t : {&high, &low, &later, &second}) t->hit = false;
    auto* cellGo = At("cell", 0);
    // The cell is computed from the same screen point that is queried below, so the test doesn't
    // depend on where the camera stands.
    PlainCellTarget cellTarget(cellGo, scene->ScreenToCell({400, 300, 0}));
    scene->AddTouchTargetCell(&cellTarget);
    EXPECT_EQ(scene->GetScreenTarget({400, 300, 0}, -1), cellGo);
    // One point target that hits is enough to win over the cell target, which still matches.
    high.hit = true;
    EXPECT_EQ(scene->GetScreenTarget({400, 300, 0}, -1), highGo);
    scene->RemoveTouchTargetCell(&cellTarget);
    high.hit = false;
    EXPECT_EQ(scene->GetScreenTarget({400, 300, 0}, -1), nullptr);
}

namespace {
// Both a component and a touch target, so destroying its object destroys the registered target as
// well. It hits everywhere, which leaves the choice to the order alone.
struct ComponentTarget : engine::Behaviour, VIror::ITouchTarget {
    bool GetTouchTarget(Vector3, int) override { return true; }
    int GetTouchTargetSortIndex() override { return 0; }
    engine::GameObject* gameObject() const override { return GetGameObject(); }
};
}  // namespace

TEST_F(TilemapScene, DestroyedComponentTargetDropsOut) {
    auto* scene = MakeScene("Town");
    auto* a = engine::GameObject::Create("a")->AddComponent<ComponentTarget>();
    auto* bGo = engine::GameObject::Create("b");
    auto* b = bGo->AddComponent<ComponentTarget>();
    scene->AddTouchTarget(a);
    scene->AddTouchTarget(b);
    EXPECT_EQ(scene->GetTouchTarget({}, -1), a->GetGameObject());
    // Destroyed without RemoveTouchTarget. The scene must drop the entry by itself, or the next
    // query would call into a deleted component.
    engine::Object::DestroyImmediate(a->GetGameObject());
    EXPECT_EQ(scene->GetTouchTarget({}, -1), bGo);
}

TEST_F(TilemapScene, WalkableObjectsInOrderOfAddition) {
    auto* scene = MakeScene("Town");
    // Returns the object still inactive. An object gets listed when it is activated, so the caller
    // decides the order.
    auto make = [&](Vector3Int pos, Vector3Int size, bool walkable) {
        auto* go = engine::GameObject::Create("obj");
        go->SetActive(false);
        auto* o = go->AddComponent<VIror::SceneObjectComp>();
        o->SetCellPos(pos);
        o->SetCellSize(size);
        o->SetIsWalkable(walkable);
        return o;
    };
    auto* a = make({0, 0, 0}, {2, 2, 1}, true);
    auto* b = make({1, 1, 0}, {2, 2, 1}, true);
    a->GetGameObject()->SetActive(true);
    b->GetGameObject()->SetActive(true);
    // The footprints cover cells 0 to 1 and 1 to 2 on both axes and share (1, 1, 0). The one
    // listed first wins there.
    EXPECT_EQ(scene->GetWalkableObject({1, 1, 0}), a);
    EXPECT_EQ(scene->GetWalkableObject({2, 2, 0}), b);
    EXPECT_EQ(scene->GetWalkableObject({3, 3, 0}), nullptr);
    scene->AddWalkableObject(a);  // listed once
    // One removal is enough although the object was added twice; a second entry would keep
    // answering for (1, 1, 0).
    scene->RemoveWalkableObject(a);
    EXPECT_EQ(scene->GetWalkableObject({1, 1, 0}), b);
    auto* c = make({5, 5, 0}, {1, 1, 1}, false);
    engine::LogCapture log;
    // The message doesn't stop the call: the object is listed all the same, as the last check
    // shows.
    scene->AddWalkableObject(c);
    EXPECT_TRUE(log.Contains("AddWalkableObject obj.IsWalkable == false"));
    EXPECT_FALSE(c->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(scene->GetWalkableObject({5, 5, 0}), nullptr);  // not active: its bounds are still unset
    EXPECT_TRUE(scene->IsWalkableListed(c));
}

TEST_F(TilemapScene, EnablingTwoScenesSwitchesCamerasAndFiresActivation) {
    int active = 0, inactive = 0;
    // The counters catch the static activation events, so they see the changes of both scenes
    // together.
    VIror::SceneContext::OnSceneActive.Add([&] { ++active; });
    VIror::SceneContext::OnSceneDeactive.Add([&] { ++inactive; });
    auto* defaultCamGo = engine::GameObject::Create("Default");
    VIror::GameContext::DefaultCamera = defaultCamGo->AddComponent<engine::Camera>();

    auto* a = MakeScene("A");
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), a);
    EXPECT_FALSE(defaultCamGo->IsActiveSelf());
    // Enabling the first scene may have counted already; from here on the count belongs to the
    // second scene alone.
    active = 0;
    auto* b = MakeScene("B");
    EXPECT_EQ(active, 1);
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), b);
    // Enabling a scene switches off the other scene's camera object but not the other scene, so
    // two scenes can be enabled with one camera active.
    EXPECT_FALSE(a->GetSceneCamera()->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(b->GetSceneCamera()->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(a->IsActiveAndEnabled());  // the first scene stays enabled

    b->SetEnabled(false);
    // One in total: taking over from the first scene raised no deactivation event, only disabling
    // the current scene did.
    EXPECT_EQ(inactive, 1);
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), nullptr);
    // The first scene's camera is not brought back, even though that scene is still enabled. The
    // default camera takes over until a scene is enabled again.
    EXPECT_FALSE(a->GetSceneCamera()->GetGameObject()->IsActiveSelf());
    EXPECT_FALSE(b->GetSceneCamera()->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(defaultCamGo->IsActiveSelf());
    // In game mode the current scene falls back to the search, which finds A.
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), a);
}

TEST_F(TilemapScene, EnablingOverASceneWithoutCameraWorks) {
    // The second argument leaves out the scene camera, so switching to and from this scene has to
    // cope with a null one.
    auto* a = MakeScene("A", false);
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), a);
    auto* b = MakeScene("B");
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), b);
    b->SetEnabled(false);
    // Both scenes are off at this point, so the last step enables a scene without a camera while
    // there is no current scene.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), a);
}

TEST_F(TilemapScene, CameraCallbacksReachTheHandlerOnlyWhileEnabled) {
    auto* scene = MakeScene("Town");
    RecordSceneEvents({VIror::SceneEvent::SceneTouchBegin});
    auto* cam = scene->GetSceneCamera();
    // Waking the scene has already bound its handler, once for each callback.
    EXPECT_EQ(cam->OnTouchBegin.Count(), 1u);
    EXPECT_EQ(cam->OnTouchMove.Count(), 1u);
    scene->OnSetInputEvent(true);  // binding twice is one binding
    EXPECT_EQ(cam->OnTouchBegin.Count(), 1u);
    scene->SetEnabled(false);
    EXPECT_EQ(cam->OnTouchBegin.Count(), 0u);
    EXPECT_EQ(cam->OnTouchMovePinch.Count(), 0u);
    // Disabling removed the handlers and enabling binds them again. The press must then post one
    // event: a missing binding would give none, a doubled one two.
    scene->SetEnabled(true);
    input->Press(0, {400, 300});
    Frames(1);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin"));
}

TEST_F(TilemapScene, DestructionEmptiesRegistriesAndUnloadsTheBlock) {
    const std::string data = BlockRecord(0, 0, 2, 2, 4);
    auto* scene = MakeScene("Town", true, &data);
    // The target belongs to the test and outlives the scene, so the scene must let go of it
    // without deleting it.
    PlainPointTarget t(At("t", 0), 0);
    scene->AddTouchTarget(&t);
    engine::Object::DestroyImmediate(scene->GetGameObject());
    EXPECT_EQ(VIror::SceneContext::CurrentTilemapSceneRaw.Get(), nullptr);
    // Emptying the registries doesn't ask the targets anything.
    EXPECT_EQ(t.asked, 0);
}

// Scripts reach the scene through the registrations: the current scene, its conversions and
// targets, and the touch events on the scene bus with their payload.
TEST_F(TilemapScene, ScriptsQueryTheSceneAndHearTouchEvents) {
    auto* scene = MakeScene("Town");
    auto* targetGo = engine::GameObject::Create("Box");
    auto* cell = targetGo->AddComponent<VIror::ObjectBoundCellComp>();
    // With no rectangles set, the component covers just this source cell, the one the script
    // queries.
    cell->SetCellSrcPos({3, 4, 0});
    auto* obj = targetGo->AddComponent<VIror::SceneObjectComp>();
    obj->SetCellSize({2, 3, 1});
    engine::lua::LuaEnv lua;
    // The components are handed over as globals before the script runs, because its first lines
    // already use them.
    lua.SetGlobal("cellTarget", cell);
    lua.SetGlobal("obj", obj);
    // The script collects its answers as text in the global table got, so that one joined string
    // can be compared at the end. Its listener stays registered after DoString returns and adds an
    // entry for each touch event below.
    lua.DoString(R"(
        got = {}
        local scene = VIror.SceneContext.CurrentTilemapScene
        scene:AddTouchTargetCell(cellTarget)
        local c = scene:LocalToCell(engine.Vector3(0.49, 0.24, 0))
        got[#got + 1] = tostring(c)
        got[#got + 1] = tostring(scene:CellToLocalCenter(engine.Vector3Int(0, 0, 0)))
        local hit = scene:GetTouchTargetByCell(engine.Vector3Int(3, 4, 0), VIror.SceneTouchMask.ALL)
        got[#got + 1] = hit and hit.name or "none"
        obj.Dir = VIror.SceneObjectDirType.Mirror
        got[#got + 1] = tostring(obj.CellBounds.size)
        local function log(ctx)
            local e = ctx.data
            got[#got + 1] = ctx.type .. " " .. tostring(e.hasMoved)
        end
        for _, key in ipairs({VIror.SceneEvent.SceneTouchBegin, VIror.SceneEvent.SceneTouchBeginMove,
                              VIror.SceneEvent.SceneTouchEnd}) do
            VIror.SceneContext.EventManager:AddEventListener(key, log)
        end
    )");
    // A frame follows every input step, so that press, move and release are seen as separate
    // changes. The move of 30 pixels is large enough to count as a drag.
    input->Press(0, {400, 300});
    Frames(1);
    input->Move(0, {430, 300});
    Frames(1);
    input->Release(0);
    Frames(1);
    // The first four parts come from the direct calls: the cell below the edge, the centre of cell
    // 0, the object that was hit, and the size 2 by 3 swapped by mirroring. The rest are the
    // events. SceneTouchBegin appears under its text "SceneStateTouchBegin", and hasMoved is true
    // from the first move on.
    EXPECT_EQ(lua.Eval<std::string>("return table.concat(got, '|')"),
              "Vector3Int(0, -1, 0)|Vector3(0, 0.25, 0)|Box|Vector3Int(3, 2, 1)|"
              "SceneStateTouchBegin false|SceneTouchBeginMove true|SceneTouchEnd true");
    // The script's listener left preventCameraMove alone, so the camera followed the drag.
    EXPECT_NE(scene->GetSceneCamera()->GetCenter().x, 0.0f);  // the drag panned
}

// A scene document sets the serialized fields of the scene root, its camera and its objects, and
// the scene wakes with them: grid, camera, zoom range and bounds, footprints, cell rectangles.
TEST_F(TilemapScene, DocumentSetsTheSerializedFieldsBeforeTheSceneWakes) {
    // A reference names an object by id and a component on it by type, and it may point to an
    // object further down in the text, as the scene's own fields do. All fields therefore have to
    // be set before any component wakes.
    auto doc = engine::SceneDocument::Parse(R"({"objects": [
      {"id": 1, "name": "Doc",
       "components": [{"type": "VIror.TilemapScene", "fields": {
         "_grid": {"ref": 2, "component": "engine.Grid"},
         "_sceneCamera": {"ref": 3, "component": "VIror.SceneCamera"}}}],
       "children": [
         {"id": 2, "name": "Grid", "components": [{"type": "engine.Grid"}],
          "children": [{"id": 4, "name": "Ground", "components": [{"type": "engine.Tilemaps.Tilemap"}]}]},
         {"id": 3, "name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
          "components": [{"type": "engine.Camera"},
                         {"type": "VIror.SceneCamera", "fields": {
                           "_camera": {"ref": 3, "component": "engine.Camera"},
                           "_cameraOrthSize": {"min": 2, "max": 5}, "_defaultCameraOrthSize": 3,
                           "_sceneBound": [-8, 8, -1, 9]}}]},
         {"id": 5, "name": "House",
          "components": [{"type": "VIror.SceneObjectComp",
                          "fields": {"_configId": 7, "_srcPos": [2, 3, 0], "_srcSize": [2, 3, 1], "_dir": 1}},
                         {"type": "VIror.ObjectConfigComp", "fields": {"_type": "house", "_centerPos": [1, 2, 0]}},
                         {"type": "VIror.ObjectBoundCellComp", "fields": {"_mask": 2, "_srcPos": [4, 4, 0],
                           "_localBoundsList": [{"position": [1, 0, 0], "size": [2, 3, 1]}]}},
                         {"type": "VIror.ObjectBoundComp", "fields": {"_mask": 1}}]}
       ]}]})",
                                            "doc");
    auto roots = doc->Build(nullptr, nullptr, nullptr);
    ASSERT_EQ(roots.size(), 1u);
    auto* scene = roots[0]->GetComponent<VIror::TilemapScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), scene);
    ASSERT_NE(scene->GetGrid(), nullptr);
    EXPECT_NE(scene->GetTilemap("Ground"), nullptr);
    VIror::SceneCamera* cam = scene->GetSceneCamera();
    ASSERT_NE(cam, nullptr);
    // The default size 3 lies within the range of 2 to 5 and is taken over unchanged.
    EXPECT_EQ(cam->GetorthographicSize(), 3.0f);
    EXPECT_EQ(cam->GetCameraOrthSizeRange().max, 5.0f);
    EXPECT_EQ(cam->GetSceneBound(), (engine::Vector4{-8, 8, -1, 9}));
    engine::GameObject* house = roots[0]->GetTransform()->Find("House")->GetGameObject();
    auto* obj = house->GetComponent<VIror::SceneObjectComp>();
    EXPECT_EQ(obj->GetConfigId(), 7);
    // Start (2, 3, 0) and size (3, 2, 1): direction 1 has already swapped the authored 2 by 3.
    EXPECT_EQ(obj->GetCellBounds(), (engine::BoundsInt{2, 3, 0, 3, 2, 1}));  // mirrored footprint
    EXPECT_EQ(house->GetComponent<VIror::ObjectConfigComp>()->GetType(), "house");
    auto* cells = house->GetComponent<VIror::ObjectBoundCellComp>();
    EXPECT_EQ(cells->GetTouchMask(), 2);
    // The rectangle starts at (4 + 1, 4 + 0) and is 2 by 3, so it covers x 5 to 6 and y 4 to 6.
    // (6, 6, 0) is its last cell, and the source cell (4, 4, 0) is outside.
    EXPECT_TRUE(cells->Contains({6, 6, 0}));
    EXPECT_FALSE(cells->Contains({4, 4, 0}));
    EXPECT_EQ(house->GetComponent<VIror::ObjectBoundComp>()->GetTouchMask(), 1);
}

// Components reach the scene's interface parameters from scripts, each seen through its own
// interface base (a wrong pointer would answer for the wrong object or crash under the sanitizers);
// the interface classes offer their members, and a destroyed component is refused.
TEST_F(TilemapScene, ScriptsRegisterComponentsThroughTheirTouchInterfaces) {
    MakeScene("Town");
    auto* pointGo = engine::GameObject::Create("Point");
    pointGo->AddComponent<engine::BoxCollider2D>();
    auto* point = pointGo->AddComponent<VIror::ObjectBoundComp>();
    // All bits are set, so the mask can't be the reason for a miss.
    point->SetTouchMask(-1);
    auto* cellGo = engine::GameObject::Create("Cells");
    auto* cell = cellGo->AddComponent<VIror::ObjectBoundCellComp>();
    cell->SetCellSrcPos({3, 4, 0});
    auto* goneGo = engine::GameObject::Create("Gone");
    auto* gone = goneGo->AddComponent<VIror::ObjectBoundComp>();
    engine::lua::LuaEnv lua;
    lua.SetGlobal("point", point);
    lua.SetGlobal("cell", cell);
    lua.SetGlobal("gone", gone);
    // Destroyed only after Lua has received it. The script then holds a reference to a dead
    // component, which is the case that has to end in an error and not in a call through a stale
    // pointer.
    engine::Object::DestroyImmediate(goneGo);
    // The call with the destroyed component runs inside pcall, whose second result is the error
    // text. Without pcall the error would end the script before the removal is checked.
    lua.DoString(R"(
        local scene = VIror.SceneContext.CurrentTilemapScene
        scene:AddTouchTarget(point)
        scene:AddTouchTargetCell(cell)
        pointHit = scene:GetTouchTarget(engine.Vector3(0, 0, 0), -1).name
        cellHit = scene:GetTouchTargetByCell(engine.Vector3Int(3, 4, 0), -1).name
        sortIndex = point:GetTouchTargetSortIndex()
        owner = cell.gameObject.name
        refused = select(2, pcall(function() scene:AddTouchTarget(gone) end))
        scene:RemoveTouchTarget(point)
        afterRemove = scene:GetTouchTarget(engine.Vector3(0, 0, 0), -1) == nil
    )");
    EXPECT_EQ(lua.GetGlobal<std::string>("pointHit"), "Point");
    EXPECT_EQ(lua.GetGlobal<std::string>("cellHit"), "Cells");
    EXPECT_EQ(lua.GetGlobal<int>("sortIndex"), 2);
    EXPECT_EQ(lua.GetGlobal<std::string>("owner"), "Cells");
    // The refusal is recognised by one word of the message, so the rest of its wording may change.
    EXPECT_THAT(lua.GetGlobal<std::string>("refused"), testing::HasSubstr("destroyed"));
    EXPECT_TRUE(lua.GetGlobal<bool>("afterRemove"));
    const auto* iface = engine::lua::Registry::Get().FindByPath("VIror.ITouchTarget");
    ASSERT_NE(iface, nullptr);
    // The type registration has to name the interface as a base, so that a component is accepted
    // where the scene expects the interface.
    EXPECT_TRUE(engine::lua::Registry::Get().FindByPath("VIror.ObjectBoundComp")->IsA(iface));
}

// Point targets whose hit rectangles the scene keeps: each change after a query (a move of the
// target or of its parent, a resize, the collider swapped for another) must be seen by the next
// query, and a target without a rectangle is still asked.
TEST_F(TilemapScene, KeptHitRectanglesFollowEveryChange) {
    auto* scene = MakeScene("Town");
    auto* parent = engine::GameObject::Create("Parent");
    auto* go = engine::GameObject::Create("Box", parent->GetTransform());
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    auto* bound = go->AddComponent<VIror::ObjectBoundComp>();
    bound->SetTouchMask(-1);
    // Sort index 3 places it behind the box, whose index is 2, so it is reached when the box is
    // missed.
    PlainPointTarget plain(engine::GameObject::Create("Plain"), 3);
    plain.hit = false;
    scene->AddTouchTarget(bound);
    scene->AddTouchTarget(&plain);
    auto hitAt = [&](float x, float y) {
        engine::GameObject* hit = scene->GetTouchTarget({x, y, 0}, -1);
        return hit ? hit->GetName() : std::string("none");
    };
    EXPECT_EQ(hitAt(0, 0), "Box");
    EXPECT_EQ(hitAt(5, 0), "none");
    // Taken after two queries, so that the later comparison counts only what the changes and
    // queries below add.
    const int askedBefore = plain.asked;
    // The query at the old place matters as much as the one at the new place: a rectangle left
    // behind would still let the box be hit, or hide it where it is now.
    go->GetTransform()->SetLocalPosition({5, 0, 0});
    EXPECT_EQ(hitAt(5, 0), "Box");
    EXPECT_EQ(hitAt(0, 0), "none");
    // The target's own local position stays (5, 0); only its parent moves, which puts the box at
    // (5, 10) in the world.
    parent->GetTransform()->SetPosition({0, 10, 0});
    EXPECT_EQ(hitAt(5, 10), "Box");
    EXPECT_EQ(hitAt(5, 0), "none");
    box->SetSize({4, 1});
    // With a width of 4 the box reaches from x 3 to 7. The former width of 1 would have ended at
    // 5.5.
    EXPECT_EQ(hitAt(6.8f, 10), "Box");
    // The circle is added before the box is destroyed, so the target has a collider at every
    // moment in between.
    auto* circle = go->AddComponent<engine::CircleCollider2D>();
    circle->SetRadius(3);
    engine::Object::DestroyImmediate(box);
    // The circle around (5, 10) reaches up to y 13, while the old box ended at 10.5.
    EXPECT_EQ(hitAt(5, 12.5f), "Box");  // inside the circle, outside the old box
    EXPECT_GT(plain.asked, askedBefore);  // no rectangle: asked at every query
    plain.hit = true;
    // Far away from every collider, so only a target that is asked without a rectangle can answer.
    EXPECT_EQ(hitAt(100, 100), "Plain");
}

// Targets moving, resizing, switching their colliders off and on, and dying between taps (one at
// a time, a parent carrying a group, and a burst of more moves than the scene's change log keeps):
// every tap answers what a plain scan of the targets in registration order, sorted by local y,
// answers with each collider's own test.
TEST_F(TilemapScene, TapsAfterMovesAnswerThePlainScanInListOrder) {
    auto* scene = MakeScene("Town");
    auto* group = engine::GameObject::Create("Group");
    // A fixed seed repeats the same sequence in every run, so the round and point in a failure
    // message lead back to the same state.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> place(-6, 6), size(0.2f, 3);
    // Keeps the local y as it was at registration, since that value gives the order even after the
    // target has moved.
    struct Target {
        engine::GameObject* go;
        engine::BoxCollider2D* box;
        float localY;
    };
    std::vector<Target> targets;
    for (int i = 0; i < 80; ++i) {
        // Every fourth target, 20 of the 80, hangs under the group, so a single move of the group
        // shifts them all.
        auto* go = engine::GameObject::Create("t" + std::to_string(i), i % 4 == 0 ? group->GetTransform() : nullptr);
        go->GetTransform()->SetLocalPosition({place(rng), place(rng), 0});
        auto* box = go->AddComponent<engine::BoxCollider2D>();
        box->SetSize({i == 5 ? 40.0f : size(rng), size(rng)});  // one too large for the cells
        auto* bound = go->AddComponent<VIror::ObjectBoundComp>();
        bound->SetTouchMask(-1);
        scene->AddTouchTarget(bound);
        targets.push_back({go, box, go->GetTransform()->GetLocalPosition().y});
    }
    // Its index 3 is higher than the 2 of the bounds, so it comes last and is asked only when no
    // box was hit.
    PlainPointTarget plain(engine::GameObject::Create("Plain"), 3);  // no rectangle, never hit
    plain.hit = false;
    scene->AddTouchTarget(&plain);
    // The scene's order: sorted once by local y when first asked, kept while targets move.
    std::stable_sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.localY < b.localY; });
    // Made after the sort, because its indices must match the sorted list.
    std::vector<bool> dead(targets.size());
    // The reference answer: the first living target in list order whose own collider contains the
    // point, without use of any kept rectangle.
    auto scan = [&](engine::Vector2 p) {
        for (size_t i = 0; i < targets.size(); ++i)
            if (!dead[i] && targets[i].box->OverlapPoint(p)) return targets[i].go->GetName();
        return std::string("none");
    };
    auto tap = [&](engine::Vector2 p) {
        engine::GameObject* hit = scene->GetTouchTarget({p.x, p.y, 0}, -1);
        return hit ? hit->GetName() : std::string("none");
    };
    int hits = 0;
    // A failed ASSERT_EQ leaves only this lambda, not the test, so later rounds still run and the
    // two checks at the end are likely to fail as well.
    auto tapAround = [&](int round) {
        for (int k = 0; k < 6; ++k) {
            const engine::Vector2 p{place(rng), place(rng)};
            const std::string expected = scan(p);
            ASSERT_EQ(tap(p), expected) << "round " << round << " at " << p.x << ", " << p.y;
            // Counts the taps that hit a box; both final checks need this number.
            hits += expected != "none";
        }
    };
    // A first round of taps before any change, so that the scene has its order and rectangles in
    // place when the first move comes.
    tapAround(-1);
    std::uniform_int_distribution<size_t> pick(0, targets.size() - 1);
    for (int round = 0; round < 300; ++round) {
        // A destroyed target is skipped by stepping to the next living one, wrapping at the end.
        // The search ends because few targets die, 9 of the 80 over all rounds.
        size_t i = pick(rng);
        while (dead[i]) i = (i + 1) % targets.size();
        Target& t = targets[i];
        // The remainder picks one kind of change a round. Remainders 4, 5 and 6 move a single
        // target, so moves are the most frequent.
        switch (round % 7) {
            // Divided by 3, the offset stays within 2 units, which keeps the group's targets near
            // the area that is tapped.
            case 0: group->GetTransform()->SetPosition({place(rng) / 3, place(rng) / 3, 0}); break;
            case 1: t.box->SetSize({size(rng), size(rng)}); break;
            case 2: t.box->SetEnabled(!t.box->IsEnabled()); break;
            case 3:
                // Reached with a round divisible by 5 and a remainder of 3, as in rounds 10, 45
                // and 80. In the other rounds of this case nothing changes, so the taps test an
                // unchanged scene.
                if (round % 5 == 0) {
                    engine::Object::DestroyImmediate(t.go);
                    dead[i] = true;
                }
                break;
            default: t.go->GetTransform()->SetLocalPosition({place(rng), place(rng), 0});
        }
        tapAround(round);
    }
    // No tap comes in between, so nearly 8000 moves pile up before the scene is asked again. The
    // scene can't replay them one by one and has to find the current places in another way.
    for (int n = 0; n < 9000; ++n) {  // each move read back, so each one is logged
        const size_t i = static_cast<size_t>(n) % targets.size();
        if (dead[i]) continue;
        targets[i].go->GetTransform()->SetLocalPosition({place(rng), place(rng), 0});
        (void)targets[i].go->GetTransform()->LocalToWorld();
    }
    // These taps would return old places if any of the piled-up moves had been lost.
    tapAround(1000);
    // Guards against an empty comparison: if nearly all taps missed, both sides would agree on
    // "none" and prove little.
    EXPECT_GT(hits, 300);
    // There were 302 rounds of 6 taps: one before the changes, 300 during them and one after the
    // burst, 1812 in all. Each tap that hit no box must have asked the plain target exactly once,
    // and no other tap may have reached it.
    EXPECT_EQ(plain.asked, 6 * 302 - hits);  // no rectangle: asked at every tap that nothing else took
}
