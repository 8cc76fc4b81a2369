#pragma once
// Forward declarations of the public classes of engine/input (input), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class Input;
class InputSource;
class InputState;
class ScriptedInput;
struct Touch;

}  // namespace engine
