// Calls in the form scripts write them, where that form differs from the C++ one: pooled handles,
// format arguments, lists filled by the call, contexts given back.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "LuaFixture.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "engine/lua/Registry.h"
#include "engine/core/GameObject.h"

class ScriptForms : public LuaHostTest {};

// A handle that went back to the pool and was handed out again is a new handle to scripts: what
// a script does with the old userdata leaves the new holder's count alone.
TEST_F(ScriptForms, RetainAndReleaseOnAReusedHandleDoNothing) {
    auto handle = VIror::AssetObject::Create(nullptr);
    VIror::AssetObject* raw = handle.get();
    Env()->SetGlobal("old", raw);
    VIror::AssetObject::Release(std::move(handle));
    auto again = VIror::AssetObject::Create(nullptr);
    ASSERT_EQ(again.get(), raw);  // the pool hands the same object out again
    Env()->SetGlobal("new", again.get());
    Host()->DoString(R"(
        assert(not rawequal(old, new))
        old:Retain()
        oldReleased = old:Release()
        old:Release()
        new:Retain()
    )");
    EXPECT_FALSE(Global<bool>("oldReleased"));
    EXPECT_EQ(again->GetRefCount(), 2);
    again->Release();
    VIror::AssetObject::Release(std::move(again));
}

TEST_F(ScriptForms, ThrowAndAssertTakeAFormatAndItsArguments) {
    Host()->DoString(R"(
        local ok1, e1 = pcall(VIror.XDebug.Throw, "{0} of {1} failed", "step", 3)
        local ok2, e2 = pcall(VIror.XDebug.Assert, false, "cell {0},{1} blocked", 4, 5)
        local ok3, e3 = pcall(VIror.XDebug.Assert, false)
        local ok4 = pcall(VIror.XDebug.Assert, true, "never {formatted")
        local ok5, e5 = pcall(VIror.XDebug.Log, "{0}", 1, 2, {}, nil, true)
        VIror.XDebug.LogAssert("{0}", "not logged")
        result = table.concat({tostring(ok1), e1, tostring(ok2), e2, tostring(ok3), e3, tostring(ok4), tostring(ok5)}, "|")
        local ok6, e6 = pcall(VIror.XDebug.Log, 5)
        argError = e6
    )");
    EXPECT_EQ(Global<std::string>("result"),
              "false|step of 3 failed|false|cell 4,5 blocked|false|assertion failed|true|true");
    EXPECT_THAT(Global<std::string>("argError"), testing::HasSubstr("bad argument #1 to 'XDebug.Log' (string expected"));
    EXPECT_FALSE(log->Contains("not logged"));
}

// A context back in its pool reads nil everywhere; the pool's Get and Return are the scripts' too.
TEST_F(ScriptForms, EventContextGivenBackReadsNil) {
    Host()->DoString(R"(
        local events = VIror.EventManager()
        events:AddEventListener("Ping", function(context) kept = context end)
        events:DispatchEvent("Ping", 7)
        afterDispatch = tostring(kept.type) .. " " .. tostring(kept.data) .. " " .. tostring(kept.sender)
        local c = VIror.EventContext.Get()
        c.type = "Mine"
        c.data = 3
        before = c.type .. c.data
        VIror.EventContext.Return(c)
        afterReturn = tostring(c.type) .. " " .. tostring(c.data) .. " " .. tostring(c.sender)
        heard = events:InternalDispatchEvent("Ping", nil, 8) and kept ~= nil
    )");
    EXPECT_EQ(Global<std::string>("afterDispatch"), "nil nil nil");
    EXPECT_EQ(Global<std::string>("before"), "Mine3");
    EXPECT_EQ(Global<std::string>("afterReturn"), "nil nil nil");
    EXPECT_TRUE(Global<bool>("heard"));
}

// Scripts implement IUpdate with a function; dropping it takes it out of the Scheduler.
TEST_F(ScriptForms, SchedulerRunsAScriptIUpdate) {
    Host()->DoString(R"(
        calls, seen = 0, nil
        updater = VIror.IUpdate(function(param) calls = calls + 1 seen = param end)
        VIror.Scheduler.Instance:AddUpdate(updater, "p", false)
        VIror.Scheduler.Instance:Update()
        VIror.Scheduler.Instance:Update()
        VIror.Scheduler.Instance:RemoveUpdate(updater)
        VIror.Scheduler.Instance:Update()
    )");
    EXPECT_EQ(Global<int>("calls"), 2);
    EXPECT_EQ(Global<std::string>("seen"), "p");
    VIror::Scheduler::DestoryInstance();
}

// Any facing but Normal mirrors, and the facing written is the one read back.
TEST_F(ScriptForms, DirKeepsTheWrittenFacing) {
    Host()->DoString(R"(
        comp = engine.GameObject("house"):AddComponent(VIror.SceneObjectComp)
        comp.CellSize = engine.Vector3Int(2, 3, 1)
        comp.Dir = 2
        dir = comp.Dir
    )");
    EXPECT_EQ(Global<int>("dir"), 2);
    auto* comp = engine::GameObject::Find("house")->GetComponent<VIror::SceneObjectComp>();
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->GetCellBounds().size, engine::Vector3Int(3, 2, 1));  // mirrored: x and y swapped
    Host()->DoString("comp.Dir = 0");
    EXPECT_EQ(comp->GetCellBounds().size, engine::Vector3Int(2, 3, 1));
}

// A blocked start: the search has nothing to expand, and a negative budget is answered first.
TEST_F(ScriptForms, FindWithABlockedStartAnswersTheBudgetCheckFirst) {
    Host()->DoString(R"(
        local finder = VIror.AstartFinder()
        finder:LoadData(4, 1, '\0\0\0\0')
        local param = VIror.AstartParam()
        param.CheckBlock = true
        param.WeightFunc = function(layer, index) return index == 0 and -1 or 1 end
        finder:SetAstartParam(param)
        negative = finder:Find(engine.Vector3Int(0, 0, 0), engine.Vector3Int(3, 0, 0), -1)
        zero = finder:Find(engine.Vector3Int(0, 0, 0), engine.Vector3Int(3, 0, 0), 100)
    )");
    EXPECT_EQ(Global<int64_t>("negative"), 0xFFFFFFFFll);
    EXPECT_EQ(Global<int64_t>("zero"), 0);
}

// A script's weight function gets the finder's layer (the same list every time) and each cell's
// index; its errors and a result that is not an integer reach the caller of Find, and the finder
// searches again afterwards.
TEST_F(ScriptForms, WeightFunctionSeesTheLayerAndReportsItsErrors) {
    lua_State* L = Env()->GetState();
    const int top = lua_gettop(L);
    Host()->DoString(R"(
        local V = engine.Vector3Int
        local finder = VIror.AstartFinder()
        finder:LoadData(4, 1, '\1\2\3\4')
        local param = VIror.AstartParam()
        param.DirNum = 4
        local seen, layers = {}, {}
        param.WeightFunc = function(layer, index)
            seen[#seen + 1] = index .. "=" .. layer[index]
            layers[layer] = true
            return 0
        end
        finder:SetAstartParam(param)
        found = finder:Find(V(0, 0, 0), V(3, 0, 0), 100)
        cells = table.concat(seen, " ")
        distinct = 0
        for _ in pairs(layers) do distinct = distinct + 1 end
        param.WeightFunc = function(layer, index) if index == 2 then error("bad cell") end return 0 end
        ok1, err1 = pcall(finder.Find, finder, V(0, 0, 0), V(3, 0, 0), 100)
        param.WeightFunc = function() return "heavy" end
        ok2, err2 = pcall(finder.Find, finder, V(0, 0, 0), V(3, 0, 0), 100)
        param.WeightFunc = function() return 1 end
        again = finder:Find(V(0, 0, 0), V(3, 0, 0), 100)
    )");
    EXPECT_EQ(Global<int>("found"), 4);
    EXPECT_EQ(Global<std::string>("cells"), "0=1 1=2 2=3 3=4");
    EXPECT_EQ(Global<int>("distinct"), 1);
    EXPECT_FALSE(Global<bool>("ok1"));
    EXPECT_THAT(Global<std::string>("err1"), testing::HasSubstr("bad cell"));
    EXPECT_FALSE(Global<bool>("ok2"));
    EXPECT_THAT(Global<std::string>("err2"), testing::HasSubstr("bad result"));
    EXPECT_EQ(Global<int>("again"), 4);
    EXPECT_EQ(lua_gettop(L), top);

    // Searched from C++, the error comes back as a ScriptError with its traceback.
    VIror::AstartFinder finder;
    finder.LoadData(4, 1, std::make_shared<std::vector<uint8_t>>(4, 1));
    auto param = std::make_shared<VIror::AstartParam>();
    param->DirNum = 4;
    param->WeightFunc = Env()->Eval<VIror::AstartParam::WeightFunction>(
        "return function(layer, index) if index == 2 then error('bad cell') end return 0 end");
    finder.SetAstartParam(param);
    try {
        finder.Find({0, 0, 0}, {3, 0, 0}, 100);
        ADD_FAILURE() << "the weight function's error was lost";
    } catch (const engine::lua::ScriptError& e) {
        EXPECT_THAT(e.Message(), testing::HasSubstr("bad cell"));
        EXPECT_THAT(e.Traceback(), testing::HasSubstr("stack traceback"));
    }
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(ScriptForms, FileUtilFillsTheCallersListAndAnswersNilForNil) {
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/sub/b.txt", "b");
    dir.Write("tree/sub/c.bin", "c");
    Env()->SetGlobal("root", dir.Str() + "/tree");
    Host()->DoString(R"(
        local txt = function(path) return path:sub(-4) == ".txt" end
        local list = VIror.FileUtil.GetAllFilePathInDir(root, function() return false end)
        before = list.Count
        VIror.FileUtil.GetAllFilePathInDir(root, list, txt)
        VIror.FileUtil.GetAllFilePathInDir(root .. "/sub", list, txt)
        count = list.Count
        nilBytes = VIror.FileUtil.GetFileBytes(nil) == nil
        ok, err = pcall(VIror.FileUtil.GetAllFilePathInDir, root, list, nil)
    )");
    EXPECT_EQ(Global<int>("before"), 0);
    EXPECT_EQ(Global<int>("count"), 3);  // a.txt and sub/b.txt, then sub/b.txt again
    EXPECT_TRUE(Global<bool>("nilBytes"));
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_THAT(Global<std::string>("err"), testing::HasSubstr("bad argument #3 to 'FileUtil.GetAllFilePathInDir'"));
}

// A handler a script makes and drops goes on writing the log to its file. It does so for the rest
// of the process, so the file lives in the build folder rather than in a folder the test removes.
TEST_F(ScriptForms, DroppedLogHandlerKeepsCollecting) {
    const char* binary = std::getenv("VI_BINARY_DIR");
    const std::string path = std::string(binary ? binary : ".") + "/ScriptForms-LogHandler.log";
    std::ofstream(path, std::ios::trunc).close();
    Env()->SetGlobal("path", path);
    Host()->DoString(R"(
        local handler = VIror.LogHandler()
        handler.output_path = path
        handler = nil
        collectgarbage()
        collectgarbage()
    )");
    engine::Debug::Log("still heard");
    std::string text;
    for (int i = 0; i < 400 && text.find("still heard") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("still heard"), std::string::npos);
}

// A Lua sequence goes wherever a list goes in; a bad element names its place.
TEST_F(ScriptForms, LuaSequencesAreLists) {
    Host()->DoString(R"(
        local walker = VIror.APathSegmentList()
        walker:SetPath({engine.Vector3(0, 0, 0), engine.Vector3(2, 0, 0), engine.Vector3(2, 2, 0)})
        count = walker.PathList.Count
        valid = walker.valid
        ok, err = pcall(walker.SetPath, walker, {engine.Vector3(0, 0, 0), "north"})
    )");
    EXPECT_EQ(Global<int>("count"), 3);
    EXPECT_TRUE(Global<bool>("valid"));
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_THAT(Global<std::string>("err"), testing::HasSubstr("element 2 of the list"));
}

namespace {
class CellProbe : public VIror::ObjectBoundCellComp {
public:
    int changes = 0;
    void OnCellPosChange(engine::Vector3Int) override { ++changes; }
};
}  // namespace

// A document sets the source cell before the object is awake: no change notice then; scripts
// moving it later get theirs.
TEST_F(ScriptForms, DocumentSourceCellFiresNoChange) {
    auto* comp = engine::GameObject::Create("cell")->AddComponent<CellProbe>();
    const auto* cls = engine::lua::ClassOf<VIror::ObjectBoundCellComp>();
    engine::lua::SetMember(cls, static_cast<VIror::ObjectBoundCellComp*>(comp), "_srcPos",
                           nlohmann::json::parse(R"({"x": 3, "y": 4, "z": 0})"));
    EXPECT_EQ(comp->GetCellSrcPos(), engine::Vector3Int(3, 4, 0));
    EXPECT_EQ(comp->changes, 0);
    Env()->SetGlobal("comp", static_cast<VIror::ObjectBoundCellComp*>(comp));
    Host()->DoString("comp.CellSrcPos = engine.Vector3Int(5, 4, 0)");
    EXPECT_EQ(comp->changes, 1);
}

// Callback fields take a function as their only listener, and nil for none.
TEST_F(ScriptForms, CallbackFieldsTakeAFunction) {
    Host()->DoString(R"(
        heard = 0
        VIror.SceneContext.OnSceneActive = function() heard = heard + 1 end
        VIror.SceneContext.OnSceneActive = function() heard = heard + 10 end
    )");
    VIror::SceneContext::OnSceneActive.Invoke();
    EXPECT_EQ(Global<int>("heard"), 10);
    Host()->DoString("VIror.SceneContext.OnSceneActive = nil");
    EXPECT_FALSE(VIror::SceneContext::OnSceneActive.HasListeners());
}

// The local rectangles a script reads are the component's own list: edits in place reach it.
TEST_F(ScriptForms, LocalBoundsListIsTheComponentsList) {
    Host()->DoString(R"(
        comp = engine.GameObject("region"):AddComponent(VIror.ObjectBoundCellComp)
        local list = comp.LocalBoundsList
        list:Add(engine.BoundsInt(engine.Vector3Int(2, 0, 0), engine.Vector3Int(1, 2, 1)))
        same = rawequal(list, comp.LocalBoundsList)
    )");
    EXPECT_TRUE(Global<bool>("same"));
    auto* comp = engine::GameObject::Find("region")->GetComponent<VIror::ObjectBoundCellComp>();
    ASSERT_NE(comp, nullptr);
    ASSERT_EQ(comp->GetLocalBoundsList().size(), 2u);  // the unit rectangle, then the script's
    EXPECT_EQ(comp->GetLocalBoundsList()[1].position, engine::Vector3Int(2, 0, 0));
}

// Bundle loaders are the scripts' too: a loader without its manifest is not ready, and unloading
// what it never loaded changes nothing.
TEST_F(ScriptForms, BundleLoaderIsReachable) {
    Host()->DoString(R"(
        local loader = VIror.AssetBundleLoader()
        ready = loader:IsReady()
        loader:Unload("Assets/Prefabs/none.prefab")
        exists = loader:IsABExist("Assets/Prefabs/none.prefab")
        max = VIror.AssetBundleLoader.MAX_LOADING_COUNT
    )");
    EXPECT_FALSE(Global<bool>("ready"));
    EXPECT_FALSE(Global<bool>("exists"));
    EXPECT_EQ(Global<int>("max"), 10);
}
