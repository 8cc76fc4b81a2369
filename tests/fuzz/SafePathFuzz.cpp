// A path the check accepts can never leave its folder: no absolute start, no "..", "." or empty
// part, no backslash or drive colon.
#include <string_view>

#include "Fuzz.h"
#include "engine/assets/SafePath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Text(data, size);
    if (!engine::IsSafeRelativePath(path)) return 0;
    if (path.empty() || path.find('\\') != std::string::npos || path.find(':') != std::string::npos) __builtin_trap();
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string_view part = std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") __builtin_trap();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return 0;
}
