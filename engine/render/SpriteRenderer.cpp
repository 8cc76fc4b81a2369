#include "engine/render/SpriteRenderer.h"

#include "engine/lua/Register.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

Sprite* SpriteRenderer::GetSprite() const { return m_sprite.Get(); }
void SpriteRenderer::SetSprite(Sprite* sprite) { m_sprite = sprite; }

Bounds SpriteRenderer::GetBounds() const {
    const Sprite* s = m_sprite.Get();
    if (!s) return Bounds(GetTransform()->GetPosition(), Vector3::Zero());
    Bounds local = s->GetBounds();
    if (m_flipX) local.center.x = -local.center.x;
    if (m_flipY) local.center.y = -local.center.y;
    return WorldBox(GetTransform()->GetLocalToWorldMatrix(), local);
}

void SpriteRenderer::Draw(DrawList& list) const {
    const Sprite* s = m_sprite.Get();
    if (!s) return;
    DrawMaterial m;
    const Material* material = GetSharedMaterial();
    MaterialLook(material, s->GetTexture(), m.texture, m.tint);
    if (s->GetTexture()) m.texture = s->GetTexture();
    m.tint = m.tint * m_color;
    m.material = material;
    m.block = PropertyBlock();
    list.AddMesh2D(GetTransform()->GetLocalToWorldMatrix(), s->GetVertices(), s->GetUV(), s->GetTriangles(), m, m_flipX,
                   m_flipY);
}

ENGINE_REGISTER(SpriteRenderer) {
    lua::Class<SpriteRenderer>("engine.SpriteRenderer").Base<Renderer>()
        .Property("sprite", &SpriteRenderer::GetSprite, &SpriteRenderer::SetSprite)
        .Property("color", &SpriteRenderer::GetColor, &SpriteRenderer::SetColor)
        .Property("flipX", &SpriteRenderer::GetFlipX, &SpriteRenderer::SetFlipX)
        .Property("flipY", &SpriteRenderer::GetFlipY, &SpriteRenderer::SetFlipY);
}

}  // namespace engine
