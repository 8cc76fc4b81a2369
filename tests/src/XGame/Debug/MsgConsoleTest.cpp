/*
 * Checks which log messages the console keeps, how it draws them, and the defaults of the Lua
 * command object. The console tests run on a ConsoleScene: they log through engine::Debug, step a
 * frame, then compare the message list with the GUI commands recorded in the last pass. Comparing
 * both separates what was collected from what was shown.
 */
#include "XGame/Debug/MsgConsole.h"

#include <gmock/gmock.h>

#include "XGame/Debug/LuaCmd.h"
#include "common/EngineFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GUI.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaEnv.h"

using engine::GUI;
using engine::GUICommand;

namespace {
// The console class lives outside every namespace, so the fixture cannot take its name.
struct ConsoleScene {
    // The shutdown comes first to clear what an earlier test left, and the console is created
    // last, once logging and the clock are set up. The fixed step makes each frame advance by the
    // same 1/60 s.
    ConsoleScene() {
        engine::Engine::Shutdown();
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::MarkMainThread();
        engine::Time::UseFixedStep(1.0f / 60.0f);
        console = engine::GameObject::Create("console")->AddComponent<MsgConsole>();
    }
    ~ConsoleScene() { engine::Engine::Shutdown(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step();
    }
    MsgConsole* console = nullptr;
    // Flattens each label of the last pass to text|style name|depth, in drawing order, so one
    // comparison covers all three. Other command kinds are left out.
    static std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const GUICommand& c : GUI::GetLastPass())
            if (c.kind == GUICommand::Kind::Label) out.push_back(c.text + "|" + c.style + "|" + std::to_string(c.depth));
        return out;
    }
};
}  // namespace

TEST(MsgConsole, ListsErrorsAndExceptionsNewestFirst) {
    ConsoleScene scene;
    auto& console = scene.console;
    auto Frames = ConsoleScene::Frames;
    auto Labels = ConsoleScene::Labels;
    engine::Debug::Log("info");
    engine::Debug::LogWarning("warning");
    Frames(1);
    // With nothing to list, not even the title is drawn.
    EXPECT_TRUE(GUI::GetLastPass().empty());
    EXPECT_TRUE(console->GetMsgList().empty());

    engine::Debug::LogError("first");
    engine::Debug::LogException(std::runtime_error("second"));
    engine::Debug::LogError("third");
    Frames(1);
    ASSERT_EQ(console->GetMsgList().size(), 3u);
    // The exception is the middle message, so index 1 finds it in either order. The labels below
    // are what prove newest first.
    EXPECT_EQ(console->GetMsgList()[1].type, engine::LogType::Exception);
    // The title is at depth 0 and the messages at depth 1. Only the start of the exception's label
    // is compared, so text following its message does not matter.
    EXPECT_THAT(Labels(), testing::ElementsAre("Msg Console|Error|0", "third|Error|1", testing::StartsWith("second"),
                                               "first|Error|1"));
    const auto& pass = GUI::GetLastPass();
    auto view = std::find_if(pass.begin(), pass.end(), [](auto& c) { return c.kind == GUICommand::Kind::BeginScrollView; });
    ASSERT_NE(view, pass.end());
    EXPECT_FLOAT_EQ(view->rect.width, 300.0f);
    EXPECT_FLOAT_EQ(view->rect.height, 200.0f);
}

// The styles reach the scripts as copies: reading one gives its name, a copy changed and written
// back is the style the next pass draws with.
TEST(MsgConsole, ScriptsReadAndReplaceTheStyles) {
    ConsoleScene scene;
    // Declared after the scene and so destroyed before it: the Lua state, which holds the console
    // pointer, is gone when the engine shuts down.
    engine::lua::LuaEnv env;
    env.SetGlobal("console", scene.console);
    // untouched is read after the copy's size is set to 20 but before the copy is written back.
    // Its 0 therefore shows that editing the copy leaves the console's own style alone.
    env.DoString(R"(
        names = console.NormalStyle.name .. "," .. console.WarningStyle.name .. "," .. console.ErrorStyle.name
        local style = engine.GUIStyle(console.ErrorStyle)
        style.name = "Loud"
        style.fontSize = 20
        untouched = console.ErrorStyle.fontSize
        console.ErrorStyle = style
    )", "styles");
    EXPECT_EQ(env.GetGlobal<std::string>("names"), "Normal,Warning,Error");
    EXPECT_EQ(env.GetGlobal<int>("untouched"), 0);
    EXPECT_EQ(scene.console->ErrorStyle.fontSize, 20);
    engine::Debug::LogError("boom");
    ConsoleScene::Frames(1);
    EXPECT_THAT(ConsoleScene::Labels(), testing::Contains("boom|Loud|1"));
}

TEST(MsgConsole, HiddenStillCollectsAndDestroyedLeavesTheLog) {
    ConsoleScene scene;
    auto& console = scene.console;
    auto Frames = ConsoleScene::Frames;
    // Hiding stops only the drawing: the error is still added to the list while the pass stays
    // empty.
    console->ShowMsg = false;
    engine::Debug::LogError("kept");
    Frames(1);
    EXPECT_TRUE(GUI::GetLastPass().empty());
    EXPECT_EQ(console->GetMsgList().size(), 1u);

    // Counted while the console is alive, so the drop by exactly one is its own listener.
    // Immediate destruction matters, because the next error is logged without a frame in between.
    const size_t listeners = engine::Debug::ListenerCount();
    engine::Object::DestroyImmediate(console->GetGameObject());
    EXPECT_EQ(engine::Debug::ListenerCount(), listeners - 1);
    engine::Debug::LogError("after");  // must not reach the dead console (ASan would tell)
}

// Built without a scene or a running frame, so the values checked are those the object has on
// construction.
TEST(LuaCmd, StartsWithItsDefaults) {
    VIror::LuaCmd cmd;
    EXPECT_EQ(cmd.LuaPath, "game/logic/console/LuaCmd.lua");
    EXPECT_FLOAT_EQ(cmd.Width, 150.0f);
    EXPECT_FLOAT_EQ(cmd.Height, 80.0f);
    EXPECT_FLOAT_EQ(cmd.BiasX + cmd.BiasY, 0.0f);
    EXPECT_TRUE(cmd.Visible);
    EXPECT_EQ(cmd.textFieldString, "@test");
}
