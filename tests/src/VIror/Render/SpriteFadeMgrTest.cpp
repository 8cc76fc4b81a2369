/*
 * Fade requests finish inside the call that makes them: whatever the type or time, the callback
 * runs at once, and it alone shows or hides the object. The ink material is made on first request,
 * kept, and can be replaced by the caller. The manager is a singleton, so the fixture destroys it
 * around each test to keep a cached material or a remembered failure from leaking. The shader
 * registry outlives the manager, so the test that removes the ink shader also puts it back.
 */
#include "VIror/Render/SpriteFadeMgr.h"

#include <gtest/gtest.h>

#include "common/EngineFixture.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Shader.h"

using namespace engine;
using VIror::SpriteFadeMgr;
using VIror::SpriteFadeType;

class SpriteFadeMgrTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SpriteFadeMgr::DestoryInstance();
    }
    void TearDown() override {
        SpriteFadeMgr::DestoryInstance();
        EngineTest::TearDown();
    }
};

TEST_F(SpriteFadeMgrTest, RequestsCompleteInsideTheCallForEveryTypeAndTime) {
    GameObject* go = GameObject::Create("faded");
    for (SpriteFadeType type : {SpriteFadeType::None, SpriteFadeType::AlphaFade, SpriteFadeType::InkFade})
        for (float time : {0.0f, 0.5f, 3.0f}) {
            go->SetActive(true);
            int calls = 0;
            // The counter is captured by reference, which works because the callback has run by
            // the time FadeOut returns. No frame passes before the check.
            SpriteFadeMgr::Instance()->FadeOut(go, type, time, [&](GameObject* obj) {
                ++calls;
                obj->SetActive(false);
            });
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(go->IsActiveSelf());
            SpriteFadeMgr::Instance()->FadeIn(go, type, time, [&](GameObject* obj) { obj->SetActive(true); });
            EXPECT_TRUE(go->IsActiveSelf());
        }
    SpriteFadeMgr::Instance()->FadeIn(go, SpriteFadeType::AlphaFade, 1, nullptr);  // nothing happens
    go->SetActive(false);
    SpriteFadeMgr::Instance()->FadeIn(go, SpriteFadeType::AlphaFade, 1, nullptr);
    EXPECT_FALSE(go->IsActiveSelf()) << "without a callback the caller shows the object itself";
    // Finished requests leave nothing queued, so there is nothing to remove, and a null object
    // gets the same answer.
    EXPECT_FALSE(SpriteFadeMgr::Instance()->RemoveObject(go));
    EXPECT_FALSE(SpriteFadeMgr::Instance()->RemoveObject(nullptr));
    // The manager's step lives on a persistent object.
    EXPECT_NE(GameObject::Find("SpriteFadeMgr"), nullptr);
    Frames(2);
}

TEST_F(SpriteFadeMgrTest, InkFadeMaterialIsMadeOnceAndCanBeReplaced) {
    Material* ink = SpriteFadeMgr::Instance()->GetInkFadeMaterial();
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->GetShader(), Shader::Find("VIror/InkFadeOut"));
    EXPECT_EQ(SpriteFadeMgr::Instance()->GetInkFadeMaterial(), ink);
    Material mine(nullptr);
    // The first material is still used below, so replacing it must not destroy it.
    SpriteFadeMgr::Instance()->SetInkFadeMaterial(&mine);
    EXPECT_EQ(SpriteFadeMgr::Instance()->GetInkFadeMaterial(), &mine);

    // The shader dissolves by "_DissolveFactor" and darkens by "_PaintFactor".
    ShadeInput in;
    in.texel = {1, 1, 1, 1};
    in.tint = {1, 0.5f, 1, 1};
    in.material = ink;
    ink->SetFloat("_DissolveFactor", 0.25f);
    MaterialPropertyBlock block;
    block.SetFloat("_PaintFactor", 0.0f);
    in.block = &block;
    // The dissolve factor comes from the material and the paint factor from the property block.
    // Alpha is 1 * (1 - 0.25) = 0.75, and with no darkening green stays at its tint, 0.5.
    const Color c = ink->GetShader()->GetFunction()(in);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
}

TEST_F(SpriteFadeMgrTest, AMissingInkShaderLogsOnceAndLeavesTheMaterialNull) {
    Shader* ink = Shader::Find("VIror/InkFadeOut");
    // The function is taken before the shader is destroyed, because registering it again at the
    // end needs it. The checks between are EXPECT ones, which do not leave the test, so the shader
    // comes back even if one fails.
    const ShadeFunction fn = ink->GetFunction();
    Object::DestroyImmediate(ink);
    LogCapture log;
    EXPECT_EQ(SpriteFadeMgr::Instance()->GetInkFadeMaterial(), nullptr);
    // The second request fails as well, but must not log again.
    EXPECT_EQ(SpriteFadeMgr::Instance()->GetInkFadeMaterial(), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("VIror/InkFadeOut"));
    int calls = 0;
    SpriteFadeMgr::Instance()->FadeOut(GameObject::Create("x"), SpriteFadeType::InkFade, 1, [&](GameObject*) { ++calls; });
    EXPECT_EQ(calls, 1) << "requests still complete";
    Shader::Register("VIror/InkFadeOut", fn);  // for the tests after this one
}
