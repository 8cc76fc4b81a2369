/*
 * Builds asset bundles from small source trees and reads them back through the engine's own
 * loader, so that writer and reader are held to the same format. A bundle map names the bundles,
 * their assets and dependencies, the platforms and the files to copy; the builder turns it into
 * bundle files, a resource manifest and one build manifest for each platform. Further tests cover
 * rebuilding, faulty maps, the package helper of other tests and the command line tool. The last
 * one inspects the package that the project's build has already made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/base/Error.h"
#include "tools/lib/BundleBuilder.h"

using engine::AssetType;
using engine::TextAsset;
using Builder = engine::tools::BundleBuilder;
using Map = engine::tools::BundleMap;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {
// Opens in binary mode so that the bytes are hashed exactly as they are stored. A file that cannot
// be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

// Keeps inputs and results in separate temporary folders, so a test can tell from `out` alone what
// the builder has written.
class BundleBuilder : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        src.Write("lua/LuaMain.lua", "require 'game'");
        src.Write("lua/game/a.lua", "return 1");
        src.Write("lua/game/sub/c.lua", "return 3");
        // This file and the next are there to be left out: one does not match *.lua, the other is
        // hidden.
        src.Write("lua/game/b.txt", "not a script");
        src.Write("lua/game/.hidden.lua", "skipped");
        src.Write("ui/main.png", "png bytes");
        src.Write("Resources/ResourceFileList.txt", "LuaMain\n");
    }
    // A folder source keeps its inner structure below `path`: lua/game/sub/c.lua becomes
    // Assets/Lua/game/sub/c.lua. An asset without a path gets "Assets/" before its source, here
    // Assets/ui/main.png.
    static Map SampleMap() {
        return Map::Parse(R"({
            "platforms": ["Android", "iOS"],
            "bundles": {
                "script/game": {"assets": [{"source": "lua/game", "path": "Assets/Lua/game", "pattern": "*.lua"},
                                           {"source": "lua/LuaMain.lua", "path": "LuaMain"}]},
                "ui/main": {"dependencies": ["script/game"], "assets": [{"source": "ui/main.png"}]}
            },
            "copy": [{"source": "Resources"}]
        })", "sample");
    }
    // Uses a new builder each time, so a second build can know of the first only through the files
    // in `out`.
    Builder::Result Build(const Map& map) { return Builder(src.Str(), out.Str()).Build(map); }
    std::string OutPath(const std::string& rel) const { return out.Str() + "/" + rel; }
    testing_support::TempDir src, out;
};

// What the builder writes is what the engine's loader reads: bundles, both manifests, copies.
TEST_F(BundleBuilder, BuildsBundlesBothManifestsAndCopiesThatTheEngineLoads) {
    const Builder::Result result = Build(SampleMap());
    // Counts the bundles of the map only; the resource manifest and the platform files are written
    // as well but not included. The four assets are a.lua, sub/c.lua, LuaMain and main.png.
    EXPECT_EQ(result.bundles, 2u);
    EXPECT_EQ(result.assets, 4u);

    engine::AssetBundle* script = engine::AssetBundle::LoadFromFile(OutPath("script/game"));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetBundleName(), "script/game");
    EXPECT_EQ(script->GetAllAssetNames(), (Strings{"Assets/Lua/game/a.lua", "Assets/Lua/game/sub/c.lua", "LuaMain"}))
        << "pattern applied, hidden files skipped, sorted";
    EXPECT_EQ(script->LoadAsset<TextAsset>("LuaMain")->GetText(), "require 'game'");
    engine::AssetBundle* ui = engine::AssetBundle::LoadFromFile(OutPath("ui/main"));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetAssetType("Assets/ui/main.png"), AssetType::Texture) << "default path and type";

    engine::AssetBundle* res = engine::AssetBundle::LoadFromFile(OutPath("res/manifest"));
    ASSERT_NE(res, nullptr);
    auto* text = res->LoadAsset<TextAsset>("Assets/Res/Manifest.json");
    ASSERT_NE(text, nullptr);
    // An ordered_json keeps the keys as they stand in the file, so the dump below also checks the
    // order of the bundles. The manifest does not list its own bundle.
    const auto resMap = nlohmann::ordered_json::parse(text->GetText());
    EXPECT_EQ(resMap.dump(), R"({"script/game":["Assets/Lua/game/a.lua","Assets/Lua/game/sub/c.lua","LuaMain"],)"
                             R"("ui/main":["Assets/ui/main.png"]})");

    // Each platform gets a bundle named after it, which holds only that platform's build manifest
    // path for the loader. The manifest lists res/manifest too, after the bundles of the map.
    for (const char* platform : {"Android", "iOS"}) {
        engine::AssetBundle* pb = engine::AssetBundle::LoadFromFile(OutPath(platform));
        ASSERT_NE(pb, nullptr) << platform;
        EXPECT_EQ(pb->GetBundleName(), platform);
        auto* m = pb->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::AssetPath);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetAllAssetBundles(), (Strings{"script/game", "ui/main", "res/manifest"}));
        EXPECT_EQ(m->GetAllDependencies("ui/main"), Strings{"script/game"});
        // The hash is taken over the bundle file as a whole, so it can be recomputed from what
        // lies on disk.
        EXPECT_EQ(m->GetAssetBundleHash("ui/main"), Builder::HashBundle(out.Read("ui/main")));
        EXPECT_NE(m->GetAssetBundleHash("ui/main"), m->GetAssetBundleHash("script/game"));
        EXPECT_EQ(m->GetAssetBundleHash("ui/main").size(), 32u);
    }
    EXPECT_FALSE(fs::exists(OutPath("StandaloneOSX")));

    // Resources are looked up below this path, so pointing it at the output lets the copied file
    // be loaded by name, without its extension.
    engine::Application::SetStreamingAssetsPath(out.Str());
    auto* list = engine::Resources::Load<TextAsset>("ResourceFileList");
    ASSERT_NE(list, nullptr) << "copied into the package's resources folder";
    EXPECT_EQ(list->GetText(), "LuaMain\n");
}

TEST_F(BundleBuilder, RebuildRewritesOnlyWhatChanged) {
    const Builder::Result first = Build(SampleMap());
    EXPECT_EQ(first.written.size(), 6u);  // 2 bundles, res/manifest, 2 platforms, 1 copied file
    EXPECT_TRUE(Build(SampleMap()).written.empty()) << "same inputs, same bytes";

    // Only the content changes, not the asset names, so res/manifest stays as it is, and so does
    // script/game. Both platform files change because they carry the hash of ui/main.
    src.Write("ui/main.png", "new png bytes");
    Builder::Result third = Build(SampleMap());
    // Sorted so that the comparison does not depend on the order in which the builder wrote the
    // files.
    std::sort(third.written.begin(), third.written.end());
    EXPECT_EQ(third.written, (Strings{"Android", "iOS", "ui/main"})) << "the bundle and the hashes in the build manifests";
    for (const auto& entry : fs::recursive_directory_iterator(out.Path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file is left behind";
}

// Each row pairs a map with a part of the message it must cause. The faults are found before the
// first file is written, so even a map with some usable entries leaves the output folder empty.
TEST_F(BundleBuilder, FaultsNameTheirCauseAndWriteNothing) {
    // The rows differ in where the clash lies. In the last one the copy would make `data` a file,
    // while the bundle data/hello needs `data` to be a folder.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"bundles": {"a": {"assets": [{"source": "missing.txt"}]}}})", "bundle 'a': source 'missing.txt' is not"},
        {R"({"bundles": {"a": {"assets": [{"source": "ui/main.png", "path": "X"}]},
                         "b": {"assets": [{"source": "lua/LuaMain.lua", "path": "X"}]}}})",
         "bundle 'b': asset 'X' is already in bundle 'a'"},
        {R"({"bundles": {"ui/main": {}}, "copy": [{"source": "ui/main.png", "dest": "ui/main"}]})",
         "'ui/main' is also written by bundle 'ui/main'"},
        {R"({"copy": [{"source": "nothing"}]})", "copy 'nothing': not a file or folder"},
        {R"({"bundles": {"data/hello": {}}, "copy": [{"source": "ui/main.png", "dest": "data"}]})",
         "'data' is written by copy 'ui/main.png' and is also the folder of 'data/hello'"},
    };
    for (const auto& [text, expected] : cases) {
        // Parsing is inside the try as well, so a fault may come from the map or from the build.
        try {
            Build(Map::Parse(text, "m"));
            ADD_FAILURE() << "built " << text;
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(expected));
        }
        // An empty folder after each row also means that the next row starts from an empty one.
        EXPECT_TRUE(fs::is_empty(out.Path())) << text;
    }
}

TEST_F(BundleBuilder, TestPackageHelperBuildsLoadableFixtures) {
    // Each entry gives a bundle's name, its assets as path and text, and its dependencies. A
    // dependency on a bundle that is not in the list throws, as the last check shows.
    testing_support::BuildTestPackage(out.Str(), {{"common", {{"Assets/c.txt", "c"}}, {}},
                                                  {"ui/main", {{"Assets/ui/a.txt", "a"}}, {"common"}}});
    engine::AssetBundle* pb = engine::AssetBundle::LoadFromFile(OutPath("Android"));
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest")->GetAllDependencies("ui/main"),
              Strings{"common"});
    ASSERT_NE(engine::AssetBundle::LoadFromFile(OutPath("ui/main")), nullptr);
    EXPECT_THROW(testing_support::BuildTestPackage(out.Str(), {{"a", {}, {"nothing"}}}), engine::Error);
}

TEST_F(BundleBuilder, CommandLinePacksAndReportsErrors) {
    const char* binaryDir = std::getenv("VI_BINARY_DIR");
    // Without this variable the test fails and is not skipped, because the tool cannot be found.
    ASSERT_NE(binaryDir, nullptr);
    const std::string tool = std::string(binaryDir) + "/tools/vibundle";
    ASSERT_TRUE(fs::exists(tool));
    const std::string good = src.Write("good.json", R"({"bundles": {"data/a": {"assets": [{"source": "lua/LuaMain.lua"}]}}})");
    const std::string bad = src.Write("bad.json", R"({"bundles": {"a": {"dependencies": ["zz"]}}})");
    // Returns the exit code, or -1 if the tool did not exit normally, such as when a signal ended
    // it. Both output streams go to files in `src`, which keeps `out` clean; every run overwrites
    // them, so they have to be read before the next one.
    auto run = [&](const std::string& args) {
        const std::string cmd = tool + " " + args + " >" + src.Str() + "/stdout 2>" + src.Str() + "/stderr";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--source " + src.Str() + " --map " + good + " --out " + out.Str() + " --platform WebGL"), 0);
    EXPECT_THAT(src.Read("stdout"), ::testing::HasSubstr("1 bundles, 1 assets"));
    EXPECT_TRUE(fs::exists(OutPath("data/a")));
    EXPECT_TRUE(fs::exists(OutPath("WebGL")));
    EXPECT_FALSE(fs::exists(OutPath("Android"))) << "--platform replaces the map's list";

    EXPECT_EQ(run("--source " + src.Str() + " --map " + bad + " --out " + out.Str()), 1);
    EXPECT_THAT(src.Read("stderr"), ::testing::HasSubstr("vibundle: error: bundle map '"));
    EXPECT_THAT(src.Read("stderr"), ::testing::HasSubstr("depends on 'zz'"));
    // A platform name that is not accepted is a fault and exits with 1, like a faulty map; leaving
    // out required options, as in the next call, exits with 2.
    EXPECT_EQ(run("--source " + src.Str() + " --map " + good + " --out " + out.Str() + " --platform Linux"), 1);
    EXPECT_EQ(run("--source " + src.Str()), 2) << "usage";

    const std::string fresh = out.Str() + "/fresh";
    // With --if-map-exists a missing map counts as success, and the output folder is created all
    // the same. Without the option the same call fails with 1.
    EXPECT_EQ(run("--source " + src.Str() + " --map " + src.Str() + "/none.json --out " + fresh + " --if-map-exists"), 0);
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_EQ(run("--source " + src.Str() + " --map " + src.Str() + "/none.json --out " + fresh), 1);
}

// The project's build packs samples/game: every bundle of its map is in <build dir>/package and in
// the build manifest of each platform.
TEST_F(BundleBuilder, TheBuildPacksTheSampleGame) {
    const char* sourceDir = std::getenv("VI_SOURCE_DIR");
    const char* binaryDir = std::getenv("VI_BINARY_DIR");
    ASSERT_TRUE(sourceDir && binaryDir);
    const std::string mapFile = std::string(sourceDir) + "/samples/game/bundles.json";
    // A missing map skips the test, whereas a missing environment variable above fails it.
    if (!fs::exists(mapFile)) GTEST_SKIP() << "the sample game has no bundle map";
    const Map map = Map::Load(mapFile);
    const std::string package = std::string(binaryDir) + "/package/";
    for (const std::string& platform : map.platforms) {
        engine::AssetBundle* pb = engine::AssetBundle::LoadFromFile(package + platform);
        ASSERT_NE(pb, nullptr) << platform;
        auto* manifest = pb->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::AssetPath);
        ASSERT_NE(manifest, nullptr);
        const Strings listed = manifest->GetAllAssetBundles();
        for (const auto& bundle : map.bundles) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), bundle.name), listed.end()) << bundle.name;
            // The hash is computed anew from the packed file, so a bundle that was rebuilt without
            // its manifest, or the other way round, is found here.
            EXPECT_EQ(manifest->GetAssetBundleHash(bundle.name), Builder::HashBundle(Slurp(package + bundle.name)))
                << bundle.name << ": the file is the one the manifest describes";
        }
        pb->Unload(true);
    }
    // The resource manifest is shared by all platforms, so it is checked once, outside the loop.
    engine::AssetBundle* res = engine::AssetBundle::LoadFromFile(package + "res/manifest");
    ASSERT_NE(res, nullptr);
    EXPECT_NE(res->LoadAsset<TextAsset>("Assets/Res/Manifest.json"), nullptr);
}
