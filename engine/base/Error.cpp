/*
 * Reports a failed ENGINE_ASSERT on stderr, then ends the process.
 */
#include "engine/base/Error.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* condition, const char* reason, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, reason, condition);
    // Flushed here because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
