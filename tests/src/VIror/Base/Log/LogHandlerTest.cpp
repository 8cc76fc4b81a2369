/*
 * Checks a log handler that receives engine log calls or AddMessage, queues them and writes
 * stamped lines to a file. Draining runs apart from the calling thread, so tests wait on
 * DrainedCount before reading results. The clock and the queue count are static and thus shared
 * between handlers.
 */
#include "VIror/Base/Log/LogHandler.h"

#include <gmock/gmock.h>

#include <thread>

#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/LogCapture.h"

class LogHandler : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // A fixed clock left in place would stamp the lines of later tests too.
        VIror::LogHandler::SetClock(nullptr);
        EngineTest::TearDown();
    }
    static void WaitDrained(const VIror::LogHandler& h, long count) {
        while (h.DrainedCount() < count) std::this_thread::yield();
    }
    testing_support::TempDir dir;
};

TEST_F(LogHandler, StampsWithDayAndTimeAndTracesErrorsOnly) {
    VIror::LogHandler::SetClock([] {
        // Zeroed fields give hour 0 and minute 0, hence the stamp "1/0:0:9:".
        std::tm t{};
        t.tm_mday = 1;
        t.tm_sec = 9;
        return t;
    });
    VIror::LogHandler handler;
    handler.SetOutputPath(dir.Str() + "/game.log");
    engine::Debug::LogError("broken {x}");
    engine::Debug::Log("fine");
    WaitDrained(handler, 2);
    const std::string written = dir.Read("game.log");
    EXPECT_THAT(written, testing::StartsWith("1/0:0:9:broken {x} trace back : "));
    // The newline right after "fine" proves that a plain log gets no trace.
    EXPECT_THAT(written, testing::HasSubstr("\n1/0:0:9:fine\n"));
}

TEST_F(LogHandler, StampUsesPlainDecimalNumbers) {
    std::tm t{};
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(VIror::LogHandler::Stamp(t, "text"), "5/9:7:3:text");
}

TEST_F(LogHandler, ABurstIsDrainedOneMessageAtATime) {
    VIror::LogHandler handler;
    for (int i = 0; i < 1000; ++i) handler.AddMessage("m" + std::to_string(i), engine::LogType::Log);
    EXPECT_GT(VIror::LogHandler::QueuedCount(), 0);
    WaitDrained(handler, 1000);
    EXPECT_EQ(VIror::LogHandler::QueuedCount(), 0);
}

TEST_F(LogHandler, AWriteFailureIsReportedOnce) {
    VIror::LogHandler handler;
    // The folder does not exist, so both writes below fail, yet one report is expected.
    handler.SetOutputPath(dir.Str() + "/missing/dir/game.log");
    engine::LogCapture capture;
    handler.OnWriteFile("a");
    handler.OnWriteFile("b");
    engine::Debug::FlushThreaded();
    int reports = 0;
    for (const auto& e : capture.Entries()) reports += e.message.starts_with("write game log error :");
    EXPECT_EQ(reports, 1);
}
