#pragma once
#include <string_view>

namespace engine {

// True for a relative path of "/"-separated parts that cannot leave the folder it is joined to:
// not empty, no leading or trailing "/", no empty, "." or ".." part, no "\" and no ':' (drive letters).
// Paths that come from outside (resource names, bundle names, map entries) are checked with it.
bool IsSafeRelativePath(std::string_view path);

}  // namespace engine
