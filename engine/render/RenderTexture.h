#pragma once
// A frame a camera draws into instead of the screen. Temporary targets come from a pool keyed by
// size: GetTemporary hands out a free one of that size or makes one, ReleaseTemporary returns it.
// The active target is where Texture2D::ReadPixels reads from (the screen's last frame when none).
// Main thread.
#include "engine/base/Object.h"
#include "engine/render/Frame.h"

namespace engine {

class Texture2D;

class RenderTexture : public Object {
public:
    RenderTexture(int width, int height, int depth = 0);
    const char* GetTypeName() const override { return "RenderTexture"; }
    int GetWidth() const { return m_frame.width; }
    int GetHeight() const { return m_frame.height; }
    Frame& GetFrame() { return m_frame; }
    const Frame& GetFrame() const { return m_frame; }

    static RenderTexture* GetTemporary(int width, int height, int depth = 0);
    // Null and targets that were not handed out by GetTemporary are ignored.
    static void ReleaseTemporary(RenderTexture* target);
    static RenderTexture* GetActive();
    static void SetActive(RenderTexture* target);

    // Reads the rectangle (x, y, w, h) of the active target (screen pixels, origin bottom-left)
    // into texture at (destX, destY); the texture's own Apply publishes it. False when there is
    // nothing to read from.
    static bool ReadPixels(Texture2D& texture, int x, int y, int w, int h, int destX, int destY);

private:
    Frame m_frame;
};

}  // namespace engine
