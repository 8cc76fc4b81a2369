/*
 * Walks the stage's tree each draw and emits one textured quad per visible image, loader or text
 * field. Draw picks an origin for each stage child, DrawTree adds up parent offsets on the way
 * down, and DrawQuad converts the resulting UI pixels to world space around the stage camera. Text
 * first passes through TextTexture, which keeps one rendered texture per field in m_text. That
 * cache is mutable because drawing is const.
 */
#include "engine/ui/StagePainter.h"

#include <iterator>

#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/DynamicFont.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Stage.h"
#include "engine/ui/TextField.h"

namespace engine::ui {

void StagePainter::LateUpdate() {
    // Orthographic size is half the visible height, so a 1080 pixel screen gives 540. The lower
    // bound of 1 keeps the size above zero when the screen reports no height.
    if (Camera* cam = GetGameObject()->GetComponent<Camera>())
        cam->SetOrthographicSize(static_cast<float>(std::max(Screen::GetHeight(), 1)) * 0.5f);
}

Bounds StagePainter::GetBounds() const {
    const Vector3 c = GetTransform()->GetPosition();
    const float w = static_cast<float>(Screen::GetWidth()), h = static_cast<float>(Screen::GetHeight());
    // Centred on the camera and four screens wide and high, so the renderer reaches well past the
    // visible area on each side.
    return Bounds({c.x, c.y, 0}, {w * 4, h * 4, 1});
}

void StagePainter::DrawQuad(DrawList& list, const Texture2D* tex, Color tint, float x, float y, float w, float h) const {
    if (!tex || w <= 0 || h <= 0) return;
    // UI pixels (origin top-left, y down) to the stage camera's world (one unit a pixel, y up).
    const Vector3 c = GetTransform()->GetPosition();
    // With the camera at (-100000, -100000) and a 1920x1080 screen, UI point (0, 0) becomes left =
    // -100960 and top = -99460; a larger y lowers top.
    const float left = c.x - static_cast<float>(Screen::GetWidth()) * 0.5f + x;
    const float top = c.y + static_cast<float>(Screen::GetHeight()) * 0.5f - y;
    const Vector3 corners[4] = {{left, top, 0}, {left + w, top, 0}, {left, top - h, 0}, {left + w, top - h, 0}};
    // Same order as corners: top left, top right, bottom left, bottom right. V is 1 at the top
    // because texture rows run bottom up.
    const Vector2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    DrawMaterial m;
    m.texture = tex;
    m.tint = tint;
    list.AddWorldQuad(corners, uv, m);
}

// Returns the field's text as a texture owned by the cache, or null when the text is empty or the
// font is not a DynamicFont. The pointer holds until the field's revision changes or its entry is
// dropped.
const Texture2D* StagePainter::TextTexture(const TextField& t) const {
    TextCache& cache = m_text[t.GetInstanceID()];
    if (!cache.field) cache.field = &t;
    if (cache.revision == t.Revision()) return cache.texture.get();
    // Stored before the early return below, so a null result is cached too and not worked out
    // again until the next revision.
    cache.revision = t.Revision();
    cache.texture.reset();
    auto* font = dynamic_cast<DynamicFont*>(FontManager::GetFont(t.GetTextFormat().font));
    if (!font || t.GetText().empty()) return nullptr;
    const DynamicFont::Bitmap bmp =
        font->Render(t.GetText(), static_cast<float>(t.GetTextFormat().size), t.GetTextFormat().letterSpacing);
    auto tex = std::make_unique<Texture2D>(bmp.width, bmp.height);
    std::vector<Color32> px(static_cast<size_t>(bmp.width) * bmp.height);
    // The pixels are white with the glyph coverage as alpha, so the quad's tint alone sets the
    // text color. In a 4x3 bitmap, row 0, column 1 lands at index (3 - 1 - 0) * 4 + 1 = 9.
    for (int row = 0; row < bmp.height; ++row)  // the bitmap runs top down, the texture bottom up
        for (int col = 0; col < bmp.width; ++col)
            px[static_cast<size_t>(bmp.height - 1 - row) * bmp.width + col] = {255, 255, 255, bmp.alpha[static_cast<size_t>(row) * bmp.width + col]};
    tex->SetPixels32(px);
    tex->Apply(false, false);
    cache.texture = std::move(tex);
    return cache.texture.get();
}

void StagePainter::DrawTree(DrawList& list, const Container& c, float ox, float oy) const {
    for (int i = 0; i < c.GetNumChildren(); ++i) {
        Element* e = c.GetChildAt(i);
        if (!e->visible) continue;
        const float x = ox + e->x, y = oy + e->y;
        if (auto* img = dynamic_cast<const Image*>(e)) {
            if (img->texture) DrawQuad(list, img->texture->GetNativeTexture(), img->color, x, y, e->width, e->height);
        } else if (auto* loader = dynamic_cast<const Loader*>(e)) {
            if (loader->GetTexture()) DrawQuad(list, loader->GetTexture()->GetNativeTexture(), Color::White(), x, y, e->width, e->height);
        } else if (auto* text = dynamic_cast<const TextField*>(e)) {
            // Text is drawn at its texture's own size, not stretched to the element's width and
            // height as images are.
            if (const Texture2D* tex = TextTexture(*text))
                DrawQuad(list, tex, text->GetTextFormat().color, x, y, static_cast<float>(tex->GetWidth()),
                         static_cast<float>(tex->GetHeight()));
        } else if (Container* inner = e->AsContainer()) {
            DrawTree(list, *inner, x, y);
        }
    }
}

void StagePainter::Draw(DrawList& list) const {
    const Stage* stage = Stage::InstanceIfCreated();
    if (!stage) return;
    const Camera* base = stage->GetSceneCamera();
    for (int i = 0; i < stage->GetNumChildren(); ++i) {
        Element* e = stage->GetChildAt(i);
        if (!e->visible) continue;
        auto* panel = dynamic_cast<const Panel*>(e);
        if (!panel) {
            if (Container* c = e->AsContainer()) DrawTree(list, *c, e->x, e->y);
            continue;
        }
        const GameObject* go = panel->GetGameObject();
        if (!go || !go->IsActiveInHierarchy()) continue;
        if (panel->renderMode != RenderMode::WorldSpace) {
            DrawTree(list, *panel, panel->x, panel->y);
        } else if (base) {
            // Screen y runs up and UI y down, hence the flip: on a 1080 high screen an object at
            // s.y = 800 gets origin y = 280, to which the panel's own offset is added. Without a
            // scene camera there is no such point and the panel is skipped.
            const Vector3 s = base->WorldToScreenPoint(panel->GetWorldPosition());
            DrawTree(list, *panel, s.x + panel->x, static_cast<float>(Screen::GetHeight()) - s.y + panel->y);
        }
    }
    // Instance ids are never reused, so an entry whose text field is gone is never asked for again.
    for (auto it = m_text.begin(); it != m_text.end();) it = it->second.field ? std::next(it) : m_text.erase(it);
}

ENGINE_REGISTER(StagePainter) { lua::Class<StagePainter>("engine.ui.StagePainter").Base<Renderer>(); }

}  // namespace engine::ui
