#pragma once
// Forward declarations of the public classes of engine/physics2d (2D colliders), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class EdgeCollider2D;
class PolygonCollider2D;

}  // namespace engine
