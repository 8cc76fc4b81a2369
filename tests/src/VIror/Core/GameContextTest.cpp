/*
 * Checks the shared rendering objects that GameContext hands out: a line material built once, two
 * skeleton shaders found by name, and a slot for a highlight material. The getters and slots are
 * static, so a value set in one test lasts into the next. When a held object is destroyed, its
 * slot reads as null and the shader getter goes back to the lookup.
 */
#include "VIror/Core/GameContext.h"

#include <gmock/gmock.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

TEST(GameContext, LineMaterialIsMadeOnceWithBlendingAndNoDepth) {
    engine::Material* m = VIror::GameContext::GetLineMaterial();
    ASSERT_NE(m, nullptr);
    // The same pointer comes back, so the material is cached and not built again per call.
    EXPECT_EQ(VIror::GameContext::GetLineMaterial(), m);
    EXPECT_EQ(m->GetShader(), engine::Shader::Find(engine::Shader::UnlitColoredName));
    EXPECT_EQ(m->GetHideFlags(), engine::HideFlags::HideAndDontSave);
    EXPECT_EQ(m->GetInt("_SrcBlend"), 5);
    EXPECT_EQ(m->GetInt("_DstBlend"), 10);
    EXPECT_EQ(m->GetInt("_Cull"), 0);
    EXPECT_TRUE(m->HasProperty("_ZWrite"));
}

TEST(GameContext, SkeletonShadersAreLookedUpUntilOneIsSet) {
    EXPECT_EQ(VIror::GameContext::GetSpineDefaultShader(), engine::Shader::Find(engine::Shader::SkeletonName));
    EXPECT_EQ(VIror::GameContext::GetSpineDefaultLitShader(), engine::Shader::Find(engine::Shader::SkeletonLitName));
    engine::Shader* mine = engine::Shader::Register("Test/ScriptChosen");
    VIror::GameContext::SetSpineDefaultShader(mine);
    EXPECT_EQ(VIror::GameContext::GetSpineDefaultShader(), mine);
    engine::Object::DestroyImmediate(mine);  // a destroyed shader is not held any more
    EXPECT_EQ(VIror::GameContext::GetSpineDefaultShader(), engine::Shader::Find(engine::Shader::SkeletonName));
    // Empties the static slot again, so that later tests in this process get the looked-up shader.
    VIror::GameContext::SetSpineDefaultShader(nullptr);
}

TEST(GameContext, HeldObjectsReadAsNullOnceDestroyed) {
    auto* shader = engine::Shader::Register("Test/Highlight");
    auto material = std::make_unique<engine::Material>(shader);
    VIror::GameContext::HighLight2dMat = material.get();
    EXPECT_EQ(VIror::GameContext::HighLight2dMat.Get(), material.get());
    // The unique_ptr still frees the memory at the end of the test, so this call must end the
    // object for its holders without deleting it.
    engine::Object::DestroyImmediate(material.get());
    EXPECT_EQ(VIror::GameContext::HighLight2dMat.Get(), nullptr);
    EXPECT_EQ(VIror::GameContext::TileResFloatConfig_MoveWeigh, 2);
}
