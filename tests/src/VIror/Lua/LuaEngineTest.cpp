/*
 * Tests the host that owns the Lua VM, from finding module files to running the game's main
 * script. Modules are looked up below the script root, and the chunk name a lookup yields is what
 * error messages show. StartGame loads LuaMain, calls C_Main and hooks C_Update to the frames;
 * pause and resume handlers are taken no later than the first frame. Script errors go to the log
 * and do not reach the C++ caller, so most checks count or search log entries. The last group
 * covers disposal: what old references do, and when disposal is refused.
 */
#include <filesystem>

#include "LuaFixture.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

class LuaEngine : public LuaHostTest {};

namespace {
struct ModuleCase {
    const char* name;       // as required
    const char* file;       // below the script root
    const char* chunkName;  // what filepath becomes
};
}  // namespace

TEST_F(LuaEngine, CustomLoaderMapsModuleNamesBelowTheRoot) {
    // Dots become folder separators and the extension is added, but a name that already ends in
    // .lua is kept whole, so "x.lua" does not turn into "x/lua.lua".
    const ModuleCase cases[] = {
        {"ui.login.View", "ui/login/View.lua", "ui/login/View.lua"},
        {"x.lua", "x.lua", "x.lua"},
        {"LuaMain", "LuaMain.lua", "LuaMain.lua"},
    };
    for (const ModuleCase& c : cases) {
        // The module's text repeats its name, so the bytes show which file was read.
        Module(c.file, std::string("-- ") + c.name);
        // CustomLoader rewrites its argument into the chunk name, so it gets a copy.
        std::string path = c.name;
        auto bytes = VIror::LuaEngine::CustomLoader(path);
        ASSERT_TRUE(bytes) << c.name;
        EXPECT_EQ(*bytes, std::string("-- ") + c.name);
        EXPECT_EQ(path, c.chunkName);
    }
    // The script form: the path comes back as a second result.
    Host()->DoString("bytes, path = VIror.LuaEngine.CustomLoader('ui.login.View')");
    EXPECT_EQ(Global<std::string>("bytes"), "-- ui.login.View");
    EXPECT_EQ(Global<std::string>("path"), "ui/login/View.lua");
    // A name that already holds the root is read as it is, and keeps the root in its chunk name.
    Module("y.lua", "-- y");
    std::string full = Root() + "y.lua";
    ASSERT_TRUE(VIror::LuaEngine::CustomLoader(full));
    EXPECT_EQ(full, Root() + "y.lua");
    std::string missing = "no.such.module";
    EXPECT_FALSE(VIror::LuaEngine::CustomLoader(missing));
}

TEST_F(LuaEngine, DefaultRootReadsAssetsLuaScript) {
    VIror::LuaEngine::SetScriptRootPath(VIror::LuaEngine::DefaultScriptRootPath);
    const auto old = std::filesystem::current_path();
    // The default root is a relative path and resolves against the working directory, which
    // therefore moves to the temporary folder for the two lookups.
    std::filesystem::current_path(dir.Path());
    dir.Write("Assets/LuaScript/x.lua", "return 1");
    std::string byName = "x", byPath = "Assets/LuaScript/x.lua";
    const bool foundByName = VIror::LuaEngine::CustomLoader(byName).has_value();
    const bool foundByPath = VIror::LuaEngine::CustomLoader(byPath).has_value();
    // The working directory belongs to the whole process, so it is restored before the first
    // expectation.
    std::filesystem::current_path(old);
    EXPECT_TRUE(foundByName);
    EXPECT_TRUE(foundByPath);
    EXPECT_EQ(byName, "x.lua");
    EXPECT_EQ(byPath, "Assets/LuaScript/x.lua");
}

TEST_F(LuaEngine, CustomLoaderRefusesNamesThatLeaveTheRoot) {
    // The file really exists one level above the script root, so a failed load shows a refusal and
    // not just a missing file.
    dir.Write("secret.lua", "leaked = true");
    for (std::string name : {"../secret.lua", "/etc/passwd.lua", "a/../../secret.lua", "..\\secret.lua"}) {
        std::string path = name;
        EXPECT_THROW(VIror::LuaEngine::CustomLoader(path), engine::Error) << name;
    }
    // Called from Lua, the same refusal ends up as a logged script error instead of a C++
    // exception.
    Host()->DoString("require('../secret.lua')");
    EXPECT_THAT(ErrorText(), testing::HasSubstr("may not be absolute or climb out"));
    EXPECT_TRUE(Global<engine::lua::LuaValue>("leaked").IsNil());
}

TEST_F(LuaEngine, ScriptErrorsNameTheChunkRelativeToTheRoot) {
    // The leading line break puts the error on the second line, which the message must report as
    // a/b.lua:2.
    Module("a/b.lua", "\nerror('broken here')");
    Host()->DoString("require 'a.b'");
    ASSERT_EQ(Errors(), 1u);
    const std::string text = ErrorText();
    EXPECT_THAT(text, testing::HasSubstr(VIror::LuaEngine::ErrorPrefix));
    EXPECT_THAT(text, testing::HasSubstr("a/b.lua:2: broken here"));
    EXPECT_THAT(text, testing::HasSubstr("stack traceback"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr(Root() + "a/b.lua")));
}

TEST_F(LuaEngine, LoadScriptPassesTheNameAsAnArgument) {
    // Pasted into source text, this name would close the require call and run the assignment.
    // Passed as an argument, it is just a module that cannot be found.
    Host()->LoadScript("x') injected = true --");
    EXPECT_TRUE(Global<engine::lua::LuaValue>("injected").IsNil());
    EXPECT_THAT(ErrorText(), testing::HasSubstr("module 'x') injected = true --' not found"));
    Module("good.lua", "goodRan = true");
    Host()->LoadScript("good", "loader");
    EXPECT_TRUE(Global<bool>("goodRan"));
}

TEST_F(LuaEngine, StartGameRunsMainAndUpdateEveryFrame) {
    Module("LuaMain.lua", R"(
        local helper = VIror.LuaHelper
        calls = {}
        function C_Main() calls[#calls + 1] = 'main:' .. tostring(helper ~= nil) end
        function C_Update(dt, udt) calls[#calls + 1] = string.format('update:%.4f:%.4f', dt, udt) end
        function C_ExitMain() exited = true end
    )");
    Host()->StartGame();
    Frames(2);
    // C_Main runs once before the first update. Both times are one 60th of a second, 0.0167 to
    // four places.
    EXPECT_EQ(Env()->Eval<std::string>("return table.concat(calls, ' ')"),
              "main:true update:0.0167:0.0167 update:0.0167:0.0167");
    Host()->ExitGame();
    EXPECT_TRUE(Global<bool>("exited"));
    EXPECT_EQ(Errors(), 0u) << ErrorText();
}

// An error does not unhook the update: n reaches 3 over three frames, with one log entry for each.
TEST_F(LuaEngine, UpdateErrorIsLoggedAndCalledAgainNextFrame) {
    Module("LuaMain.lua", "n = 0 function C_Main() end function C_Update() n = n + 1 error('frame ' .. n) end");
    Host()->StartGame();
    Frames(3);
    EXPECT_EQ(Global<int>("n"), 3);
    EXPECT_EQ(Errors(), 3u);
    EXPECT_THAT(ErrorText(), testing::HasSubstr("luaUpdate err : LuaMain.lua:1: frame 3\nstack traceback"));
}

// The kind is checked when the game starts. The bad value is dropped there, so the three frames
// have nothing to call and add no further errors, and C_Main still runs.
TEST_F(LuaEngine, UpdateThatIsNotAFunctionLogsOnceAndStartGoesOn) {
    Module("LuaMain.lua", "C_Update = 42 function C_Main() mainRan = true end");
    Host()->StartGame();
    Frames(3);
    EXPECT_TRUE(Host()->luaUpdate.IsNil());
    EXPECT_TRUE(Global<bool>("mainRan"));
    ASSERT_EQ(Errors(), 1u);
    EXPECT_THAT(ErrorText(), testing::HasSubstr("C_Update is a number, not a function"));
}

TEST_F(LuaEngine, MissingMainModuleAndMainErrorsAreLoggedAndSwallowed) {
    // Loading and calling fail separately, which gives the two errors counted below; StartGame
    // returns normally after both.
    Host()->StartGame();  // no LuaMain at all
    EXPECT_THAT(ErrorText(), testing::HasSubstr("module 'LuaMain' not found"));
    EXPECT_THAT(ErrorText(), testing::HasSubstr("C_Main"));  // calling the missing global fails too
    EXPECT_EQ(Errors(), 2u);
}

TEST_F(LuaEngine, PauseAndResumeAreTakenBeforeTheFirstFrameOnly) {
    Module("LuaMain.lua", R"(
        seen = {}
        function C_Main() end
        function C_AppPause() seen[#seen + 1] = 'pause' end
    )");
    Host()->StartGame();
    Frames(1);
    // Defined after the first frame, this handler comes too late to be picked up, so resuming
    // leaves no trace in the list.
    Host()->DoString("function C_AppResume() seen[#seen + 1] = 'late resume' end");
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(Env()->Eval<std::string>("return table.concat(seen, ' ')"), "pause");
}

TEST_F(LuaEngine, OneOrientationLinePerChange) {
    // Set before the host is created, so Portrait is its starting state and the first two frames
    // log nothing.
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    Host();
    Frames(2);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    // Three frames pass after the turn but only one line is due. The turn back adds the second.
    Frames(3);
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    Frames(1);
    size_t lines = 0;
    for (auto& e : log->Entries()) lines += e.message.find("Screen orientation changed") != std::string::npos;
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(log->Contains("Screen orientation changed: LandscapeLeft"));
    engine::Screen::ResetForTests();
}

TEST_F(LuaEngine, AfterDestructionNothingIsCalled) {
    Module("LuaMain.lua", R"(
        n = 0
        function C_Main() end
        function C_Update() n = n + 1 end
        function C_AppPause() error('paused after quit') end
    )");
    Host()->StartGame();
    Frames(2);
    // This copy deliberately outlives the VM, to show that a held function reference can still be
    // called without effect.
    engine::lua::LuaFunction update = Host()->luaUpdate;
    VIror::LuaEngine::DestoryInstance();
    Frames(2);
    // C_AppPause would raise an error, so the zero count below also shows that the pause hook is
    // gone.
    engine::Application::SetPaused(true);
    update.Call(0.0f, 0.0f);  // inert: the VM is gone
    EXPECT_FALSE(update.IsAlive());
    EXPECT_EQ(Errors(), 0u) << ErrorText();
    // The object stays; a new use makes a new VM.
    EXPECT_NE(engine::GameObject::Find("LuaEngine"), nullptr);
    Host()->DoString("x = 1");
    EXPECT_EQ(Global<int>("x"), 1);
}

TEST_F(LuaEngine, DoStringAfterDisposalDoesNothing) {
    VIror::LuaEngine* host = Host();
    // Only the VM is disposed here and the host object stays, so each of the calls below has to
    // notice that by itself.
    host->luaEnv->Dispose();
    host->DoString("error('never runs')");
    host->LoadScript("LuaMain");
    host->StartGame();
    EXPECT_EQ(Errors(), 0u);
    EXPECT_EQ(host->GetLuaEnv(), nullptr);
}

TEST_F(LuaEngine, DisposalFromInsideLuaIsRefused) {
    // Tearing down the VM would pull the state from under the Lua call that asked for it. The
    // refusal arrives as a Lua error, which pcall catches, and the host stays usable.
    Host()->DoString(R"(
        local ok, err = pcall(VIror.LuaEngine.DestoryInstance)
        refused = not ok and tostring(err)
    )");
    EXPECT_THAT(Global<std::string>("refused"), testing::HasSubstr("while a Lua call is running"));
    ASSERT_NE(VIror::LuaEngine::InstanceIfCreated(), nullptr);
    Host()->DoString("stillAlive = true");
    EXPECT_TRUE(Global<bool>("stillAlive"));
}

TEST_F(LuaEngine, CjsonAndScriptRootAreOffered) {
    Host()->DoString(R"(
        local cjson = require 'cjson'
        encoded = cjson.encode({a = 1})
        decoded = cjson.decode('[1,2,3]')[3]
        root = VIror.LuaEngine.Instance.ScriptRootPath
    )");
    EXPECT_EQ(Global<std::string>("encoded"), "{\"a\":1}");
    EXPECT_EQ(Global<int>("decoded"), 3);
    EXPECT_EQ(Global<std::string>("root"), Root());
    EXPECT_EQ(Errors(), 0u) << ErrorText();
}
