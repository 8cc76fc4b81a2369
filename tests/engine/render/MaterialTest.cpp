#include "engine/render/Material.h"

#include <gmock/gmock.h>

#include "engine/render/Shader.h"

TEST(Shader, FindAnswersRegisteredLiveShadersOnly) {
    EXPECT_NE(engine::Shader::Find(engine::Shader::UnlitColoredName), nullptr);
    EXPECT_EQ(engine::Shader::Find("Test/Unknown"), nullptr);
    engine::Shader* s = engine::Shader::Register("Test/Once");
    EXPECT_EQ(engine::Shader::Register("Test/Once"), s);
    EXPECT_EQ(s->GetName(), "Test/Once");
    engine::Object::DestroyImmediate(s);
    EXPECT_EQ(engine::Shader::Find("Test/Once"), nullptr);
    engine::Shader* again = engine::Shader::Register("Test/Once");
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(again->IsDestroyed());
}

TEST(Material, NamedPropertiesOfEachKind) {
    engine::Material m(engine::Shader::Find(engine::Shader::UnlitColoredName));
    EXPECT_EQ(m.GetInt("_Missing"), 0);
    EXPECT_FALSE(m.HasProperty("_Color"));
    m.SetInt("_Cull", 2);
    m.SetInt("_Cull", 0);
    m.SetFloat("_Alpha", 0.5f);
    m.SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(m.GetInt("_Cull"), 0);
    EXPECT_EQ(m.GetFloat("_Alpha"), 0.5f);
    EXPECT_EQ(m.GetColor("_Color"), engine::Color(1, 0, 0, 1));
    EXPECT_TRUE(m.HasProperty("_Color"));

    auto texture = std::make_unique<engine::Material>(nullptr);  // any engine object stands in
    m.SetTexture("_MainTex", texture.get());
    EXPECT_EQ(m.GetTexture("_MainTex"), texture.get());
    engine::Object::DestroyImmediate(texture.get());
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
}
