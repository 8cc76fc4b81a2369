#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A failure the caller cannot prevent (corrupt data, I/O, a bad document). The message names the thing.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

namespace detail {
[[noreturn]] void AssertFailed(const char* condition, const char* reason, const char* file, int line);
}

}  // namespace engine

// A broken precondition is a bug: report it and stop.
#define ENGINE_ASSERT(cond, reason) \
    ((cond) ? (void)0 : ::engine::detail::AssertFailed(#cond, reason, __FILE__, __LINE__))
