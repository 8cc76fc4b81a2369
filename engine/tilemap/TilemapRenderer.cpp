#include "engine/tilemap/TilemapRenderer.h"
