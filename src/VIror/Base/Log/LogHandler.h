#pragma once
// A log collector the scripts may create. It listens to the engine log (main-thread delivery),
// stamps each message with the local day and time ("5/9:7:3:text"; errors and exceptions also get
// " trace back : " and the current stack trace) and queues it for its background thread, which
// takes one message per loop and sleeps 1 ms between loops. Taken messages are appended to the
// output file when one is set, else dropped.
//
// The queue is shared by every handler (one lock). The handler stops listening and ends its thread
// when it is destroyed; the thread never keeps the process from ending.
#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "VIror/Base/Log/LogInfo.h"
#include "engine/core/Debug.h"

namespace VIror {

class LogHandler {
public:
    // The local calendar time used for stamps (replaceable for tests).
    using Clock = std::function<std::tm()>;

    LogHandler();
    ~LogHandler();
    LogHandler(const LogHandler&) = delete;
    LogHandler& operator=(const LogHandler&) = delete;

    // Stamps and queues a message. Any thread.
    void AddMessage(const std::string& message, engine::LogType type);
    // The engine log's notification; the engine's own stack trace is not used.
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    // Appends message and a line end to the output file as UTF-8. A failure is reported once to
    // the engine's info log ("write game log error :" and the reason) until a write succeeds again.
    void OnWriteFile(const std::string& message);

    // The file the background thread appends to; empty (the default) writes nothing.
    void SetOutputPath(std::string path);
    std::string GetOutputPath() const;
    // Messages this handler's thread has taken off the queue.
    long DrainedCount() const { return m_drained.load(); }

    static int QueuedCount();
    static void SetClock(Clock clock);
    // "day/hour:minute:second:" + message, numbers in plain decimal.
    static std::string Stamp(const std::tm& time, const std::string& message);

private:
    void Loop(std::stop_token stop);

    std::jthread thread;
    int m_listener = 0;
    mutable std::mutex m_pathMutex;
    std::string output_path;
    bool m_reportedFailure = false;
    std::atomic<long> m_drained{0};
};

}  // namespace VIror
