#include "engine/tilemap/Tile.h"

#include "engine/render/Sprite.h"

namespace engine {

Sprite* Tile::GetSprite(Vector3Int) const { return GetSprite(); }

Sprite* Tile::GetSprite() const { return m_sprite.Get(); }

void Tile::SetSprite(Sprite* sprite) { m_sprite = Ref<Sprite>(sprite); }

}  // namespace engine
