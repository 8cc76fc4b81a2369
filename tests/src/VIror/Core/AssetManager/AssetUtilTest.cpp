/*
 * Runs the file loading helpers against real temporary folders, covering packaged resources,
 * bundles, loose files and raw files that are copied from the package to the persistent folder on
 * first read. The fixture points Application at its own two folders, then drops the cached paths
 * and the ResourcesMgr instance, so that lists and roots come from this test's files. Loads answer
 * failure with an empty optional or a null stream, and asynchronous loads need frames to be
 * stepped before their callbacks run.
 */
#include "VIror/Core/AssetManager/AssetUtil.h"

#include <gmock/gmock.h>

#include "BundleSet.h"
#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "common/LoopbackHttpServer.h"
#include "VIror/Core/AssetManager/ResourcesMgr.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Engine.h"
#include "engine/lua/LuaEnv.h"

using engine::LogCapture;
using Util = VIror::AssetUtil;

namespace {
// Gives a failed load its own text, so that it cannot be mistaken for a file that was read and is
// empty.
std::string Text(const std::optional<Util::Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<null>");
}
}  // namespace

// A package folder (with its built-in resources) and a persistent folder, both temporary.
class AssetFilesTest : public testing_support::AssetSystemTest {
protected:
    void SetUp() override {
        AssetSystemTest::SetUp();
        // Application's paths outlive the test, so the old values are kept here for TearDown to
        // put back.
        savedPackage = engine::Application::GetStreamingAssetsPath();
        savedPersistent = engine::Application::GetPersistentDataPath();
        engine::Application::SetStreamingAssetsPath(package.Str());
        engine::Application::SetPersistentDataPath(persistent.Str());
        // The raw file copy depends on the platform: under WindowsPlayer it does nothing, and the
        // copy tests would fail.
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        VIror::AssetPath::ResetCache();
        // Dropped so that the next use starts from the lists written below and not from those of
        // an earlier test.
        VIror::ResourcesMgr::DestoryInstance();
        package.Write("Resources/ResourceFileList.txt", "launch/config\r\n\r\nlaunch/config\nRawFileList\n");
        package.Write("Resources/RawFileList.txt", "data/table.bin\n../escape.bin\n");
        package.Write("Resources/launch/config.txt", "config text");
        package.Write("data/table.bin", "table bytes");
    }
    void TearDown() override {
        // Names that a test added with AddRawRes go away with the instance.
        VIror::ResourcesMgr::DestoryInstance();
        engine::Application::SetStreamingAssetsPath(savedPackage);
        engine::Application::SetPersistentDataPath(savedPersistent);
        VIror::AssetPath::ResetCache();
        AssetSystemTest::TearDown();
    }
    testing_support::TempDir package, persistent;
    std::string savedPackage, savedPersistent;
};

// The two empty classes only give the tests their suite names; both use the same folders and
// lists.
class ResourcesMgr : public AssetFilesTest {};
class AssetUtil : public AssetFilesTest {};

TEST_F(ResourcesMgr, ReadsItsListsAndLoadsOnlyListedResources) {
    VIror::ResourcesMgr* resources = VIror::ResourcesMgr::Instance();
    // The list on disk has a CRLF ending, a blank line and a repeated name. The name must match
    // without its carriage return, and the blank line must not turn the empty string into a
    // resource.
    EXPECT_TRUE(resources->IsResourceExist("launch/config"));
    EXPECT_FALSE(resources->IsResourceExist(""));
    EXPECT_TRUE(resources->IsRawResExist("data/table.bin"));
    // Resources and raw files are separate lists: being on one does not put a name on the other.
    EXPECT_FALSE(resources->IsRawResExist("launch/config"));
    resources->AddRawRes("extra.bin");
    EXPECT_TRUE(resources->IsRawResExist("extra.bin"));

    auto* config = dynamic_cast<engine::TextAsset*>(resources->LoadSync("launch/config"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetText(), "config text");
    ASSERT_NE(resources->LoadAsync("launch/config"), nullptr);
    LogCapture log;
    EXPECT_EQ(resources->LoadSync("launch/other"), nullptr);
    EXPECT_EQ(resources->LoadAsync("launch/other"), nullptr);
    EXPECT_TRUE(log.Contains("EditorAssetLoadMgr No Find File launch/other"));
}

TEST_F(AssetUtil, ResourcesPrefixReadsACopyOfAListedResource) {
    EXPECT_EQ(Text(Util::LoadFileBytes("resources://launch/config", true)), "config text");
    EXPECT_EQ(Util::LoadFileString("resources://launch/config", false), "config text");
    auto stream = Util::LoadAssetStream("resources://launch/config", true);
    ASSERT_NE(stream, nullptr);
    // "config text" is 11 bytes long, so the stream holds the whole resource and no terminator.
    EXPECT_EQ(stream->ToArray().size(), 11u);
    LogCapture log;
    EXPECT_EQ(Util::LoadFileString("resources://launch/secret", true), std::nullopt);
    EXPECT_TRUE(log.Contains("EditorAssetLoadMgr No Find File launch/secret"));
    EXPECT_EQ(Util::LoadAssetStream("resources://launch/secret", true), nullptr);
}

// The flag picks only which source is asked first. With true the bundles come before files, with
// false after them, and the other source still answers when the first has nothing.
TEST_F(AssetUtil, PackageOrFileFirst) {
    WriteBuild({{"lua", {}, {{"Assets/Lua/main.lua", "from bundle"}}}});
    AddProvider();
    dir.Write("loose.json", "loose file");
    // Written under a folder of the search root but later asked for by its absolute path, which
    // must work without a search.
    const std::string full = dir.Write("abs/full.txt", "full path file");

    EXPECT_EQ(Util::LoadFileString("Assets/Lua/main.lua", true), "from bundle");
    // No loose file has this path, so the load falls through to the bundle even though files are
    // asked first.
    EXPECT_EQ(Text(Util::LoadFileBytes("Assets/Lua/main.lua", false)), "from bundle");
    EXPECT_EQ(Util::LoadFileString("loose.json", false), "loose file");
    EXPECT_EQ(Util::LoadFileString(full, true), "full path file");
    LogCapture log;
    // Asked of the bundles first: they do not serve it, so the loose file answers.
    EXPECT_EQ(Text(Util::LoadFileBytes("loose.json", true)), "loose file");
    EXPECT_EQ(Util::LoadFileString("none.json", false), std::nullopt);
    EXPECT_EQ(Util::LoadAssetStream("none.json", true), nullptr);
}

TEST_F(AssetUtil, BytesStayValidAfterTheAssetUnloads) {
    WriteBuild({{"lua", {}, {{"Assets/Lua/main.lua", "from bundle"}}}});
    AddProvider();
    std::optional<std::string> text = Util::LoadAssetString("Assets/Lua/main.lua", true);
    // Enough frames for the handle to expire. The text must be a copy of its own, since the asset
    // it was read from is gone by the comparison below.
    Frames(303);  // the unretained handle unloads, and its bundle with it
    EXPECT_TRUE(LoadedBundles().empty());
    EXPECT_EQ(text, "from bundle");
}

// The copy goes through a web request: a package that is served over HTTP is copied the same way.
TEST_F(AssetUtil, RawFileIsCopiedFromAPackageThatIsAUrl) {
    testing_support::LoopbackHttpServer server;
    server.ServeFile("/pkg/data/table.bin", "served bytes");
    engine::Application::SetStreamingAssetsPath(server.Url("/pkg"));
    // Lets the new package root take effect, since a root that was read earlier would stay in use.
    VIror::AssetPath::ResetCache();
    EXPECT_TRUE(Util::CopyStreamingAsset("data/table.bin", VIror::AssetPath::RawPath()));
    EXPECT_EQ(persistent.Read("raw/data/table.bin"), "served bytes");
    EXPECT_FALSE(Util::CopyStreamingAsset("data/absent.bin", VIror::AssetPath::RawPath()));  // 404
    // A file left here after a failed request would pass for the real raw file on a later read.
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "raw/data/absent.bin"));
}

TEST_F(AssetUtil, ListedRawFileIsCopiedOnceOnItsFirstRead) {
    // The copy lands in the raw folder, so that folder must be searched for the same load to find
    // the file it has just caused to be copied.
    manager->AddSearchPath(VIror::AssetPath::RawPath());
    EXPECT_EQ(Text(Util::LoadFileBytes("data/table.bin", false)), "table bytes");
    EXPECT_EQ(persistent.Read("raw/data/table.bin"), "table bytes");
    // Nothing may remain under the ".copying" name once the copy has succeeded.
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "raw/data/table.bin.copying"));
    // Copied once: a later change of the package copy is not seen.
    package.Write("data/table.bin", "changed");
    // True here means that the file is in place, not that a copy was made by this call.
    EXPECT_TRUE(Util::CheckRawAssets("data/table.bin"));
    EXPECT_EQ(persistent.Read("raw/data/table.bin"), "table bytes");
    // A path not listed is not copied; a missing package file copies nothing.
    EXPECT_FALSE(Util::CheckRawAssets("data/other.bin"));
    // Being listed is not enough: the package has no such file, so the check still fails and must
    // leave nothing behind.
    VIror::ResourcesMgr::Instance()->AddRawRes("data/absent.bin");
    EXPECT_FALSE(Util::CheckRawAssets("data/absent.bin"));
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "raw/data/absent.bin"));
}

TEST_F(AssetUtil, RawCopyRefusesPathsOutsideItsRoot) {
    package.Write("../escape.bin", "outside");
    // The paths cover a leading parent step, one hidden behind a folder, an absolute path, a drive
    // letter and backslashes. "data/../../escape.bin" goes down one level and up two, which ends
    // one level above the root.
    for (const char* bad : {"../escape.bin", "data/../../escape.bin", "/etc/passwd", "C:/x.bin", "..\\escape.bin"}) {
        // A new capture for each path, so that the message logged for one cannot satisfy the check
        // for the next.
        LogCapture log;
        EXPECT_FALSE(Util::CopyStreamingAsset(bad, VIror::AssetPath::RawPath())) << bad;
        EXPECT_TRUE(log.Contains("CopyStreamingAsset refused path:")) << bad;
    }
    // This name is on the raw list that SetUp wrote, so the check shows that a listing does not
    // get a path past the refusal.
    EXPECT_FALSE(Util::CheckRawAssets("../escape.bin"));
    // From the "raw/" folder, "../escape.bin" would land directly in the persistent folder, which
    // is why the file is looked for there.
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "escape.bin"));
}

TEST_F(AssetUtil, NothingIsCopiedOnTheWindowsPlayer) {
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    // The file is both listed and present in the package, so the platform alone accounts for the
    // false.
    EXPECT_FALSE(Util::CheckRawAssets("data/table.bin"));
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "raw/data/table.bin"));
}

TEST_F(AssetUtil, LoadFileStringAsyncHandsTheTextOrNull) {
    dir.Write("remote/config.json", "{\"a\": 1}");
    // Keyed by request, so the test does not depend on which load finishes first.
    std::map<std::string, std::optional<std::string>> got;
    Util::LoadFileStringAsync("remote/config.json", [&](const std::optional<std::string>& text) { got["config"] = text; });
    Util::LoadFileStringAsync("remote/missing.json", [&](const std::optional<std::string>& text) { got["missing"] = text; });
    // Neither callback may run inside the call itself, not even for the missing file.
    EXPECT_TRUE(got.empty());
    // The number of frames a load takes is not fixed, so this steps until both have answered. The
    // limit turns a load that never answers into a failed assertion instead of a hang.
    for (int i = 0; i < 100000 && got.size() < 2; ++i) Frames(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got["config"], "{\"a\": 1}");
    // The size check above matters here: indexing a key that was never set would insert an empty
    // optional and pass without any callback.
    EXPECT_EQ(got["missing"], std::nullopt);  // the failure, not whatever the failed request held
}

// The script form of the asynchronous load: a resource request, done in the frame after the call,
// whose asset is the listed resource; an unlisted name answers nil.
TEST_F(ResourcesMgr, ScriptsLoadAListedResourceAsynchronously) {
    engine::lua::LuaEnv env;
    // The names are Lua globals, so the request survives this chunk and can be read again after
    // the step. doneAtOnce keeps the state as it was right after the call.
    env.DoString(R"(
        request = VIror.ResourcesMgr.Instance:LoadAsync("launch/config")
        doneAtOnce = request.isDone
        unlisted = VIror.ResourcesMgr.Instance:LoadAsync("launch/other") == nil
    )", "load");
    EXPECT_FALSE(env.GetGlobal<bool>("doneAtOnce"));
    EXPECT_TRUE(env.GetGlobal<bool>("unlisted"));
    // A single step must be enough to finish the request.
    engine::Engine::Step();
    EXPECT_EQ(env.Eval<std::string>("return tostring(request.isDone) .. ' ' .. request.asset.text"), "true config text");
}
