#pragma once
// Forward declarations of the public classes of engine/render (rendering), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class Camera;
class Light2D;
class LineRenderer;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Screen;
class Shader;
class SortingLayer;
class Sprite;
class Texture2D;

}  // namespace engine
