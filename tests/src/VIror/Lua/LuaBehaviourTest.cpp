/*
 * Runs scripts attached to game objects and checks what the component calls, when, and in which
 * environment. Attach prepares the component on an inactive object and activates it, which runs
 * the script and its awake function before Attach returns; frames then drive start and update, and
 * destroying the object ends the sequence. Names that a script writes stay in its own environment,
 * while names it lacks are looked up in the globals, so tests share state through global tables.
 */
#include <memory>

#include "LuaFixture.h"
#include "VIror/Lua/LuaBehaviour.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"

class LuaBehaviour : public LuaHostTest {
protected:
    // The component is handed a raw pointer, so the fixture keeps the assets alive. Growing the
    // vector moves the unique_ptrs but not the assets they own.
    std::vector<std::unique_ptr<engine::TextAsset>> scripts;

    // An inactive object gets the component, its script and injections, then wakes up.
    VIror::LuaBehaviour* Attach(const std::string& text, std::vector<VIror::Injection> injections = {}) {
        engine::GameObject* go = engine::GameObject::Create("scripted");
        go->SetActive(false);
        auto* b = go->AddComponent<VIror::LuaBehaviour>();
        if (!text.empty()) {
            scripts.push_back(std::make_unique<engine::TextAsset>("Assets/Test/script.lua", text));
            b->luaScript = scripts.back().get();
        }
        b->injections = std::move(injections);
        go->SetActive(true);
        return b;
    }
    std::string Calls() { return Env()->Eval<std::string>("return table.concat(calls, ' ')"); }
};

TEST_F(LuaBehaviour, WithoutAScriptDoesNothing) {
    VIror::LuaBehaviour* b = Attach("");
    Frames(2);
    engine::Object::DestroyImmediate(b->GetGameObject());
    // An object without a script must not even bring the Lua host into being, so this asks without
    // creating it.
    EXPECT_EQ(VIror::LuaEngine::InstanceIfCreated(), nullptr);
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(LuaBehaviour, CallsTheScriptThroughItsLifecycle) {
    // The table has to be global for Calls to see it. The script only changes its contents and
    // never assigns the name, so the lookup falls back to this one.
    Host()->DoString("calls = {}");
    VIror::LuaBehaviour* b = Attach(R"(
        local function note(s) calls[#calls + 1] = s end
        function c_Awake() note('awake') end
        function c_Start() note('start') end
        function c_Update() note('update') end
        function c_OnDestroy() note('destroy') end
    )");
    EXPECT_EQ(Calls(), "awake");
    Frames(2);
    engine::Object::DestroyImmediate(b->GetGameObject());
    // One more frame after destruction shows that no further update arrives.
    Frames(1);
    EXPECT_EQ(Calls(), "awake start update update destroy");
}

TEST_F(LuaBehaviour, RunsInItsOwnEnvironmentThatFallsBackToTheGlobals) {
    engine::GameObject* first = engine::GameObject::Create("first");
    engine::GameObject* second = engine::GameObject::Create("second");
    Host()->DoString("shared = 'global value'");
    VIror::LuaBehaviour* b = Attach(R"(
        seenShared = shared
        own = 'mine'
        sameComp = c_LuaComp
        targetName = target.name
    )", {{"target", first}, {"other", first}, {"target", second}});
    EXPECT_TRUE(Global<engine::lua::LuaValue>("own").IsNil());  // writes stay in the environment
    EXPECT_EQ(b->scriptEnv.Get<std::string>("own"), "mine");
    EXPECT_EQ(b->scriptEnv.Get<std::string>("seenShared"), "global value");
    EXPECT_EQ(b->scriptEnv.Get<std::string>("targetName"), "second");  // the later injection wins
    EXPECT_EQ(b->scriptEnv.Get<VIror::LuaBehaviour*>("sameComp"), b);
}

TEST_F(LuaBehaviour, FindsGlobalFunctionsWhenTheScriptDefinesNone) {
    // This function was made in the globals, so the n it counts is the global one, raised once in
    // each of the three frames.
    Host()->DoString("n = 0 function c_Update() n = n + 1 end");
    Attach("local unused = 1");
    Frames(3);
    EXPECT_EQ(Global<int>("n"), 3);
}

TEST_F(LuaBehaviour, ScriptErrorsAreLoggedAndTheComponentFindsWhatExists) {
    Attach("function c_Update() updated = true end error('half way')");
    EXPECT_THAT(ErrorText(), testing::HasSubstr("LuaBehaviour\"]:1: half way"));
    Frames(1);
    EXPECT_TRUE(Global<engine::lua::LuaValue>("updated").IsNil());  // c_Update came after the error
}

TEST_F(LuaBehaviour, ThrowingOnDestroyStillReleasesTheReferences) {
    VIror::LuaBehaviour* b = Attach("function c_OnDestroy() error('destroy failed') end", {{"x", engine::GameObject::Create()}});
    // Called directly so that the script's error reaches the test as an exception; the references
    // must be released even as it passes through.
    EXPECT_THROW(b->OnDestroy(), engine::lua::ScriptError);
    EXPECT_TRUE(b->scriptEnv.IsNil());
    EXPECT_TRUE(b->luaOnDestroy.IsNil());
    EXPECT_TRUE(b->injections.empty());
    engine::Object::DestroyImmediate(b->GetGameObject());  // nothing left to call
    EXPECT_EQ(Errors(), 0u) << ErrorText();
}

TEST_F(LuaBehaviour, AfterTheVmIsGoneNothingIsCalled) {
    // Both functions raise an error, so a count of zero at the end proves that neither ran.
    VIror::LuaBehaviour* b = Attach("function c_Update() error('after quit') end function c_OnDestroy() error('after quit') end");
    // The component still holds references into the VM at this point, and its later update and
    // destroy must cope with that.
    VIror::LuaEngine::DestoryInstance();
    Frames(2);
    engine::Object::DestroyImmediate(b->GetGameObject());
    EXPECT_EQ(Errors(), 0u) << ErrorText();
}
