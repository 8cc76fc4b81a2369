/*
 * Tests two sets of static helpers on small object trees: component queries with switching of the
 * objects that carry a component, and the setting of one tile on a list of cells. The queries
 * return pointers to shared scratch lists, so the order of the calls decides how long a result may
 * be read. The helpers are also called with null objects and maps, which they accept.
 */
#include <gmock/gmock.h>

#include "VIror/Scene/TilemapUtil.h"
#include "XGame/Util/ComponentUtil.h"
#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"




namespace {
// Has no behaviour of its own; it only gives the queries a type to look for.
struct Marker : engine::Behaviour {};
}  // namespace

class ComponentUtil : public testing_support::EngineTest {};

// Two lists take turns, so a result survives one further query and is overwritten by the one after
// it. A caller that needs it for longer has to copy it.
TEST_F(ComponentUtil, ScratchListsAlternate) {
    auto* root = engine::GameObject::Create("root");
    auto* a = root->AddComponent<Marker>();
    auto* child = engine::GameObject::Create("child", root->GetTransform());
    auto* b = child->AddComponent<Marker>();
    auto* hidden = engine::GameObject::Create("hidden", root->GetTransform());
    auto* c = hidden->AddComponent<Marker>();
    // Being inactive, this object is left out of the search in children unless the last argument
    // is true, which is what adds `c` to the third result.
    hidden->SetActive(false);
    const auto type = VIror::ComponentUtil::TypeOf<Marker>();

    auto* first = VIror::ComponentUtil::GetComponents(root, type);
    EXPECT_THAT(*first, ::testing::ElementsAre(a));
    auto* second = VIror::ComponentUtil::GetComponentsInChildren(root, type, false);
    EXPECT_THAT(*second, ::testing::ElementsAre(a, b));
    EXPECT_THAT(*first, ::testing::ElementsAre(a));  // still valid after one further query
    auto* third = VIror::ComponentUtil::GetComponentsInChildren(root, type, true);
    EXPECT_EQ(third, first);  // the query after that reuses it
    EXPECT_THAT(*third, ::testing::ElementsAre(a, b, c));
    // Without an object the answer is null and not an empty list, so callers have to check it
    // before use.
    EXPECT_EQ(VIror::ComponentUtil::GetComponents(nullptr, type), nullptr);
    EXPECT_EQ(VIror::ComponentUtil::GetComponentsInChildren(nullptr, type, true), nullptr);
}

// Carriers are found at any depth: `deep` is switched although its parent `plain`, which has no
// Marker, is left alone.
TEST_F(ComponentUtil, SetActiveSelfChildrenTouchesOnlyCarriers) {
    auto* root = engine::GameObject::Create("root");
    auto* carrier = engine::GameObject::Create("carrier", root->GetTransform());
    carrier->AddComponent<Marker>();
    auto* plain = engine::GameObject::Create("plain", root->GetTransform());
    auto* deep = engine::GameObject::Create("deep", plain->GetTransform());
    deep->AddComponent<Marker>();
    VIror::ComponentUtil::SetActiveSelfChildren(root, VIror::ComponentUtil::TypeOf<Marker>(), false);
    EXPECT_TRUE(root->IsActiveSelf());
    EXPECT_FALSE(carrier->IsActiveSelf());
    EXPECT_TRUE(plain->IsActiveSelf());
    EXPECT_FALSE(deep->IsActiveSelf());
    VIror::ComponentUtil::SetActiveSelfChildren(root, VIror::ComponentUtil::TypeOf<Marker>(), true);  // inactive ones too
    EXPECT_TRUE(carrier->IsActiveSelf());
    EXPECT_TRUE(deep->IsActiveSelf());
    VIror::ComponentUtil::SetActiveSelfChildren(nullptr, VIror::ComponentUtil::TypeOf<Marker>(), false);
}

class TilemapUtil : public testing_support::EngineTest {};

TEST_F(TilemapUtil, OneTileOnEveryListedCell) {
    auto* grid = engine::GameObject::Create("Grid")->AddComponent<engine::Grid>();
    auto* map = engine::GameObject::Create("Ground", grid->GetTransform())->AddComponent<engine::Tilemap>();
    engine::Tile tile;
    // The cell (1, 0, 0) is listed twice but holds one tile, so three entries give two used tiles.
    VIror::TilemapUtil::SetTiles(map, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, &tile);
    EXPECT_EQ(map->GetTile({1, 0, 0}), &tile);
    EXPECT_EQ(map->GetUsedTilesCount(), 2);
    // An empty list changes nothing, even with a null tile; it does not mean clearing the map.
    VIror::TilemapUtil::SetTiles(map, {}, nullptr);
    EXPECT_EQ(map->GetUsedTilesCount(), 2);
    // A null tile empties the listed cells, which takes the count from 2 to 0.
    VIror::TilemapUtil::SetTiles(map, {{0, 0, 0}, {1, 0, 0}}, nullptr);
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
    VIror::TilemapUtil::SetTiles(nullptr, {{0, 0, 0}}, &tile);
}
