#include "engine/tilemap/RuleTile.h"

#include "engine/render/Sprite.h"

namespace engine {

Sprite* RuleTile::GetSprite(Vector3Int) const { return GetDefaultSprite(); }

Sprite* RuleTile::GetDefaultSprite() const { return m_defaultSprite.Get(); }

void RuleTile::SetDefaultSprite(Sprite* sprite) { m_defaultSprite = Ref<Sprite>(sprite); }

}  // namespace engine
