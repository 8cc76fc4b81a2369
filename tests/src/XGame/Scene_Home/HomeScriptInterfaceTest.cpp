// The home city's classes as the scripts see them: every row of the scripting interface table for
// them is registered with its access, and a few calls reach the real objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../../VIror/Lua/LuaFixture.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/tilemap/Grid.h"
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Registry.h"

namespace {

// The match is by prefix at position 0, so "VIror.MainScene" also takes VIror.MainSceneBlock and
// VIror.MainSceneMgr, and a new class whose name begins with one of these is checked without a
// change here.
bool Ours(const std::string& cls) {
    for (const char* p : {"VIror.MainScene", "VIror.BuildingObjectData", "VIror.RegionObjectData", "VIror.Building",
                          "VIror.MapCell", "VIror.MCSafety", "VIror.XTilePair", "VIror.XTerrainTile",
                          "VIror.XSceneTerrain", "VIror.SceneRegionComp", "VIror.SceneObjectAudio"})
        if (cls.rfind(p, 0) == 0) return true;
    return false;
}

// Searches the class's own methods first and then its bases recursively, so a table row that names
// an inherited method still passes. A null class gives false.
bool HasMethod(const engine::lua::ClassInfo* c, const std::string& name) {
    if (!c) return false;
    if (c->methods.count(name)) return true;
    for (const auto* b : c->bases)
        if (HasMethod(b, name)) return true;
    return false;
}

}  // namespace

// Adds nothing of its own: Env() and Global() come from LuaHostTest, and the tests below use them
// to run a script and read back its globals.
class HomeScriptInterface : public LuaHostTest {};

// Each row of the table is class, member, kind and access, split by tabs. The kind picks where the
// member is looked up; a kind that none of the branches names only has its class checked.
TEST_F(HomeScriptInterface, EveryTableRowIsRegistered) {
    const char* source = std::getenv("VI_SOURCE_DIR");
    // Has to stop the test here, since building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/tests/src/VIror/Lua/ScriptInterface.tsv");
    const auto& registry = engine::lua::Registry::Get();
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string cls, member, kind, access;
        std::getline(fields, cls, '\t');
        std::getline(fields, member, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, access, '\t');
        // Skipped before the count, so rows holds only the rows of the home classes.
        if (!Ours(cls)) continue;
        ++rows;
        SCOPED_TRACE(cls + " " + member + " " + kind);
        // Enums live in a list of their own and not among the classes. For an enum-value row cls
        // is the path of the enum and member the name of the value.
        if (kind == "enum" || kind == "enum-value") {
            const engine::lua::EnumInfo* found = nullptr;
            for (const auto& e : registry.Enums())
                if (e.path == cls) found = &e;
            // An ASSERT leaves the whole test, so the first unregistered enum or class ends the
            // walk, while the EXPECT checks let later rows report too.
            ASSERT_NE(found, nullptr);
            if (kind == "enum-value") {
                bool has = false;
                for (const auto& [name, value] : found->values) has = has || name == member;
                EXPECT_TRUE(has);
            }
            // An enum has no ClassInfo, so going on to FindByPath would fail the row.
            continue;
        }
        const engine::lua::ClassInfo* c = registry.FindByPath(cls);
        ASSERT_NE(c, nullptr);
        if (kind == "method") {
            EXPECT_TRUE(HasMethod(c, member));
        }
        if (kind == "property" || kind == "field") {
            const auto* m = c->FindMember(member);
            ASSERT_NE(m, nullptr);
            // Works in both directions: "rw" needs a setter, and with any other access text a
            // setter is a failure, so a read-only member made writable by accident is caught.
            EXPECT_EQ(m->set != nullptr, access == "rw");
        }
        if (kind == "static-property") {
            auto it = c->staticMembers.find(member);
            ASSERT_NE(it, c->staticMembers.end());
            EXPECT_EQ(it->second.set != nullptr, access == "rw");
        }
        if (kind == "constant") {
            bool has = false;
            for (const auto& k : c->constants) has = has || k.first == member;
            EXPECT_TRUE(has);
        }
    }
    // A table that cannot be opened yields no lines and would pass without a single check; the
    // lower bound turns that into a failure.
    EXPECT_GT(rows, 150);
}

// Values cross the border both ways here: a tile entry and a tile pair made by the script are read
// back, the pair also from the C++ object itself.
TEST_F(HomeScriptInterface, ScriptsReachTheRegistryAndTheRecords) {
    // The registry is a singleton and outlives a test, so it is dropped before and after, and
    // entries of one test do not meet those of another.
    VIror::MainSceneMgr::DestoryInstance();
    EXPECT_EQ(Env()->Eval<std::string>("return VIror.MainSceneMgr.Instance:GetTilemapNameWithTag(VIror.MainSceneMgr.RoadTag)"),
              "Ground/Road");
    auto* painter = engine::GameObject::Create("t")->AddComponent<VIror::XSceneTerrain>();
    Env()->SetGlobal("terrain", painter);
    Env()->DoString(R"(
        local mgr = VIror.MainSceneMgr.Instance
        mgr:AddTileCondfig(VIror.MainSceneMgr.FogTag, 2, "Assets/fog2", nil, {0.5}, nil)
        exclu = mgr:GetTileRes(VIror.MainSceneMgr.FogTag, 2).excluCode
        first = mgr:GetTileRes(VIror.MainSceneMgr.FogTag, 2).fConfig[0]
        local pair = VIror.XTilePair()
        pair.layer = 3
        terrain.TilePairList:Add(pair)
        pairCount = terrain.TilePairList.Count
        safety = VIror.MapCell(0, 0, 0, 1):GetMapCellSafety()
        land = VIror.BuildingPlaceType.LandAndRiver
    )", "home");
    // The nil exclusion list became code 0, and fConfig[0] is the first element, as indexes on
    // these lists start at zero in the script.
    EXPECT_EQ(Global<int>("exclu"), 0);
    EXPECT_FLOAT_EQ(Global<float>("first"), 0.5f);
    EXPECT_EQ(Global<int>("pairCount"), 1);
    ASSERT_EQ(painter->GetTilePairList()->size(), 1u);
    EXPECT_EQ(painter->GetTilePairList()->at(0)->layer, 3);
    // The cell's third argument is its degree, here 0. That is 4 below the degree with full
    // safety, at 3.75 a degree: 100 - 15 = 85.
    EXPECT_FLOAT_EQ(Global<float>("safety"), 85);
    EXPECT_EQ(Global<int>("land"), 3);
    VIror::MainSceneMgr::DestoryInstance();
}

TEST_F(HomeScriptInterface, TilemapsByTagAndByName) {
    auto* root = engine::GameObject::Create("Home");
    // Kept inactive until the grid is assigned, so that the scene does not wake without it.
    root->SetActive(false);
    auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
    auto* scene = root->AddComponent<VIror::MainScene>();
    scene->SetGridField(grid);
    root->SetActive(true);
    Env()->SetGlobal("scene", scene);
    // NewTilemap and GetTilemap take either a tag or a name. The map made by tag is also found as
    // "Unlock", the name the registry gives that tag, and the third argument of "Extra" ends up as
    // its sortingOrder.
    Env()->DoString(R"(
        scene:NewTilemap(VIror.MainSceneMgr.UnlockTag, 0, 2)
        byTag = scene:GetTilemap(VIror.MainSceneMgr.UnlockTag) ~= nil
        byName = scene:GetTilemap("Unlock") ~= nil
        made = scene:NewTilemap("Extra", 0, 1) ~= nil and scene:GetTilemapRenderer("Extra").sortingOrder == 1
    )", "tilemaps");
    EXPECT_TRUE(Global<bool>("byTag"));
    EXPECT_TRUE(Global<bool>("byName"));
    EXPECT_TRUE(Global<bool>("made"));
}

// The int-keyed maps reach the scripts as tables: the tag table's layers are the block's own byte
// lists (an edit reaches the block), a table written back replaces the block's table in tag
// order, and a tag's tile dictionary is a table of the registry's own entries, nil for none.
TEST_F(HomeScriptInterface, TagTableAndTileDictionariesAreTablesKeyedByInteger) {
    VIror::MainSceneMgr::DestoryInstance();
    auto block = std::make_shared<VIror::MainSceneBlock>();
    // The test keeps its own pointer to the bytes, which is how the script's write to layer[0] can
    // be seen below even after the block's table was replaced.
    auto road = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0, 1, 2});
    block->SetTileTagData({{VIror::MainSceneMgr::RoadTag, road}});
    Env()->SetGlobal("block", block);
    // "\1\1" is a Lua string of two bytes of value 1, taken as a byte list. The last statement
    // writes a table with a string key under pcall, and select(2, ...) keeps only the error text.
    Env()->DoString(R"(
        local tags = block.TileTagData
        local layer = tags[VIror.MainSceneMgr.RoadTag]
        layer[0] = 9
        roadCount = layer.Count
        missing = tags[VIror.MainSceneMgr.WallTag] == nil
        block.TileTagData = { [64] = "\1\1", [32] = "\2" }
        local mgr = VIror.MainSceneMgr.Instance
        mgr:AddRoadConfig(5, "Assets/road5")
        local dict = mgr:GetTilemapRes(VIror.MainSceneMgr.RoadTag)
        entryPath = dict[5].path
        dict[5].excluCode = 77
        noDict = mgr:GetTilemapRes(VIror.MainSceneMgr.PreviewTag) == nil
        badKey = select(2, pcall(function() block.TileTagData = { wall = "\1" } end))
    )", "maps");
    EXPECT_EQ((*road)[0], 9);
    EXPECT_EQ(Global<int>("roadCount"), 3);
    EXPECT_TRUE(Global<bool>("missing"));
    const auto& table = block->GetTileTagData();
    // Read after the whole script, so this also shows that the refused write left the table alone.
    // The road entry is gone because an assignment replaces the table instead of merging, and 32
    // comes before 64 although the script listed 64 first.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].first, 32);
    EXPECT_EQ(*table[0].second, std::vector<uint8_t>{2});
    EXPECT_EQ(table[1].first, 64);
    EXPECT_EQ(Global<std::string>("entryPath"), "Assets/road5");
    // The script changed the entry through its dictionary table, and the registry answers with the
    // new value, so the entries are shared and not copied.
    EXPECT_EQ(VIror::MainSceneMgr::Instance()->GetTileRes(VIror::MainSceneMgr::RoadTag, 5)->excluCode, 77);
    EXPECT_TRUE(Global<bool>("noDict"));
    EXPECT_THAT(Global<std::string>("badKey"), testing::HasSubstr("integer keys expected, got a key of type string"));
    VIror::MainSceneMgr::DestoryInstance();
}
