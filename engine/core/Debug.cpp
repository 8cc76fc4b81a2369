/*
 * Prints each message at once on the thread that logged it, then brings it to the listeners on the
 * main thread. Main-thread messages go straight to Deliver; those of other threads wait in a
 * locked queue until FlushThreaded hands them over. Deliver works through a queue of its own, so
 * messages logged by listeners keep their order.
 */
#include "engine/core/Debug.h"

#include <execinfo.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/MainThread.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
struct LogState {
    std::mutex printMutex;
    bool console = true;
    int nextId = 1;
    std::vector<std::pair<int, Debug::Listener>> listeners;
    bool dispatching = false;
    struct Pending {
        std::string message, stack;
        LogType type;
    };
    std::vector<Pending> nested;  // logged by a listener: delivered after the current message
    // Guards threaded alone. The listeners and the nested queue have no lock and belong to the
    // main thread.
    std::mutex threadedMutex;
    std::vector<Pending> threaded;
};
LogState& S() {
    static LogState s;
    return s;
}

const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Error: return "Error: ";
        case LogType::Assert: return "Assert: ";
        case LogType::Warning: return "Warning: ";
        case LogType::Exception: return "Exception: ";
        case LogType::Log: return "";
    }
    return "";
}

void Print(LogType type, const std::string& message) {
    auto& s = S();
    if (!s.console) return;
    // Keeps lines of different threads from mixing.
    std::lock_guard lock(s.printMutex);
    std::FILE* out = stdout;
    std::fprintf(out, "%s%s\n", Prefix(type), message.c_str());
    std::fflush(out);
}

// A call made while another is delivering only queues its message; the outer loop picks it up. If
// a listener logs B while handling A, all listeners get A before the first one gets B.
void Deliver(const std::string& message, const std::string& stack, LogType type) {
    auto& s = S();
    if (s.dispatching) {
        s.nested.push_back({message, stack, type});
        return;
    }
    s.dispatching = true;
    s.nested.push_back({message, stack, type});
    while (!s.nested.empty()) {
        // Taken out of the queue before the listeners run, because a listener that logs appends to
        // nested and may move its storage.
        auto item = std::move(s.nested.front());
        s.nested.erase(s.nested.begin());
        auto snapshot = s.listeners;  // a listener may add or remove listeners
        for (auto& [id, l] : snapshot) {
            try {
                l(item.message, item.stack, item.type);
            } catch (...) {
                // A failing listener must not take the log stream down with it.
            }
        }
    }
    s.dispatching = false;
}
}  // namespace

void Debug::LogMessage(LogType type, const std::string& message) {
    Print(type, message);
    auto& s = S();
    std::string stack;
    // Only the failure types carry a stack; listeners get an empty string for Log and Warning.
    if (type == LogType::Error || type == LogType::Exception || type == LogType::Assert) stack = StackTrace();
    if (IsMainThread()) {
        Deliver(message, stack, type);
    } else {
        std::lock_guard lock(s.threadedMutex);
        s.threaded.push_back({message, stack, type});
    }
}

void Debug::Log(const std::string& m) { LogMessage(LogType::Log, m); }
void Debug::LogWarning(const std::string& m) { LogMessage(LogType::Warning, m); }
void Debug::LogError(const std::string& m) { LogMessage(LogType::Error, m); }
void Debug::LogAssertion(const std::string& m) { LogMessage(LogType::Assert, m); }
void Debug::LogException(const std::exception& e) { LogMessage(LogType::Exception, e.what()); }

int Debug::AddListener(Listener l) {
    auto& s = S();
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(l));
    return id;
}

void Debug::RemoveListener(int id) {
    std::erase_if(S().listeners, [&](auto& e) { return e.first == id; });
}

size_t Debug::ListenerCount() { return S().listeners.size(); }

std::string Debug::StackTrace() {
    void* frames[48];
    int n = backtrace(frames, 48);
    // Returns one block for all the strings, so a single free releases it. On failure it is null:
    // the loop is skipped and the text stays empty.
    char** symbols = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 1; i < n && symbols; ++i) {  // skip this function
        out += symbols[i];
        out += '\n';
    }
    std::free(symbols);
    return out;
}

void Debug::SetConsoleOutput(bool on) { S().console = on; }
bool Debug::IsMainThread() { return engine::IsMainThread(); }
void Debug::MarkMainThread() { engine::MarkMainThread(); }

void Debug::FlushThreaded() {
    auto& s = S();
    std::vector<LogState::Pending> batch;
    {
        // The lock covers only the swap. Other threads can go on logging while the listeners run,
        // and what they add waits for the next flush.
        std::lock_guard lock(s.threadedMutex);
        batch.swap(s.threaded);
    }
    for (auto& p : batch) Deliver(p.message, p.stack, p.type);
}

ENGINE_REGISTER(Debug) {
    lua::Class<Debug>("engine.Debug")
        .Static("Log", &Debug::Log)
        .Static("LogWarning", &Debug::LogWarning)
        .Static("LogError", &Debug::LogError);
    lua::Enum<LogType>("engine.LogType")
        .Value("Error", LogType::Error)
        .Value("Assert", LogType::Assert)
        .Value("Warning", LogType::Warning)
        .Value("Log", LogType::Log)
        .Value("Exception", LogType::Exception);
}

}  // namespace engine
