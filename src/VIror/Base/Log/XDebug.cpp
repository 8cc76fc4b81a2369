#include "VIror/Base/Log/XDebug.h"

namespace VIror {

void XDebug::Write(engine::LogType type, std::string_view format, std::span<const FormatArg> args) {
    // Formatting comes first: a bad format throws before anything is written.
    std::string text = FormatComposite(format, args);
    switch (type) {
        case engine::LogType::Warning: engine::Debug::LogWarning(text); break;
        case engine::LogType::Error: engine::Debug::LogError(text); break;
        default: engine::Debug::Log(text); break;
    }
}

void XDebug::ThrowFormatted(std::string_view format, std::span<const FormatArg> args) {
    throw std::runtime_error(FormatComposite(format, args));
}

}  // namespace VIror
