#pragma once
// The software rasteriser: draws what cameras see into RGBA8 frames.
//
// A base camera clears the frame to its background colour, then draws; each overlay camera of its
// stack then draws over it, in stack order, without clearing. Within a camera, renderers draw in the
// order of DrawList::Sort (sorting layer, order in layer, farther along the camera's sort axis first,
// creation order). Cameras are orthographic and 2D: depth and z clip nothing.
//
// Pixels: a triangle covers the pixels whose centres lie inside it (a pixel on an edge shared by two
// triangles belongs to exactly one), samples its texture at the nearest texel, multiplies by the tint,
// runs the material's shade function and blends the result over the frame (straight alpha, source
// over). The frame is split into bands of rows drawn on worker threads (BandWorkers); each pixel is
// written by one thread in draw order, so the frame is the same for any thread count. Renderers
// whose bounds the camera does not see are skipped before any pixel work, and steady frames
// allocate nothing. Main thread (the bands run on workers inside the call).
#include "engine/render/Frame.h"

namespace engine {

class Camera;
class DrawList;
class LightField;

class Rasterizer {
public:
    // Draws every base camera that has no target texture into frame (sized to the screen), lowest
    // depth first, then creation order, each followed by its overlay stack. Without any camera the
    // frame is opaque black.
    static void DrawScreen(Frame& frame);
    // Draws one camera into frame at the frame's size: a base camera clears and brings its stack,
    // an overlay camera draws over what is there.
    static void DrawCamera(const Camera& camera, Frame& frame);
    // The pixel pass over a sorted list.
    static void Rasterize(const DrawList& list, const LightField& lights, Frame& frame);
};

}  // namespace engine
