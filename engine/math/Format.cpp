/*
 * Formats vectors and matrices through fixed stack buffers and returns them as strings.
 */
#include "engine/math/Format.h"

#include <cstdio>

#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace engine {

std::string ToString(const Vector3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

std::string ToString(const Matrix4x4& m) {
    std::string out;
    for (int r = 0; r < 4; ++r) {
        char buf[128];
        // Storage is column first, so r is the second index; a translation's x ends the first
        // line.
        std::snprintf(buf, sizeof buf, "%.5f\t%.5f\t%.5f\t%.5f\n", m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]);
        out += buf;
    }
    return out;
}

}  // namespace engine
