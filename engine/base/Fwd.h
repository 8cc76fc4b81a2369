#pragma once
// Forward declarations of the ground types every engine layer uses (objects, weak handles, errors).

namespace engine {

class Error;
class Object;
template <class T>
class Ref;

}  // namespace engine
