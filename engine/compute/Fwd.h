#pragma once
// Forward declarations of the public classes of engine/compute (compute shaders run on the CPU),
// for headers that only name them. Include the class's own header to use one.

namespace engine {

class ComputeBuffer;
class ComputeShader;

}  // namespace engine
