/*
 * Tests the shader registry, the named properties of a material, and materials read from JSON
 * assets in a bundle. The asset tests write a bundle in memory, load it and ask for materials by
 * path. Loading a material resolves its shader by name and its textures from the same bundle. A
 * damaged material gives null and one logged error, while the bundle around it stays usable.
 */
#include "engine/render/Material.h"

#include <gmock/gmock.h>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

TEST(Shader, FindAnswersRegisteredLiveShadersOnly) {
    EXPECT_NE(engine::Shader::Find(engine::Shader::UnlitColoredName), nullptr);
    EXPECT_EQ(engine::Shader::Find("Test/Unknown"), nullptr);
    engine::Shader* s = engine::Shader::Register("Test/Once");
    // Registering a live name again returns the existing shader, so pointers already held stay the
    // current ones.
    EXPECT_EQ(engine::Shader::Register("Test/Once"), s);
    EXPECT_EQ(s->GetName(), "Test/Once");
    engine::Object::DestroyImmediate(s);
    EXPECT_EQ(engine::Shader::Find("Test/Once"), nullptr);
    engine::Shader* again = engine::Shader::Register("Test/Once");
    EXPECT_NE(again, nullptr);
    // After destruction the name can be registered again. Only liveness is checked, not whether
    // the address differs from s.
    EXPECT_FALSE(again->IsDestroyed());
}

TEST(Material, NamedPropertiesOfEachKind) {
    engine::Material m(engine::Shader::Find(engine::Shader::UnlitColoredName));
    EXPECT_EQ(m.GetInt("_Missing"), 0);
    // A missing property reads as 0, so HasProperty is the way to tell an unset value from a
    // stored 0.
    EXPECT_FALSE(m.HasProperty("_Color"));
    m.SetInt("_Cull", 2);
    // The second write replaces the first under the same name.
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
    // The unique_ptr still frees the memory at the end of the test; this call only ends the
    // object's life for the engine. The material keeps the name but must answer null instead of a
    // destroyed object.
    engine::Object::DestroyImmediate(texture.get());
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
}

namespace {

class MaterialAsset : public testing_support::EngineTest {
protected:
    // Adds a 4 x 2 PNG to the given assets so that materials have a texture to refer to. The list
    // is taken by value, which leaves the caller's copy without the extra entry. The result is
    // null if the bundle cannot be loaded, so callers assert on it first.
    engine::AssetBundle* Load(const std::string& name, std::vector<testing_support::TestAsset> assets) {
        const auto png = engine::Texture2D(4, 2).EncodeToPNG();
        assets.push_back({"Assets/Art/road.png", std::string(png.begin(), png.end()), engine::AssetType::Texture});
        return engine::AssetBundle::LoadFromMemory(testing_support::WriteBundle(name, assets), name);
    }
};

}  // namespace

TEST_F(MaterialAsset, LoadsItsShaderTexturesColourFloatsAndKeywordsFromABundle) {
    auto* bundle = Load("art/materials", {
        {"Assets/Art/route.mat", R"({"shader": "Engine/Sprite-Default", "mainTexture": "Assets/Art/road.png",
            "color": [1, 0.5, 0.25, 0.75], "floats": {"_Cutoff": 0.5, "_Speed": -2},
            "textures": {"_MaskTex": "Assets/Art/road.png"}, "keywords": ["GLOW", "DASHED"]})",
         engine::AssetType::Material},
        {"Assets/Art/plain.mat", R"({"shader": "Engine/Unlit-Colored"})", engine::AssetType::Material},
    });
    ASSERT_NE(bundle, nullptr);
    // Loaded on its own first, so the pointer comparisons below prove that the material shares
    // this texture instead of decoding its own.
    auto* texture = bundle->LoadAsset<engine::Texture2D>("Assets/Art/road.png");
    auto* route = bundle->LoadAsset<engine::Material>("Assets/Art/route.mat");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetAssetType(), engine::AssetType::Material);
    EXPECT_EQ(route->GetAssetPath(), "Assets/Art/route.mat");
    // The name is the file name without folder and extension.
    EXPECT_EQ(route->GetName(), "route");
    EXPECT_EQ(route->GetShader(), engine::Shader::Find(engine::Shader::DefaultSpriteName));
    EXPECT_EQ(route->GetMainTexture(), texture);
    EXPECT_EQ(route->GetTexture("_MaskTex"), texture);
    EXPECT_EQ(route->GetMainColor(), engine::Color(1, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(route->GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(route->GetFloat("_Speed"), -2.0f);
    EXPECT_TRUE(route->IsKeywordEnabled("GLOW"));
    EXPECT_TRUE(route->IsKeywordEnabled("DASHED"));
    // The material's own name is not a keyword; only the listed strings are enabled.
    EXPECT_FALSE(route->IsKeywordEnabled("route"));
    EXPECT_EQ(bundle->LoadAsset<engine::Material>("Assets/Art/route.mat"), route);  // cached

    auto* plain = bundle->LoadAsset<engine::Material>("Assets/Art/plain.mat");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetShader(), engine::Shader::Find(engine::Shader::UnlitColoredName));
    EXPECT_EQ(plain->GetMainTexture(), nullptr);
    EXPECT_EQ(plain->GetMainColor(), engine::Color::White());
    // White is the answer for a material without a colour and is not stored as a property.
    EXPECT_FALSE(plain->HasProperty("_Color"));

    // A copy is a run-time material of its own, without the asset path.
    engine::Material copy(*route);
    EXPECT_EQ(copy.GetAssetPath(), "");
    EXPECT_EQ(copy.GetMainColor(), route->GetMainColor());
    bundle->Unload(true);
}

TEST_F(MaterialAsset, DamagedFilesLoadAsNullWithOneErrorNamingTheAsset) {
    struct Case {
        const char* path;
        std::string json;
        // A part of the expected error text, enough to tell which check rejected the file.
        const char* fragment;
    };
    // Each entry breaks one rule. In h.mat the path exists in the bundle but belongs to a
    // material, so the texture lookup must also match the type. The last one opens 100000 arrays,
    // which the parser has to stop at its depth limit instead of following them down.
    const std::vector<Case> cases = {
        {"Assets/a.mat", "not json", "not valid JSON"},
        {"Assets/b.mat", "[1]", "not a JSON object"},
        {"Assets/c.mat", "{}", "'shader' is missing"},
        {"Assets/d.mat", R"({"shader": 3})", "'shader' must be a shader name"},
        {"Assets/e.mat", R"({"shader": "Nobody/Knows"})", "unknown shader the string \"Nobody/Knows\""},
        {"Assets/f.mat", R"({"shader": "Engine/Sprite-Default", "mainTexture": "Assets/none.png"})",
         "texture 'Assets/none.png' is not in bundle 'art/bad'"},
        {"Assets/g.mat", R"({"shader": "Engine/Sprite-Default", "mainTexture": 7})", "'mainTexture' must be the asset path"},
        {"Assets/h.mat", R"({"shader": "Engine/Sprite-Default", "mainTexture": "Assets/a.mat"})", "is not in bundle"},
        {"Assets/i.mat", R"({"shader": "Engine/Sprite-Default", "color": [1, 1, 1]})", "'color' must be 4 numbers"},
        {"Assets/j.mat", R"({"shader": "Engine/Sprite-Default", "color": [1, 1, "1", 1]})", "'color' must be 4 numbers"},
        {"Assets/k.mat", R"({"shader": "Engine/Sprite-Default", "floats": [1]})", "'floats' must be an object"},
        {"Assets/l.mat", R"({"shader": "Engine/Sprite-Default", "floats": {"_A": "x"}})", "float property '_A' must be a number"},
        {"Assets/m.mat", R"({"shader": "Engine/Sprite-Default", "textures": {"_B": null}})", "'_B' must be the asset path"},
        {"Assets/n.mat", R"({"shader": "Engine/Sprite-Default", "keywords": "GLOW"})", "'keywords' must be an array"},
        {"Assets/o.mat", R"({"shader": "Engine/Sprite-Default", "keywords": ["A", 2]})", "'keywords' must be an array"},
        {"Assets/p.mat", R"({"shader": )" + std::string(100000, '['), "nested deeper than 256 levels"},
    };
    std::vector<testing_support::TestAsset> assets;
    for (const auto& c : cases) assets.push_back({c.path, c.json, engine::AssetType::Material});
    auto* bundle = Load("art/bad", assets);
    // The bundle loads although its materials are damaged, because their JSON is judged only when
    // each one is requested.
    ASSERT_NE(bundle, nullptr);
    for (const auto& c : cases) {
        // A new capture for each case keeps earlier errors out of the count.
        engine::LogCapture log;
        EXPECT_EQ(bundle->LoadAsset(c.path, engine::AssetType::Material), nullptr) << c.path;
        // Asserted, not expected, because the next line reads the first entry.
        ASSERT_EQ(log.Count(engine::LogType::Error), 1u) << c.path;
        const std::string& message = log.Entries()[0].message;
        EXPECT_THAT(message, testing::HasSubstr(std::string("material '") + c.path + "'")) << message;
        EXPECT_THAT(message, testing::HasSubstr(c.fragment)) << message;
    }
    bundle->Unload(true);
}
