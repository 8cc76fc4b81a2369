// The drawing classes as scripts reach them: names as the system spells them, delegates from Lua.
#include <gtest/gtest.h>

#include "../Lua/LuaFixture.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Render/SpriteFadeMgr.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Registry.h"

class RenderScripts : public LuaHostTest {
protected:
    // Both singletons are dropped before and after each test, so fades, cached materials and
    // scheduled work of one test do not reach the next.
    void SetUp() override {
        LuaHostTest::SetUp();
        VIror::SpriteFadeMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
    }
    // The singletons go first, while the Lua host is still up.
    void TearDown() override {
        VIror::SpriteFadeMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
        LuaHostTest::TearDown();
    }
};

TEST_F(RenderScripts, ClassesAreRegisteredUnderTheirScriptNames) {
    // Nested types are looked up by a path that runs through their owner, as with
    // NameVolumeProfile.
    for (const char* path : {"VIror.URPSpriteRenderer", "VIror.SpriteFadeMgr",
                             "VIror.SpriteFadeMgr.SpriteFadeMgrEngine", "VIror.NightLight", "VIror.URPGlobalControler",
                             "VIror.URPGlobalControler.NameVolumeProfile", "VIror.ScreenCapture", "engine.Texture2D",
                             "engine.Mesh", "engine.MeshFilter", "engine.MeshRenderer", "engine.SpriteRenderer",
                             "engine.LineRenderer", "engine.Material", "engine.MaterialPropertyBlock",
                             "engine.RenderTexture", "engine.Rendering.Light2D", "engine.Gradient"})
        EXPECT_NE(engine::lua::Registry::Get().FindByPath(path), nullptr) << path;
}

TEST_F(RenderScripts, ScriptsFadeMeshAndLightThroughTheBridge) {
    Env()->SetGlobal("r", engine::GameObject::Create("sprite")->AddComponent<VIror::URPSpriteRenderer>());
    // The fade callback runs inside FadeOut, so the next line already sees the object hidden, and
    // RemoveObject finds nothing waiting. Assignment is a statement in Lua, so the sorting order
    // is set and read back inside a small function. The material property returns a copy: turning
    // it blue leaves the blue of m at 0. Black to white gives 0.5 at the middle of the gradient.
    Env()->DoString(R"(
        local go = engine.GameObject("faded")
        local fades = VIror.SpriteFadeMgr.Instance
        fades:FadeOut(go, VIror.SpriteFadeType.InkFade, 0.5, function(obj) obj:SetActive(false) end)
        hidden = not go.activeSelf
        removed = fades:RemoveObject(go)
        sameInk = fades.InkFadeMaterial == fades.InkFadeMaterial

        local m = engine.Material(engine.Shader.Find("VIror/Sprite-Lit"))
        m.color = engine.Color(1, 0, 0, 1)
        r.sharedMaterial = m
        r.flipX = true
        local copy = r.material
        copy.color = engine.Color(0, 0, 1, 1)
        materialIsCopy = copy ~= m and m.color.b == 0
        sorted = (function() r.sortingOrder = 7 return r.sortingOrder end)()

        local g = engine.Gradient()
        g:SetColorKeys({ engine.Color(0, 0, 0, 1), engine.Color(1, 1, 1, 1) }, { 0, 1 })
        mid = g:Evaluate(0.5).r
    )");
    // The error text comes first because a script that stops halfway leaves its later globals
    // unset, and the checks below would then fail without showing the cause.
    EXPECT_EQ(ErrorText(), "");
    EXPECT_TRUE(Global<bool>("hidden"));
    EXPECT_FALSE(Global<bool>("removed"));
    EXPECT_TRUE(Global<bool>("sameInk"));
    EXPECT_TRUE(Global<bool>("materialIsCopy"));
    EXPECT_EQ(Global<int>("sorted"), 7);
    EXPECT_FLOAT_EQ(Global<float>("mid"), 0.5f);
}
