// The system's classes as the scripts see them: every class is registered under VIror, and a few
// calls per class show that the registration reaches the real thing.
#include <thread>

#include "LuaFixture.h"
#include "VIror/Base/Loom.h"
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneContext.h"
#include "engine/lua/Registry.h"

class ScriptInterface : public LuaHostTest {
protected:
    // The chunk has to return its answer; callers wrap numbers and booleans in tostring so that
    // every result is compared as text.
    std::string Run(const std::string& chunk) { return Env()->Eval<std::string>(chunk); }
};

TEST_F(ScriptInterface, EverySystemClassIsRegistered) {
    const char* paths[] = {
        "VIror.XDebug", "VIror.MemoryStream", "VIror.Stream", "VIror.XBinaryWriter", "VIror.XBinaryReader",
        "VIror.XBitConverter", "VIror.Utf", "VIror.FileUtil", "VIror.Crypt", "VIror.Crc32", "VIror.Loom",
        "VIror.Scheduler", "VIror.EventManager", "VIror.EventContext", "VIror.AssetManager", "VIror.AssetObject",
        "VIror.AssetPath", "VIror.AssetUtil", "VIror.GameContext", "VIror.SceneBlock", "VIror.AstartFinder",
        "VIror.AstartParam", "VIror.ASeeker", "VIror.APathSegmentList", "VIror.Network", "VIror.NetworkManager",
        "VIror.HttpClient", "VIror.Downloader", "VIror.DownloadManager", "VIror.LuaEngine",
        "VIror.LuaEngine.LuaEngineBehaviour", "VIror.LuaBehaviour", "VIror.Injection", "engine.TextAsset",
        "engine.ui.Element", "engine.ui.Container", "engine.Asset", "VIror.ResourcesMgr", "VIror.LogHandler",
        "VIror.TilemapScene", "VIror.SceneContext",
    };
    const auto& registry = engine::lua::Registry::Get();
    // EXPECT goes on after a miss and prints the path, so one run names every class that is
    // absent.
    for (const char* path : paths) EXPECT_NE(registry.FindByPath(path), nullptr) << path;
    // Internal classes stay out of the scripts' reach.
    EXPECT_EQ(registry.FindByPath("VIror.GameAssetBundleProvider"), nullptr);
}

TEST_F(ScriptInterface, LogsTakeTheirTextAsAFormat) {
    Host()->DoString(R"(
        VIror.XDebug.Log("{0} has {1} items at {2}", "bag", 3, 1.5)
        VIror.XDebug.Log("{0}", "braces {kept} as they are")
        VIror.XDebug.LogWarning("{0} {1}", true, {})
        ok, err = pcall(VIror.XDebug.Log, "bad {format")
    )");
    EXPECT_TRUE(log->Contains("bag has 3 items at 1.5"));
    // Braces inside an argument come out as plain text: only the format string is scanned for
    // placeholders.
    EXPECT_TRUE(log->Contains("braces {kept} as they are"));
    // Either spelling of the boolean passes. The match stops at the colon because the address Lua
    // prints after it differs from run to run.
    EXPECT_TRUE(log->Contains("True table:") || log->Contains("true table:"));
    // The format's brace is left open, which raises an error instead of logging the text
    // unchanged.
    EXPECT_FALSE(Global<bool>("ok"));
}

TEST_F(ScriptInterface, UtilitiesAnswerLikeTheirClasses) {
    EXPECT_EQ(Run("return VIror.Crypt.GetMd5('abc')"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Run("return VIror.Crypt.Base64ToString(VIror.Crypt.GetBase64String('hi there'))"), "hi there");
    EXPECT_EQ(Run("return tostring(VIror.Crc32.GetCrc32('123456789') ~= 0)"), "true");
    // Swapping the two bytes of 0x0001 gives 0x0100, which is 256.
    EXPECT_EQ(Run("return tostring(VIror.XBitConverter.SwapInt16(1))"), "256");
    EXPECT_EQ(Run("return VIror.FileUtil.CombinePath('a', 'b')"), "a/b");
    EXPECT_EQ(Run("return tostring(VIror.GameContext.TileResFloatConfig_MoveWeigh)"), "2");
    Host()->DoString("VIror.GameContext.GameMode = true");
    EXPECT_TRUE(VIror::GameContext::GameMode);
    // GameMode is static and would stay true for later tests in this process.
    VIror::GameContext::GameMode = false;
}

TEST_F(ScriptInterface, PathSearchFromScripts) {
    // The grid is 4 by 1, with one byte per cell. Going from x 0 to x 3 takes in both ends, so the
    // path has 4 cells; the list counts from 0, so its last cell is path[3], whose x is 3.
    EXPECT_EQ(Run(R"(
        local finder = VIror.AstartFinder()
        finder:LoadData(4, 1, '\0\0\0\0')
        local seeker = VIror.ASeeker(finder, engine.Vector3Int(0, 0, 0))
        local found, path = seeker:FindPath(engine.Vector3Int(0, 0, 0), engine.Vector3Int(3, 0, 0))
        return tostring(found) .. ' ' .. path.Count .. ' ' .. path[path.Count - 1].x
    )"), "true 4 3");
}

TEST_F(ScriptInterface, LoomRefusesLuaFunctionsForWorkers) {
    Host()->DoString(R"(
        ran = false
        ok, err = pcall(VIror.Loom.RunAsync, function() ran = true end)
    )");
    // The error has to come out of RunAsync itself, where pcall can catch it, and not later from a
    // worker.
    EXPECT_FALSE(Global<bool>("ok"));
    EXPECT_THAT(Global<std::string>("err"), testing::HasSubstr("Lua runs on the main thread only"));
    EXPECT_FALSE(Global<bool>("ran"));
}

TEST_F(ScriptInterface, ListenersFromLuaGoInertWithTheVm) {
    // The test holds the manager through a shared_ptr, so it outlives the VM and can still be sent
    // an event afterwards.
    auto events = std::make_shared<VIror::EventManager>();
    Env()->SetGlobal("events", events);
    Host()->DoString("heard = 0 events:AddEventListener('Ping', function() heard = heard + 1 end)");
    events->DispatchEvent("Ping");
    EXPECT_EQ(Global<int>("heard"), 1);
    VIror::LuaEngine::DestoryInstance();
    EXPECT_NO_THROW(events->DispatchEvent("Ping"));  // the listener's VM is gone: nothing to call
}

TEST_F(ScriptInterface, SceneEventsReachScriptListeners) {
    // The handler copies the type out during the call, since a context reads nil once it is back
    // in its pool.
    Host()->DoString(R"(
        heard = ''
        VIror.SceneContext.EventManager:AddEventListener('SceneTouchEnd', function(context) heard = context.type end)
        hasScene = VIror.SceneContext.CurrentTilemapScene ~= nil
    )");
    VIror::SceneContext::EventManager.DispatchEvent("SceneTouchEnd");
    EXPECT_EQ(Global<std::string>("heard"), "SceneTouchEnd");
    EXPECT_FALSE(Global<bool>("hasScene"));
    // The manager is static, so the listener added here would otherwise stay on it for the tests
    // that follow.
    VIror::SceneContext::EventManager.ClearEvent();
}
