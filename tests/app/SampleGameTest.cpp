// End to end: the client runs the sample game from the package the build packed, headless, for a
// fixed number of frames, and the log shows what the scripts did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "common/GoldenImage.h"
#include "common/TempDir.h"
#include "engine/render/Frame.h"

namespace {

struct ClientRun {
    int status = -1;
    std::string output;
};

// prefix runs before the client (an environment setting, a wrapper such as xvfb-run).
ClientRun RunClient(const std::string& arguments, const std::string& prefix = "") {
    const char* bin = std::getenv("VI_BINARY_DIR");
    ClientRun run;
    if (!bin) return run;
    const std::string command =
        prefix + std::string(bin) + "/app/vihost --package " + bin + "/package " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The client on the sample game for `frames` frames, with a persistent folder of its own and the
// arguments `more`.
ClientRun RunSample(int frames, const std::string& more = "") {
    testing_support::TempDir persistent;
    return RunClient("--frames " + std::to_string(frames) + " --persistent " + persistent.Str() + more);
}

// The arguments that play the touches of the sample's input script.
std::string Touches() {
    const char* src = std::getenv("VI_SOURCE_DIR");
    return std::string(" --input ") + (src ? src : "(VI_SOURCE_DIR is not set)") + "/samples/game/input/default.txt";
}

// Every line is found in out, each after the one before.
::testing::AssertionResult InOrder(const std::string& out, std::span<const char* const> lines) {
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = out.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << out;
        at = found;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SampleGame, RunsFromItsBundlesAndLogsWhatItDid) {
    const ClientRun run = RunSample(120);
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
    const ClientRun run = RunSample(80, Touches());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "sample: VIror.SceneManager loaded Assets/Scenes/Sample.scene as scene Sample",
        "sample: scene Assets/Scenes/Sample.scene current SampleScene, block 16x16, ground 256 road 16, 2 scene objects",
        "sample: object House config 101 cells (2, 3) size (2, 2) walkable false",
        "sample: object Bridge config 0 cells (6, 5) size (3, 1) walkable true",
        "sample: walker on segment 1 of 3 points, valid true; no member 'Centre' on VIror.SceneCamera",
        "sample: SceneStateTouchBegin at (640.00, 360.00)",
        "sample: SceneTouchEnd hasMoved=false moves=0 cell=(9, 8) target=Farm camera=(0.50, 4.50)",
        "sample: SceneStateTouchBegin at (640.00, 360.00)",
        "sample: SceneTouchBeginMove at (620.00, 360.00)",
        "sample: SceneTouchEnd hasMoved=true moves=10 cell=(9, 8) target=Farm camera=(2.50, 4.50)",
        "frames: 80",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("sample: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
}

// The frame the sample's capture test compares: the night lamp breathes from the frame the scene
// finished loading, which the wall clock decides, so its reach is left out of the comparison.
::testing::AssertionResult CapturedFrameMatchesGolden(const std::filesystem::path& png) {
    std::ifstream f(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    engine::Frame frame;
    if (!engine::Frame::DecodePng(bytes, frame)) return ::testing::AssertionFailure() << png << " is no PNG";
    const testing_support::PixelBox lamp{124, 236, 176, 124};
    return testing_support::MatchesGolden(frame, "app/golden/sample-frame.png", 2, {lamp});
}

// The sample's tilemap scene drawn: one frame captured headless and compared with the golden frame
// (tests/app/golden/sample-frame.png, also the picture in the README).
TEST(SampleGame, CapturesItsTilemapSceneAsTheGoldenFrame) {
    testing_support::TempDir frames;
    const ClientRun run = RunSample(60, " --screen 640x360 --capture " + frames.Str() + " --capture-every 60");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("sample: scene Assets/Scenes/Sample.scene current SampleScene"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("sample: 4 renderers and 1 sprite mesh renderer(s) lit by 2 lights"), std::string::npos)
        << run.output;
    const auto written = frames.Path() / "frame_000060.png";
    ASSERT_TRUE(std::filesystem::exists(written)) << run.output;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(frames.Path()), {}), 1) << "only every 60th frame";
    EXPECT_TRUE(CapturedFrameMatchesGolden(written));
}

// The window under a virtual X server: the frame read back from the window is the golden frame.
// Skipped where xvfb-run is not installed. The X client libraries keep allocations to the end of
// the process, so the leak check is off for this run only.
TEST(SampleGame, WindowShowsTheDrawnFrame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    testing_support::TempDir persistent, frames;
    const ClientRun run = RunClient("--window --frames 60 --screen 640x360 --persistent " + persistent.Str() +
                                        " --capture " + frames.Str() + " --capture-every 60",
                                    "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a ");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(std::filesystem::exists(frames.Path() / "frame_000060.png")) << run.output;
    EXPECT_TRUE(CapturedFrameMatchesGolden(frames.Path() / "frame_000060.png"));
}

TEST(SampleGame, RefusesACaptureCountBelowOne) {
    testing_support::TempDir persistent;
    const ClientRun bad = RunClient("--frames 5 --capture-every 0 --capture " + persistent.Str());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--capture-every takes a count of 1 or more"), std::string::npos) << bad.output;
}

// The home city opens at frame 80: its data file, the terrain painted by corners, and the
// placement rules' answers for the positions the scripts try.
TEST(SampleGame, OpensTheHomeCityAndLogsPlacementAnswers) {
    const ClientRun run = RunSample(120);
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
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("home: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
}

// The home city's heat points warm their surroundings: the fog retreats step by step, the
// changes stop, and the settled warmth is the same on every run.
TEST(SampleGame, WarmthSpreadsFromTheHeatPointsAndSettles) {
    const ClientRun run = RunSample(240);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "warmth: 2 heat points, fog line 3, factor 0.5 over 16x12 cells",
        // The per-step change counts are not listed: the home scene's frame step draws the fog and
        // snow changes and empties both lists before the scripts' next update reads them.
        "warmth: settled degrees (3, 3) 30.00, (4, 3) 3.95, (5, 4) 0.22, (8, 6) 0.01, (15, 0) 0.00",
        "warmth: 10 of 192 block cells at or above the fog line",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("luaUpdate err"), std::string::npos) << out;
    EXPECT_EQ(out.find("warmth: no home city"), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to load compute shader"), std::string::npos) << out;
}

TEST(SampleGame, FiguresWalkTheHomeCityAndReportTheirMoves) {
    const ClientRun run = RunSample(240);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "move: Porter MoveBegin xxx",
        "move: Porter to (5, 5) = true",
        "move: Courier MoveBegin xxx",
        "move: Courier to (5, 9) = true",
        "move: Porter MoveReach at (5, 5)",
        "move: helpers trail by 0.40 and 0.80",
        "move: road cut at (3, 5)",
        "move: Porter MoveBegin xxx",
        "move: Porter back to (0, 5) = true",
        "move: Porter MoveBlocked -7 at (4, 5)",
        "move: Courier MoveReach at (5, 9)",
        "sample: frame 240",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("MoveOnRoadChange"), std::string::npos) << out;
    EXPECT_EQ(out.find("move: no home scene"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
}

namespace {
engine::Frame ReadFrame(const std::filesystem::path& png) {
    std::ifstream f(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    engine::Frame frame;
    engine::Frame::DecodePng(bytes, frame);
    return frame;
}
// The colour at (x, y), y from the top; zero outside the frame.
std::array<int, 3> Pixel(const engine::Frame& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return {0, 0, 0};
    const std::uint8_t* p = frame.Row(y) + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2]};
}
}  // namespace

// Frames 90 to 230 of the home city: culled decorations switch off while moved out of view and on
// again when back, street lamps fade by gear type, and the UI package shows a measured screen label
// and a sign over the farmhouse, drawn by the stage camera into the captured frames.
TEST(SampleGame, CullsDecorationsSwitchesLampsAndShowsItsUIPackage) {
    testing_support::TempDir frames;
    const ClientRun run = RunSample(240, " --screen 640x360 --capture " + frames.Str() + " --capture-every 20");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "ui: label 'Home city' is 70 px wide, at Stage/cityLabel/component/Label/title",
        "ui: event onShown with the home label",
        "ui: sign over Farmhouse",
        "culling: deco1 shown at frame 91",
        "culling: deco3 shown at frame 91",
        "culling: deco2 hidden at frame 122",
        "culling: deco3 hidden at frame 122",
        "gear: streetLamp faded out, lamp1 active false",
        "culling: deco2 shown at frame 172",
        "culling: deco3 shown at frame 172",
        "gear: streetLamp faded in, lamp1 active true",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("culling: deco1 hidden"), std::string::npos) << out;
    EXPECT_EQ(out.find("OnLoadResource AssetLoadAsync is not loaded"), std::string::npos) << out;
    EXPECT_EQ(out.find("cityview:"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;

    const engine::Frame shown = ReadFrame(frames.Path() / "frame_000100.png");
    const engine::Frame culled = ReadFrame(frames.Path() / "frame_000160.png");
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(culled.width, 640);
    // The label's plate (its colour #283c96) on the screen's top-left, in both frames.
    for (const auto* f : {&shown, &culled}) {
        const auto plate = Pixel(*f, 86, 12);
        EXPECT_NEAR(plate[0], 40, 3);
        EXPECT_NEAR(plate[1], 60, 3);
        EXPECT_NEAR(plate[2], 150, 3);
    }
    // The third decoration stands at the bottom while shown and is gone while culled.
    int differing = 0;
    for (int y = 325; y < 352; ++y)
        for (int x = 372; x < 400; ++x)
            if (Pixel(shown, x, y) != Pixel(culled, x, y)) ++differing;
    EXPECT_GT(differing, 50);
}

// The world map opens at frame 240: its scene and trade data, the two roads painted with the cell
// they share, the lit route, the explored region, the route line (drawn by the scene's route lines
// with the bundle's material asset), and the camera gliding along the
// second road until it arrives. Frame 300 shows the map after the camera stopped (its golden frame,
// tests/app/golden/world-frame.png).
TEST(SampleGame, OpensTheWorldMapAndItsCameraFollowsARoad) {
    testing_support::TempDir frames;
    const ClientRun run = RunSample(300, " --screen 640x360 --capture " + frames.Str() + " --capture-every 300");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "world: loaded Assets/Scenes/World.scene",
        "world: block 24x16, 3 cities, 2 roads, 1 region(s), 352 open cells",
        "world: road 1 has 11 cells, road 2 has 11; city 103 at (19, 12)",
        "world: roads painted 21 tiles, shared cell (12, 6) painted true",
        "world: route lit between Harbour and Market, city tiles 18",
        "world: region 30 explored true, Fort explored false",
        "world: route line 100 (material route) with 11 points",
        "world: camera glides along road 2: true",
        "world: camera arrived at (102.43, 6.21) after 24 frames",
        "frames: 300",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("world: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("was not drawn"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
    const auto written = frames.Path() / "frame_000300.png";
    ASSERT_TRUE(std::filesystem::exists(written)) << out;
    std::ifstream f(written, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    engine::Frame frame;
    ASSERT_TRUE(engine::Frame::DecodePng(bytes, frame));
    EXPECT_TRUE(testing_support::MatchesGolden(frame, "app/golden/world-frame.png"));
}

TEST(SampleGame, ReadsTheHomeCityThroughMapsInterfacesAndEngineObjects) {
    const ClientRun run = RunSample(110);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "speed: tag table 1,2,4,16,32,64; road layer of 192 cells",
        "speed: terrain tile types 1,2",
        "speed: tap on the Farmhouse cell hits Farmhouse",
        "speed: instantiated SpeedProbe(Clone)",
        "speed: read an 8x8 texture from a render target: true",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("speed: no home scene"), std::string::npos) << out;
    EXPECT_EQ(out.find("LuaException"), std::string::npos) << out;
}

// The home city's edits from the input script: a road stroke and a patch of land drawn with the
// edit states, their changed-cell lists committed, then the farmhouse dragged with its move
// preview to a good and a bad place.
TEST(SampleGame, EditsTheHomeCityFromItsTouches) {
    const ClientRun run = RunSample(210, Touches());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "edit: road stroke released after 5 preview(s)",
        "edit: road changed [24, 1, 25, 1, 26, 1, 27, 1, 28, 1]",
        "edit: road committed, (10, 1) is road true, changed now []",
        "edit: land changed [134, 1]",
        "edit: land committed, (5, 8) is land true",
        "edit: Farmhouse dragged to (3, 2) after 2 move(s), CanPlaceNow true",
        "edit: Farmhouse dragged to (5, 3) after 5 move(s), CanPlaceNow false",
        "edit: move done, grid under the farm false",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("luaUpdate err"), std::string::npos) << out;
    EXPECT_EQ(out.find("XSceneParser."), std::string::npos) << out;
}

// The farmhouse in the middle of its move: the committed road, and the move-preview grid laid
// under the farmhouse at its new cell, compared with the golden frame
// (tests/app/golden/edit-move-preview.png).
TEST(SampleGame, CapturesTheMovePreviewAsAGoldenFrame) {
    testing_support::TempDir frames;
    const ClientRun run = RunSample(170, Touches() + " --capture " + frames.Str() + " --capture-every 170");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto written = frames.Path() / "frame_000170.png";
    ASSERT_TRUE(std::filesystem::exists(written)) << run.output;
    std::ifstream f(written, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    engine::Frame frame;
    ASSERT_TRUE(engine::Frame::DecodePng(bytes, frame));
    EXPECT_TRUE(testing_support::MatchesGolden(frame, "app/golden/edit-move-preview.png", 2, {}));
}

TEST(SampleGame, WalkersWearSkeletonsThatWalkFaceTheirHeadingAndIdle) {
    const ClientRun run = RunSample(240);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "spine: Porter carries Rider on its head",
        "spine: Porter AnimEvent walk begin",
        "spine: Courier AnimEvent walk begin",
        "spine: Porter AnimEvent walk step",
        "spine: Porter AnimEvent walk end",
        "spine: Porter AnimEvent walk return",
        "spine: Porter faces 2",  // turned back along the road: mirrored
        "spine: Porter AnimEvent idle begin",
        "spine: Courier AnimEvent idle begin",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("spine: no "), std::string::npos) << out;
    EXPECT_EQ(out.find("did not load"), std::string::npos) << out;
    EXPECT_EQ(out.find("ActorSpineComp.UpdateAnimation>"), std::string::npos) << out;

    // The ambient layer beside them: three strollers made once, hidden while the scripts forbid
    // them and shown again, every one of them walking at some point; leaves released one a second.
    const char* ambient[] = {
        "ambient: strollers and drifting leaves in the home city",
        "ambient: frame 150, 3 strollers, 3 shown, 1 leaves drifting",
        "ambient: frame 181, 3 strollers, 0 shown, 2 leaves drifting",
        "ambient: frame 201, 3 strollers, 3 shown, 2 leaves drifting",
        "ambient: 3 of 3 strollers walked",
        "ambient: layer closed",
    };
    ASSERT_TRUE(InOrder(out, ambient));
    EXPECT_EQ(out.find("ambient: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("IdleRunSpawn.Start IdleRunSpine == null"), std::string::npos) << out;
    EXPECT_EQ(out.find("ChangeAnim Animation not found"), std::string::npos) << out;
}

// Frames 90 to 230: a streamed decoration layer in the home city. The eye pans across it, so chunks
// enter and leave; decorations out of view for more than a second are destroyed; the walker tells
// when it enters and leaves the visible chunks.
TEST(SampleGame, StreamsDecorationsAroundAMovingEye) {
    const ClientRun run = RunSample(240);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const char* lines[] = {
        "chunks: 300 decorations from 2 templates",
        "chunks: frame 90, 0 decorations live, 0 instances, 0 from packed data",
        "chunks: frame 120, 35 decorations live, 72 instances, 11 from packed data",
        "chunks: walker entered the visible chunks at frame 139",
        "chunks: frame 150, 48 decorations live, 120 instances, 17 from packed data",
        "chunks: walker left the visible chunks at frame 151",
        "chunks: frame 180, 35 decorations live, 120 instances, 18 from packed data",
        "chunks: frame 210, 36 decorations live, 108 instances, 15 from packed data",
        "chunks: decoration layer closed",
    };
    ASSERT_TRUE(InOrder(out, lines));
    EXPECT_EQ(out.find("chunks: could not"), std::string::npos) << out;
    EXPECT_EQ(out.find("luaUpdate err"), std::string::npos) << out;
}

// Frame 200: a world-space panel with nothing drawn in it hangs under the pointer; the
// pointer-over-UI query sees its rectangle, and no longer once its object is hidden.
TEST(SampleGame, PointerOverUiSeesAWorldSpacePanel) {
    const ClientRun run = RunSample(205);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    const size_t over = out.find("pointer: over a world-space panel: true");
    ASSERT_NE(over, std::string::npos) << out;
    EXPECT_NE(out.find("pointer: over it once hidden: false", over), std::string::npos) << out;
    EXPECT_EQ(out.find("pointer: no scene camera"), std::string::npos) << out;
    EXPECT_EQ(out.find("luaUpdate err"), std::string::npos) << out;
}
