/*
 * Feeds presses, moves, releases and wheel turns from a scripted source into the input layer and
 * checks what C++ and Lua code read back. The fixture hooks Input::Update into the engine's input
 * phase, so an event queued by a test shows only after the next frame. Input settings are global,
 * hence the reset on both sides of each test. The later tests drive the same path from script text
 * and cover its timing, error messages and event limit.
 */
#include <gmock/gmock.h>

#include <climits>

#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/base/Error.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/lua/LuaEnv.h"

using engine::TouchPhase;
using engine::Vector2;

class Input : public testing_support::EngineTest {
protected:
    // Shared with the input layer, so a test can go on queuing events after the source is
    // installed.
    std::shared_ptr<engine::ScriptedInput> script = std::make_shared<engine::ScriptedInput>();
    void SetUp() override {
        EngineTest::SetUp();
        // Comes before the settings below, because a reset drops device overrides and would undo
        // them.
        engine::Input::ResetForTests();
        // Touch and mouse are both set explicitly, so the result does not depend on the platform
        // the tests run on.
        engine::Input::SetTouchSupported(true);
        engine::Input::SetMousePresent(false);
        engine::Input::SetSource(script);
        // Ties polling to the frame: each engine frame takes in what the test has queued since the
        // last one.
        engine::Engine::SetInputPhase([] { engine::Input::Update(); });
    }
    void TearDown() override {
        engine::Input::ResetForTests();
        EngineTest::TearDown();
    }
};

TEST_F(Input, TouchPhasesAdvanceFrameByFrame) {
    script->Press(3, {10, 20});
    Frames(1);
    ASSERT_EQ(engine::Input::GetTouchCount(), 1);
    // GetTouch takes an index from 0, not a finger id: finger 3 is found at index 0 because it is
    // the only touch.
    EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Began);
    Frames(1);
    // A frame without events turns Began into Stationary.
    EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Stationary);
    script->Move(3, {15, 20});
    Frames(1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is against the previous frame: 15 - 10 = 5 across and 20 - 20 = 0 up.
    EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    // Without a position the release keeps the last one, so the touch ends at (15, 20). It stays
    // listed for that one frame and is gone in the next.
    script->Release(3);
    Frames(1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(engine::Input::GetTouch(0).position, (Vector2{15, 20}));
    Frames(1);
    EXPECT_EQ(engine::Input::GetTouchCount(), 0);
    EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0);  // out of range: a default touch
}

TEST_F(Input, MouseFollowsFirstTouchUntilLastFingerLeaves) {
    script->Press(0, {100, 100});
    Frames(1);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::GetMousePosition(), (engine::Vector3{100, 100, 0}));
    script->Press(1, {300, 100});
    script->Move(0, {110, 100});
    Frames(1);
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));  // a second finger is no second press
    EXPECT_EQ(engine::Input::GetMousePosition(), (engine::Vector3{110, 100, 0}));
    // Finger 1 is still down, so the emulated button stays held and reports no release.
    script->Release(0);
    Frames(1);
    EXPECT_FALSE(engine::Input::GetMouseButtonUp(0));
    // The ended touch keeps its place during the frame of its release, so it takes another frame
    // for finger 1 to move up.
    Frames(1);
    // Finger 1 is now the first touch.
    EXPECT_EQ(engine::Input::GetMousePosition(), (engine::Vector3{300, 100, 0}));
    // A cancelled last finger releases the button just as a lifted one does.
    script->Cancel(1);
    Frames(1);
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
}

TEST_F(Input, PressAndReleaseInOneFrameReportBoth) {
    script->Press(0, {1, 1});
    // Both events land in one poll. The touch shows only its final phase, Ended, while the button
    // reports down and up together, so a quick tap is not lost to code that watches the button.
    script->Release(0, {2, 2});
    Frames(1);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(Input, MouseDeviceDrivesPrimaryButtonAndWheelLastsOneFrame) {
    engine::Input::SetTouchSupported(false);
    engine::Input::SetMousePresent(true);
    // Ids do not matter for a mouse: finger 7 presses here, and the move and release further down
    // use id 0 yet act on the same button.
    script->Press(7, {5, 6});
    script->Wheel(0.1f);
    // Wheel turns within one frame add up: 0.1 + 0.1 reads as 0.2, then falls back to 0 in the
    // next frame.
    script->Wheel(0.1f);
    Frames(1);
    EXPECT_EQ(engine::Input::GetTouchCount(), 0);
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(engine::Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    // An axis nothing has fed reads 0 instead of failing.
    EXPECT_EQ(engine::Input::GetAxis("Horizontal"), 0.0f);
    script->Move(0, {9, 9});
    Frames(1);
    EXPECT_EQ(engine::Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    EXPECT_EQ(engine::Input::GetMousePosition(), (engine::Vector3{9, 9, 0}));
    script->Release(0);
    Frames(1);
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    // The pointer stays where it was when the button went up.
    EXPECT_EQ(engine::Input::GetMousePosition(), (engine::Vector3{9, 9, 0}));
}

TEST_F(Input, PointerOverUiComesFromTheInstalledQuery) {
    // With no query installed the answer is false.
    EXPECT_FALSE(engine::Input::IsPointerOverUI());
    bool over = true;
    // The query is asked on every call, so changing the captured variable flips the answer without
    // a frame in between.
    engine::Input::SetPointerOverUIQuery([&] { return over; });
    EXPECT_TRUE(engine::Input::IsPointerOverUI());
    over = false;
    EXPECT_FALSE(engine::Input::IsPointerOverUI());
}

TEST_F(Input, PlatformDecidesTheDeviceUntilOverridden) {
    // Drops the fixture's explicit device settings, which would otherwise win over the platform.
    // The answers then follow each platform change at once, so they are worked out when read.
    engine::Input::ResetForTests();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    EXPECT_TRUE(engine::Input::GetTouchSupported());
    EXPECT_FALSE(engine::Input::GetMousePresent());
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    EXPECT_FALSE(engine::Input::GetTouchSupported());
    EXPECT_TRUE(engine::Input::GetMousePresent());
}

TEST_F(Input, ScriptsReadTouchesPointerAndWheel) {
    engine::lua::LuaEnv lua;
    script->Press(2, {10, 20});
    Frames(1);
    // One string carries five readings: touch count, finger id, phase, the pointer that follows
    // the first touch, and the button edge.
    EXPECT_EQ(lua.Eval<std::string>(R"(
        local t = engine.Input.GetTouch(0)
        return engine.Input.touchCount .. " " .. t.fingerId .. " " .. tostring(t.phase == engine.TouchPhase.Began)
            .. " " .. tostring(engine.Input.mousePosition) .. " " .. tostring(engine.Input.GetMouseButtonDown(0))
    )"),
              "1 2 true Vector3(10, 20, 0) true");
    script->Wheel(1.5f);
    Frames(1);
    // 1.5 has an exact binary form, so the exact comparison survives the trip through float and
    // double.
    EXPECT_EQ(lua.Eval<double>("return engine.Input.GetAxis(engine.Input.ScrollWheelAxis)"), 1.5);
}

// The same fixture under a second suite name, which is why the engine's own class is written with
// its namespace below.
class ScriptedInput : public Input {};

TEST_F(ScriptedInput, ReplaysFileFrameByFrame) {
    // The drag presses in frame 2, moves by 10 in frames 3 to 5 up to x 130, and releases in frame
    // 6. The tap presses in frame 10 and releases in 11. Frames count from 1 once the source is
    // installed.
    auto s = engine::ScriptedInput::Parse(
        "# a drag, then a tap\n"
        "device touch\n"
        "2 drag 0 100 100 130 100 3\n"
        "10 tap 1 50 60   # trailing comment\n"
        "10 wheel -0.5\n",
        "test.txt");
    engine::Input::SetSource(s);
    std::vector<std::pair<TouchPhase, float>> seen;
    // Runs one frame past the last release, so nothing is left pending. Frames without a touch add
    // no entry to seen.
    for (int f = 1; f <= 12; ++f) {
        Frames(1);
        if (engine::Input::GetTouchCount() > 0)
            seen.emplace_back(engine::Input::GetTouch(0).phase, engine::Input::GetTouch(0).position.x);
        if (f == 10) {
            EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 1);
            EXPECT_FLOAT_EQ(engine::Input::GetAxis("Mouse ScrollWheel"), -0.5f);
        }
    }
    using P = std::pair<TouchPhase, float>;
    EXPECT_THAT(seen, ::testing::ElementsAre(P{TouchPhase::Began, 100}, P{TouchPhase::Moved, 110},
                                             P{TouchPhase::Moved, 120}, P{TouchPhase::Moved, 130},
                                             P{TouchPhase::Ended, 130}, P{TouchPhase::Began, 50},
                                             P{TouchPhase::Ended, 50}));
    EXPECT_EQ(s->Pending(), 0u);
}

TEST_F(ScriptedInput, PinchMovesTwoFingersApart) {
    // The fingers start 100 apart at height 300 in frame 1, widen over frames 2 and 3 to 200, and
    // lift in frame 4.
    auto s = engine::ScriptedInput::Parse("1 pinch 400 300 100 200 2\n", "p");
    engine::Input::SetSource(s);
    Frames(1);
    ASSERT_EQ(engine::Input::GetTouchCount(), 2);
    EXPECT_EQ(engine::Input::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(1).position.x - engine::Input::GetTouch(0).position.x, 100);
    Frames(2);
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(1).position.x - engine::Input::GetTouch(0).position.x, 200);
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.y, 300);
    Frames(1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(engine::Input::GetTouch(1).phase, TouchPhase::Ended);
}

TEST_F(ScriptedInput, DeviceLineAppliesOnRequest) {
    auto s = engine::ScriptedInput::Parse("device mouse\n", "d");
    // Parsing alone changes no setting: touch stays on until ApplyDevice is called.
    EXPECT_TRUE(engine::Input::GetTouchSupported());
    s->ApplyDevice();
    EXPECT_FALSE(engine::Input::GetTouchSupported());
    EXPECT_TRUE(engine::Input::GetMousePresent());
}

TEST_F(ScriptedInput, LoadsFromFile) {
    testing_support::TempDir dir;
    const std::string path = dir.Write("in.txt", "1 press 0 1 2\n");
    auto s = engine::ScriptedInput::LoadFile(path);
    EXPECT_EQ(s->Pending(), 1u);
    // A file that cannot be found raises an error; no null or empty script comes back.
    EXPECT_THROW(engine::ScriptedInput::LoadFile(dir.Str() + "/missing.txt"), engine::Error);
}

// Pairs a faulty script line with a piece of the message it has to produce.
struct BadLine {
    const char* text;
    const char* fragment;
};
class ScriptedInputBadLine : public ::testing::TestWithParam<BadLine> {};
TEST_P(ScriptedInputBadLine, FailsNamingFileAndLine) {
    try {
        engine::ScriptedInput::Parse(std::string("1 press 0 1 1\n") + GetParam().text + "\n", "in.txt");
        FAIL() << "no error for " << GetParam().text;
    } catch (const engine::Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("input 'in.txt' line 2"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr(GetParam().fragment));
    }
}
// The last valid frame is 2147483647, the largest 32-bit int. A tap there would need one more
// frame for its release, and a pinch of 100 frames from 2147483600 would also pass the end, so
// both are refused while parsing.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedInputBadLine,
                         ::testing::Values(BadLine{"x press 0 1 1", "frame number"},
                                           BadLine{"0 press 0 1 1", "start at 1"},
                                           BadLine{"3 jump 0", "unknown command 'jump'"},
                                           BadLine{"3 press 0 1", "expected y"},
                                           BadLine{"3 move 0 1 nan", "expected y"},
                                           BadLine{"3 press 0 1 2 3", "unexpected text"},
                                           BadLine{"3 drag 0 1 1 2 2 0", "frame count"},
                                           BadLine{"device pen", "touch or mouse"},
                                           BadLine{"2147483648 press 0 1 1", "frame numbers end at 2147483647"},
                                           BadLine{"99999999999999999999 press 0 1 1", "frame number"},
                                           BadLine{"2147483647 tap 0 1 1", "'tap' runs past frame 2147483647"},
                                           BadLine{"2147483600 pinch 1 1 2 3 100", "'pinch' runs past frame"}));

// Lines that overlap replay in file order in every frame they share, whatever frame they start in.
TEST_F(ScriptedInput, OverlappingLinesReplayInFileOrder) {
    engine::Input::SetSource(engine::ScriptedInput::Parse(
        "1 drag 0 0 0 30 0 3\n3 move 0 99 0\n"   // finger 0: the drag's move, then the line's
        "3 move 1 99 0\n1 drag 1 0 0 30 0 3\n",  // finger 1: the line's move, then the drag's
        "o"));
    // In frame 3 both drags reach their second move, 30 * 2 / 3 = 20. For finger 0 the move to 99
    // comes later in the file and wins; for finger 1 the drag does.
    Frames(3);
    ASSERT_EQ(engine::Input::GetTouchCount(), 2);
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(0).position.x, 99);
    EXPECT_FLOAT_EQ(engine::Input::GetTouch(1).position.x, 20);  // the drag's second of three moves
}

// A script keeps its lines, not their events: long drags cost nothing until replayed, a poll that
// skips frames replays what they held, and the total is capped naming the line that passes it.
TEST_F(ScriptedInput, EventsAreMadeWhenReplayedAndTheirTotalIsCapped) {
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "1 drag " + std::to_string(i) + " 0 0 100 100 100000\n";
    auto s = engine::ScriptedInput::Parse(nine + "2147483647 press 0 1 1\n", "long.txt");
    // Each drag counts a press, 100000 moves and a release, 100002 events. Nine of them and the
    // single press make 900019, below the cap.
    EXPECT_EQ(s->Pending(), 9u * 100002u + 1u);
    engine::InputState state;
    s->Poll(50001, state);  // press and 50000 moves of each drag
    EXPECT_EQ(s->Pending(), 9u * 50001u + 1u);
    // One poll up to the last frame takes in the remaining moves, the releases and the press at
    // 2147483647.
    s->Poll(INT_MAX, state);
    EXPECT_EQ(s->Pending(), 0u);

    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "1 drag 0 0 0 100 100 100000\n";
    try {
        engine::ScriptedInput::Parse(hundred, "big.txt");
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "input 'big.txt' line 10: the script makes more than 1000000 events");
    }
}
