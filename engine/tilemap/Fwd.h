#pragma once
// Forward declarations of the public classes of engine/tilemap (tilemaps), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class Grid;
class RuleTile;
class Tile;
class TileBase;
class Tilemap;
class TilemapRenderer;

}  // namespace engine
