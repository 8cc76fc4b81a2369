/*
 * Exercises a settings object kept as JSON: typed getters that take a default, setters, loading
 * from text or file, and saving. The fixture rebuilds the asset manager around a temporary folder,
 * so a bare file name written there can be found. File loads are checked in two forms: one that
 * finishes before the call returns and, under the WebGL platform, one that finishes in a later
 * frame, which the test has to pump. Text that cannot be parsed leaves the earlier values in place
 * in both forms, but a direct load throws while the deferred one logs.
 */
#include "VIror/Core/Util/JsonConfig.h"

#include <gmock/gmock.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/base/Error.h"
#include "engine/core/LogCapture.h"
#include "engine/lua/LuaEnv.h"

using testing_support::TempDir;

class JsonConfig : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Search paths belong to the instance, so it is dropped before the new folder is added;
        // otherwise a folder from an earlier test could answer a lookup.
        VIror::AssetManager::DestoryInstance();
        VIror::AssetManager::Instance()->AddSearchPath(dir.Str() + "/");
    }
    void TearDown() override {
        VIror::AssetManager::DestoryInstance();
        EngineTest::TearDown();
    }
    TempDir dir;
    VIror::JsonConfig config;
};

TEST_F(JsonConfig, NewConfigAnswersDefaultsAndSettersWin) {
    EXPECT_EQ(config.GetIntConfigDef("k", 7), 7);
    EXPECT_EQ(config.GetStringConfigDef("k", "d"), "d");
    EXPECT_TRUE(config.GetBoolConfigDef("k", true));
    EXPECT_DOUBLE_EQ(config.GetDoubleConfigDef("k", 1.5), 1.5);
    config.SetIntConfig("k", 3);
    EXPECT_EQ(config.GetIntConfigDef("k", 9), 3);
    // The key held the integer 3 until here; a setter replaces the value together with its kind.
    config.SetStringConfig("k", "text");
    EXPECT_EQ(config.GetStringConfigDef("k", ""), "text");
}

TEST_F(JsonConfig, GettersReadEachKindByTheirRules) {
    config.LoadJson(R"({"T":"TRUE","yes":"yes","b":true,"n":3,"f":2.0,"half":2.5,"big":3000000000,
                        "s":"x","arr":[1,2],"neg":-4})");
    EXPECT_TRUE(config.GetBoolConfigDef("T", false));
    // The key exists, so the default of true is not used: text other than a spelling of true reads
    // as false.
    EXPECT_FALSE(config.GetBoolConfigDef("yes", true));
    EXPECT_TRUE(config.GetBoolConfigDef("b", false));
    EXPECT_EQ(config.GetIntConfigDef("n", 0), 3);
    EXPECT_EQ(config.GetIntConfigDef("f", 0), 2);  // an integral float is an int
    EXPECT_EQ(config.GetIntConfigDef("neg", 0), -4);
    EXPECT_DOUBLE_EQ(config.GetDoubleConfigDef("n", 0), 3.0);  // an int is a double
    EXPECT_DOUBLE_EQ(config.GetDoubleConfigDef("half", 0), 2.5);
    // Values that are not strings come back as their JSON text, with no spaces added.
    EXPECT_EQ(config.GetStringConfigDef("n", ""), "3");
    EXPECT_EQ(config.GetStringConfigDef("arr", ""), "[1,2]");
    // None of these is a whole number that fits: 2.5 has a fraction, 3000000000 is above the
    // 32-bit limit of 2147483647, and the last two are a string and a boolean. A wrong kind throws
    // instead of giving the default.
    for (const char* key : {"half", "big", "s", "b"})
        EXPECT_THROW(config.GetIntConfigDef(key, 0), engine::Error) << key;
    EXPECT_THROW(config.GetDoubleConfigDef("s", 0), engine::Error);
    EXPECT_THROW(config.GetBoolConfigDef("n", false), engine::Error);
}

TEST_F(JsonConfig, BadTextKeepsTheOldRootAndEmptyTextClearsIt) {
    config.LoadJson(R"({"a":1})");
    EXPECT_THROW(config.LoadJson("{oops"), engine::Error);
    // This is valid JSON, but its root is an array and not an object, so it is refused like broken
    // text.
    EXPECT_THROW(config.LoadJson("[1]"), engine::Error);
    EXPECT_EQ(config.GetIntConfigDef("a", 0), 1);
    config.LoadJson("");
    EXPECT_EQ(config.GetIntConfigDef("a", 0), 0);
}

TEST_F(JsonConfig, SaveThenLoadGivesTheSameAnswers) {
    config.SetIntConfig("i", -12);
    config.SetDoubleConfig("d", 0.125);
    config.SetBoolConfig("b", true);
    config.SetStringConfig("s", "h\"i");
    const std::string path = dir.Str() + "/sub/settings.json";
    // The folder "sub" does not exist yet; saving has to create it.
    config.SaveFile(path);
    EXPECT_EQ(dir.Read("sub/settings.json").back(), '\n');

    VIror::JsonConfig loaded;
    std::string seen;
    // The next line reads what the callback stored, so the callback must have run before LoadFile
    // returns.
    loaded.LoadFile(path, false, [&](const std::string& text) { seen = text; });
    EXPECT_THAT(seen, testing::HasSubstr("\"i\":-12"));
    EXPECT_EQ(loaded.GetIntConfigDef("i", 0), -12);
    EXPECT_DOUBLE_EQ(loaded.GetDoubleConfigDef("d", 0), 0.125);
    EXPECT_TRUE(loaded.GetBoolConfigDef("b", false));
    EXPECT_EQ(loaded.GetStringConfigDef("s", ""), "h\"i");
}

TEST_F(JsonConfig, FilesAreFoundThroughTheSearchRootsAndMissingOnesEmptyTheRoot) {
    dir.Write("game.json", R"({"level":4})");
    bool called = false;
    config.LoadFileAsync("game.json", [&](const std::string&) { called = true; });
    EXPECT_TRUE(called);  // not the browser build: within the call
    EXPECT_EQ(config.GetIntConfigDef("level", 0), 4);
    // A missing file is no error, unlike bad text: it empties the root, so level falls from 4 to
    // the default.
    config.LoadFile("absent.json", false, nullptr);
    EXPECT_EQ(config.GetIntConfigDef("level", 0), 0);
}

TEST_F(JsonConfig, InTheBrowserBuildTheFileArrivesInALaterFrame) {
    // The platform is static state that outlives the test body, which is why the last line sets
    // Android again.
    engine::Application::SetPlatform(engine::RuntimePlatform::WebGLPlayer);
    dir.Write("web.json", R"({"level":9})");
    dir.Write("broken.json", "{nope");
    config.SetIntConfig("level", 1);
    int calls = 0;
    config.LoadFileAsync("web.json", [&](const std::string& text) {
        ++calls;
        EXPECT_THAT(text, testing::HasSubstr("9"));
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(config.GetIntConfigDef("level", 0), 1);  // the old contents until the text is in
    // The number of frames a load takes is not fixed, so frames run until the callback comes; the
    // bound only keeps a lost load from hanging the test.
    for (int i = 0; i < 100000 && calls == 0; ++i) Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(config.GetIntConfigDef("level", 0), 9);

    engine::LogCapture log;
    bool brokenCalled = false;
    config.LoadFileAsync("broken.json", [&](const std::string&) { brokenCalled = true; });
    // The callback is never called for broken text, so the loop waits for the log entry that names
    // the file.
    for (int i = 0; i < 100000 && !log.Contains("broken.json"); ++i) Frames(1);
    EXPECT_TRUE(log.Contains("broken.json"));
    EXPECT_FALSE(brokenCalled);
    EXPECT_EQ(config.GetIntConfigDef("level", 0), 9);
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
}

TEST_F(JsonConfig, ScriptsMakeAndReadTheirOwn) {
    engine::lua::LuaEnv env;
    // The float 2.0 reads as the integer 2 and the true flag adds 10, which makes 12.
    EXPECT_EQ(env.Eval<int>(R"(
        local c = VIror.JsonConfig()
        c:LoadJson('{"a": 2.0}')
        c:SetBoolConfig("b", true)
        return c:GetIntConfigDef("a", 0) + (c:GetBoolConfigDef("b", false) and 10 or 0)
    )"), 12);
}
