#pragma once
// The logging and assertion facade of the system and the scripts. Log, LogWarning and LogError
// write to the engine log when logging is enabled; Throw and Assert always raise.
//
// Every text passed here is a composite format ("{0}", "{1}", "{{" for a literal brace), also when
// no arguments follow. Text that comes from outside (a path, a server message, an error string)
// is therefore passed as an argument of "{0}", never as the format itself: a brace in it would
// otherwise turn the log call into a FormatError.
//
// Any thread the engine log accepts may call these; the enable flag is atomic.
#include <array>
#include <atomic>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "VIror/Base/Log/CompositeFormat.h"
#include "engine/core/Debug.h"

namespace VIror {

class XDebug {
public:
    // The message of Assert when it is given no format.
    static constexpr const char* DefaultAssertMessage = "assertion failed";

    static void Init(bool enable) { SetEnableLog(enable); }
    static bool GetEnableLog() { return s_enableLog.load(std::memory_order_relaxed); }
    static void SetEnableLog(bool enable) { s_enableLog.store(enable, std::memory_order_relaxed); }

    template <class... Args>
    static void Log(std::string_view format, const Args&... args) {
        if (GetEnableLog()) Write(engine::LogType::Log, format, Pack(args...));
    }
    template <class... Args>
    static void LogWarning(std::string_view format, const Args&... args) {
        if (GetEnableLog()) Write(engine::LogType::Warning, format, Pack(args...));
    }
    template <class... Args>
    static void LogError(std::string_view format, const Args&... args) {
        if (GetEnableLog()) Write(engine::LogType::Error, format, Pack(args...));
    }
    // Kept for the scripts; writes nothing.
    template <class... Args>
    static void LogAssert(std::string_view, const Args&...) {}

    // Throws std::runtime_error with the formatted text (a FormatError when the format is bad).
    template <class... Args>
    [[noreturn]] static void Throw(std::string_view format, const Args&... args) {
        ThrowFormatted(format, Pack(args...));
    }

    // When testAssert is false: throws std::runtime_error with the formatted text, or with
    // DefaultAssertMessage when no format is given. When true the text is not formatted.
    static void Assert(bool testAssert) {
        if (!testAssert) throw std::runtime_error(DefaultAssertMessage);
    }
    static void Assert(bool testAssert, std::nullptr_t) { Assert(testAssert); }
    template <class... Args>
    static void Assert(bool testAssert, std::string_view format, const Args&... args) {
        if (!testAssert) ThrowFormatted(format, Pack(args...));
    }

    // The same operations with an argument list built at run time (the Lua bridge).
    static void Write(engine::LogType type, std::string_view format, std::span<const FormatArg> args);
    [[noreturn]] static void ThrowFormatted(std::string_view format, std::span<const FormatArg> args);

private:
    template <class... Args>
    static std::array<FormatArg, sizeof...(Args)> Pack(const Args&... args) {
        return {FormatArg(args)...};
    }
    static inline std::atomic<bool> s_enableLog{true};
};

}  // namespace VIror
