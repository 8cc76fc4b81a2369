#pragma once
// Draws the stage for its camera: the root view and the screen-space panels at their UI pixel
// positions, the world-space panels at the screen point of their scene object as the scene camera
// the stage camera is stacked on sees it. Images and loaders draw their textures, text fields a
// coverage texture of their text made again when the text or format changes and dropped once the
// text field is gone. The stage camera looks at a region of the world no scene uses, so only it
// sees this renderer. Main thread.
#include <map>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Fwd.h"
#include "engine/render/Texture2D.h"

namespace engine::ui {

class Container;
class Element;
class TextField;

class StagePainter : public Renderer {
public:
    const char* GetTypeName() const override { return "StagePainter"; }
    Bounds GetBounds() const override;
    void Draw(DrawList& list) const override;
    // Fits the stage camera to the screen: one world unit a pixel.
    void LateUpdate() override;

    // How many text fields have a cached texture. An entry lives as long as its text field: a
    // draw drops the entries of text fields that were destroyed since.
    size_t CachedTextCount() const { return m_text.size(); }

private:
    struct TextCache {
        Ref<const TextField> field;
        int revision = -1;
        std::unique_ptr<Texture2D> texture;
    };
    void DrawTree(DrawList& list, const Container& c, float ox, float oy) const;
    void DrawQuad(DrawList& list, const Texture2D* tex, Color tint, float x, float y, float w, float h) const;
    const Texture2D* TextTexture(const TextField& t) const;
    mutable std::map<int, TextCache> m_text;
};

}  // namespace engine::ui
