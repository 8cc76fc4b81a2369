// End to end: the client runs the sample game from the package the build packed, headless, for a
// fixed number of frames, and the log shows what the scripts did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/TempDir.h"

namespace {

struct ClientRun {
    int status = -1;
    std::string output;
};

ClientRun RunClient(const std::string& arguments) {
    const char* bin = std::getenv("VI_BINARY_DIR");
    ClientRun run;
    if (!bin) return run;
    const std::string command = std::string(bin) + "/app/vihost --package " + bin + "/package " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(SampleGame, RunsFromItsBundlesAndLogsWhatItDid) {
    testing_support::TempDir persistent;
    const ClientRun run = RunClient("--frames 120 --persistent " + persistent.Str());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "sample: C_Main",
        "sample: payload 16 bytes, read back 1001 hello 2.5 true",
        "sample: event Score with 42",
        "sample: event listener called 1 time(s)",
        "sample: text asset Assets/Res/data/hello.txt: vihost sample game",
        "sample: frame 60",
        "sample: frame 120",
        "Quitting the Player",
        "sample: C_ExitMain",
        "frames: 120",
    };
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        if (std::string(line).rfind("sample: text asset", 0) != 0) at = found;  // the load ends in a later frame
    }
    // Host services: the configuration from the bundles, then the background track once it loaded.
    EXPECT_THAT(out, testing::HasSubstr("sample: config vihost sample city, level 3"));
    EXPECT_THAT(out, testing::HasSubstr("sample: background sound bgm playing, 0.5 s"));
    // A TCP connection opened from the scripts: nothing listens on the port, so the connect fails.
    EXPECT_THAT(out, testing::HasSubstr("sample: connect to 127.0.0.1:9 answered -1"));
    EXPECT_EQ(out.find("sample: frame 180"), std::string::npos);
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
    EXPECT_EQ(out.find("luaUpdate err"), std::string::npos) << out;
}

// The sample's input script taps the farm at the screen centre, then drags 200 pixels left: the
// scripts log the scene they opened and the scene events the camera's touch handling posted.
TEST(SampleGame, OpensItsTilemapSceneAndLogsTheScriptedTouches) {
    testing_support::TempDir persistent;
    const char* src = std::getenv("VI_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const ClientRun run = RunClient("--frames 80 --persistent " + persistent.Str() + " --input " + std::string(src) +
                                    "/samples/game/input/default.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "sample: VIror.SceneManager loaded Assets/Scenes/Sample.scene as scene Sample",
        "sample: scene Assets/Scenes/Sample.scene current SampleScene, block 16x16, ground 256 road 16, 2 scene objects",
        "sample: object House config 101 cells (2, 3) size (2, 2) walkable false",
        "sample: object Bridge config 0 cells (6, 5) size (3, 1) walkable true",
        "sample: SceneStateTouchBegin at (640.00, 360.00)",
        "sample: SceneTouchEnd hasMoved=false moves=0 cell=(9, 8) target=Farm camera=(0.50, 4.50)",
        "sample: SceneStateTouchBegin at (640.00, 360.00)",
        "sample: SceneTouchBeginMove at (620.00, 360.00)",
        "sample: SceneTouchEnd hasMoved=true moves=10 cell=(9, 8) target=Farm camera=(2.50, 4.50)",
        "frames: 80",
    };
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        at = found;
    }
    EXPECT_EQ(out.find("sample: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
}

// The home city opens at frame 80: its data file, the terrain painted by corners, and the
// placement rules' answers for the positions the scripts try.
TEST(SampleGame, OpensTheHomeCityAndLogsPlacementAnswers) {
    testing_support::TempDir persistent;
    const ClientRun run = RunClient("--frames 120 --persistent " + persistent.Str());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "home: loaded Assets/Scenes/Home.scene",
        "home: block 16x12, river at (6, 0) true, road at (0, 5) true, region 7 with 1 box(es)",
        "home: painted land 238 tiles, river 42 tiles; terrain at (2, 2) 1, at (5, 3) 2",
        "home: CanPlaceNow Farmhouse at (2, 2) (inside) = true",
        "home: CanPlaceNow Farmhouse at (6, 3) (on water) = false",
        "home: CanPlaceNow Farmhouse at (2, 4) (on the road) = false",
        "home: CanPlaceNow Farmhouse at (10, 8) (entry blocked by the well) = false",
        "home: CanPlaceNow Farmhouse at (2, 2) (back home) = true",
        "home: CanPlaceByPos Farmhouse (5, 3) = true, (6, 3) = false",
        "home: CanPlaceNow Mill at (7, 2) (beside the river) = true",
        "home: CanPlaceNow Mill at (10, 2) (away from the river) = false",
        "home: CanPlaceNow Dock at (6, 6) (in the river) = true",
        "home: CanPlaceNow Warehouse at (6, 9) (on the bank) = true",
        "home: Warehouse entry at (5, 9)",
        "home: region 7 unlock tiles 9",
        "home: Farmhouse sound bgm playing at volume 0.5",
        "frames: 120",
    };
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        at = found;
    }
    EXPECT_EQ(out.find("home: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
}
