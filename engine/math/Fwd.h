#pragma once
// Forward declarations of the public classes of engine/math (math value types), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

struct Bounds;
struct BoundsInt;
struct Color;
struct Color32;
class ColorUtility;
struct Matrix4x4;
struct Quaternion;
struct Rect;
struct RectInt;
struct Vector2;
struct Vector2Int;
struct Vector3;
struct Vector3Int;
struct Vector4;

}  // namespace engine
