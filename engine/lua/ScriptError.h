#pragma once
#include <string>

#include "engine/base/Error.h"

namespace engine::lua {

// A Lua error that reached C++: the error message and the Lua traceback taken where it was raised.
class ScriptError : public Error {
public:
    ScriptError(std::string message, std::string traceback)
        : Error(message), m_message(std::move(message)), m_traceback(std::move(traceback)) {}
    const std::string& Message() const { return m_message; }
    const std::string& Traceback() const { return m_traceback; }

private:
    std::string m_message;
    std::string m_traceback;
};

}  // namespace engine::lua
