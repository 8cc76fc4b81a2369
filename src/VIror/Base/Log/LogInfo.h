#pragma once
#include <string>

#include "engine/core/Debug.h"

namespace VIror {

// One collected log message: the stamped text and the engine's log type.
struct LogInfo {
    std::string message;
    engine::LogType type = engine::LogType::Log;
};

}  // namespace VIror
