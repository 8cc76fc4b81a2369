#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// The engine's log stream. Messages logged on the main thread reach the listeners at once; messages
// logged on other threads are printed at once and reach the listeners on the main thread in the
// next frame (FlushThreaded). Listeners run on the main thread only.
class Debug {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void LogAssertion(const std::string& message);
    static void LogException(const std::exception& e);
    static void LogMessage(LogType type, const std::string& message);

    static int AddListener(Listener listener);
    static void RemoveListener(int id);
    static size_t ListenerCount();

    // The calling thread's stack as text, one frame a line.
    static std::string StackTrace();
    // Printing to the console (on by default; tests may switch it off).
    static void SetConsoleOutput(bool on);
    static bool IsMainThread();
    static void MarkMainThread();
    static void FlushThreaded();
};

}  // namespace engine
