/*
 * Checks the bundle manifest: its lookups, its dependency walk over shared and cyclic links, its
 * loading as an asset of a platform bundle, and its refusal of malformed text. Valid manifests are
 * made by passing ToJson's output to Parse, so the two are tested against each other. Parse
 * reports a fault by throwing, while a load through a bundle turns it into a logged error and a
 * null asset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/core/Debug.h"
#include "engine/base/Error.h"
#include "engine/core/LogCapture.h"

using Manifest = engine::AssetBundleManifest;
using Strings = std::vector<std::string>;

// The fixture has the same name as the engine class, so the tests reach the engine class through
// the alias Manifest.
class AssetBundleManifest : public testing_support::EngineTest {
protected:
    static std::unique_ptr<Manifest> Make(std::vector<Manifest::BundleInfo> bundles) {
        return Manifest::Parse("AssetBundleManifest", Manifest::ToJson(bundles));
    }
};

TEST_F(AssetBundleManifest, ListsBundlesDependenciesAndHashes) {
    // Both b and c lead to d, so d would be listed twice if the walk kept repeats.
    auto m = Make({{"a", "h-a", {"b", "c"}}, {"b", "h-b", {"d"}}, {"c", "h-c", {"d"}}, {"d", "h-d", {}}, {"e", "", {}}});
    EXPECT_EQ(m->GetAllAssetBundles(), (Strings{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(m->GetDirectDependencies("a"), (Strings{"b", "c"}));
    EXPECT_EQ(m->GetAllDependencies("a"), (Strings{"b", "c", "d"})) << "direct first, each once";
    EXPECT_EQ(m->GetAllDependencies("d"), Strings{});
    EXPECT_EQ(m->GetAssetBundleHash("c"), "h-c");
    // A name the manifest does not hold gives an empty answer, not an error.
    EXPECT_EQ(m->GetAllDependencies("unknown"), Strings{});
    EXPECT_EQ(m->GetAssetBundleHash("unknown"), "");
}

TEST_F(AssetBundleManifest, DependencyCyclesEnd) {
    // From a the walk goes to b, then c, and c points back to a. The start is left out of its own
    // result, which is why self ends with an empty list.
    auto m = Make({{"a", "", {"b"}}, {"b", "", {"c"}}, {"c", "", {"a", "b"}}, {"self", "", {"self"}}});
    EXPECT_EQ(m->GetAllDependencies("a"), (Strings{"b", "c"}));
    EXPECT_EQ(m->GetAllDependencies("c"), (Strings{"a", "b"}));
    EXPECT_EQ(m->GetAllDependencies("self"), Strings{});
}

TEST_F(AssetBundleManifest, LoadsFromThePlatformBundle) {
    const std::string json = Manifest::ToJson({{"ui/main", "1", {"common"}}, {"common", "2", {}}});
    engine::AssetBundle* platform = engine::AssetBundle::LoadFromMemory(
        testing_support::WriteBundle("Android", {{Manifest::AssetPath, json, engine::AssetType::Manifest}}), "Android");
    ASSERT_NE(platform, nullptr);
    Manifest* m = platform->LoadAsset<Manifest>(Manifest::AssetPath);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetAllDependencies("ui/main"), Strings{"common"});
}

TEST_F(AssetBundleManifest, RefusesMalformedDocuments) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "not valid JSON"},
        {"[]", "\"bundles\" array"},
        {R"({"bundles": [{"hash": "x"}]})", "\"name\""},
        {R"({"bundles": [{"name": "a"}, {"name": "a"}]})", "listed twice"},
        {R"({"bundles": [{"name": "a", "dependencies": "b"}]})", "not an array"},
        {R"({"bundles": [{"name": "a", "dependencies": [1]}]})", "not a string"},
    };
    // ADD_FAILURE is not fatal, so one wrongly accepted text does not keep the later cases from
    // running.
    for (const auto& [text, expected] : cases) {
        try {
            Manifest::Parse("m", text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(expected)) << text;
        }
    }
    // Through a bundle, a malformed manifest is one error and a null asset.
    engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(
        testing_support::WriteBundle("iOS", {{Manifest::AssetPath, "{", engine::AssetType::Manifest}}), "iOS");
    // The capture starts after the bundle has loaded, so the count covers the asset load alone.
    engine::LogCapture log;
    EXPECT_EQ(b->LoadAsset(Manifest::AssetPath), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}
