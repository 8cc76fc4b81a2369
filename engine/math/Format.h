#pragma once
// How the engine writes vectors and matrices as text (logs, diagnostics):
// - a Vector3 as "(x, y, z)", each number in the shortest form of %g ("(0.5, 0.5, 0)");
// - a Matrix4x4 as its four rows, top row first, one row a line ending in '\n', the four numbers
//   of a row with five decimals, separated by tabs ("1.00000\t0.00000\t0.00000\t1.00000\n...").
#include <string>

#include "engine/math/Fwd.h"

namespace engine {

std::string ToString(const Vector3& v);
std::string ToString(const Matrix4x4& m);

}  // namespace engine
