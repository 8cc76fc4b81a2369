/*
 * Collects the renderers a camera sees into a sorted draw list, then fills its triangles band by
 * band on workers. DrawScreen picks the base cameras and hands each to DrawCamera, which gathers
 * the lights, clears the frame for a base camera and runs DrawOne for it and its overlays. DrawOne
 * refills the list, sorts it and calls Rasterize. The list and the lights sit in one static state
 * that each camera reuses, so cameras must be drawn one after another.
 */
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BandWorkers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/LightField.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

constexpr int BandRows = 16;

struct PassContext {
    const DrawList* list;
    const LightField* lights;
    Frame* frame;
};

// Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp
// comes first so that the result fits a byte.
inline std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

inline void Blend(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 0) return;
    if (a == 255) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        d[3] = 255;
        return;
    }
    const unsigned ia = 255 - a;
    // The weights a and ia add up to 255, so the result fits a byte, and 127 rounds the division
    // to nearest. For r = 200, a = 128 over d = 100: (25600 + 12700 + 127) / 255 = 150.
    d[0] = static_cast<std::uint8_t>((r * a + d[0] * ia + 127) / 255);
    d[1] = static_cast<std::uint8_t>((g * a + d[1] * ia + 127) / 255);
    d[2] = static_cast<std::uint8_t>((b * a + d[2] * ia + 127) / 255);
    // Coverage adds up instead of being averaged, so an opaque frame stays opaque: a = 128 over
    // 255 gives 128 + 127 = 255.
    d[3] = static_cast<std::uint8_t>(a + (d[3] * ia + 127) / 255);
}

// One triangle over rows [y0, y1) of the frame.
void DrawTriangle(const DrawVertex& v0, const DrawVertex& v1, const DrawVertex& v2, const DrawCommand& c,
                  const PassContext& pc, int y0, int y1) {
    const float area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
    // Skips triangles with almost no area, which would make the division below blow up. Written as
    // a negated test, it also rejects a NaN area, since comparisons with NaN are false.
    if (!(std::fabs(area) > 1e-12f)) return;
    // Flips the edge functions of triangles wound the other way, so both windings are drawn.
    const float s = area > 0 ? 1.0f : -1.0f;
    // Edge i is opposite vertex i: E(x, y) = A x + B y + C, >= 0 inside after the sign fix.
    const DrawVertex* vs[3] = {&v0, &v1, &v2};
    float A[3], B[3], C[3];
    bool owns[3];
    for (int i = 0; i < 3; ++i) {
        const DrawVertex& a = *vs[(i + 1) % 3];
        const DrawVertex& b = *vs[(i + 2) % 3];
        A[i] = -(b.y - a.y) * s;
        B[i] = (b.x - a.x) * s;
        C[i] = ((b.y - a.y) * a.x - (b.x - a.x) * a.y) * s;
        // Two triangles on opposite sides of a shared edge get opposite A and B for it, so exactly
        // one owns it and pixel centres on the line are not blended twice. An edge is owned when
        // the inside lies toward larger x, or, for a horizontal edge, toward larger y.
        owns[i] = A[i] > 0 || (A[i] == 0 && B[i] > 0);
    }
    const float inv = 1.0f / (area * s);
    // Texture coordinates as planes over the pixel: u = w0 u0 + w1 u1 + w2 u2 with w = E / area.
    const float dudx = (A[0] * v0.u + A[1] * v1.u + A[2] * v2.u) * inv;
    const float dudy = (B[0] * v0.u + B[1] * v1.u + B[2] * v2.u) * inv;
    const float u0 = (C[0] * v0.u + C[1] * v1.u + C[2] * v2.u) * inv;
    const float dvdx = (A[0] * v0.v + A[1] * v1.v + A[2] * v2.v) * inv;
    const float dvdy = (B[0] * v0.v + B[1] * v1.v + B[2] * v2.v) * inv;
    const float vv0 = (C[0] * v0.v + C[1] * v1.v + C[2] * v2.v) * inv;

    const float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
    // Rows count by their centres at row + 0.5: minY = 2.3 gives ceil(1.8) = 2, whose centre 2.5
    // is inside. The range is also cut to the command's rows and to this band, which keeps a
    // worker off rows that belong to another.
    const int rowLo = std::max({y0, c.minY, static_cast<int>(std::ceil(minY - 0.5f))});
    const int rowHi = std::min({y1 - 1, c.maxY, static_cast<int>(std::floor(maxY - 0.5f))});
    const Texture2D* tex = c.texture;
    const int tw = tex->GetWidth(), th = tex->GetHeight();
    const float ftw = static_cast<float>(tw), fth = static_cast<float>(th);
    const Color32* texels = tex->Texels();
    // For the sprite shader the loops below do the tint multiply themselves in bytes, without a
    // function call per pixel. A white tint leaves the texel as it is, so the multiply is dropped
    // too.
    const bool plain = c.shade == &Shader::ShadeSprite;
    const unsigned tr = ToByte(c.tint.r), tg = ToByte(c.tint.g), tb = ToByte(c.tint.b), ta = ToByte(c.tint.a);
    const bool white = tr == 255 && tg == 255 && tb == 255 && ta == 255;
    Frame& frame = *pc.frame;
    const DrawList& list = *pc.list;
    ShadeInput in;
    in.tint = c.tint;
    in.material = c.material;
    in.block = c.block;
    in.lights = pc.lights;

    for (int row = rowLo; row <= rowHi; ++row) {
        const float py = static_cast<float>(row) + 0.5f;
        int lo = c.minX, hi = c.maxX;
        bool empty = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            const float k = B[i] * py + C[i];  // E = A x + k
            if (A[i] == 0) {
                // A horizontal edge has the same E along the whole row, so it either rejects the
                // row or puts no limit on x.
                if (k < 0 || (k == 0 && !owns[i])) empty = true;
                continue;
            }
            const float t = -k / A[i];  // E = 0 at x = t
            if (A[i] > 0) {             // x >= t
                // The tie rule decides a centre that lies exactly on the edge. With t = 3.5, the
                // centre of pixel 3, an owned edge starts at ceil(3.0) = 3 and an unowned one at
                // floor(3.0) + 1 = 4.
                const int l = owns[i] ? static_cast<int>(std::ceil(t - 0.5f)) : static_cast<int>(std::floor(t - 0.5f)) + 1;
                lo = std::max(lo, l);
            } else {  // x <= t
                // Mirror of the left limit: with t = 3.5 an owned edge ends at pixel 3, an unowned
                // one at pixel 2.
                const int h = owns[i] ? static_cast<int>(std::floor(t - 0.5f)) : static_cast<int>(std::ceil(t - 0.5f)) - 1;
                hi = std::min(hi, h);
            }
        }
        if (empty || lo > hi) continue;
        std::uint8_t* d = frame.Row(row) + static_cast<size_t>(lo) * 4;
        float px = static_cast<float>(lo) + 0.5f;
        float u = u0 + dudx * px + dudy * py, v = vv0 + dvdx * px + dvdy * py;
        if (plain && white && dvdx == 0) {
            // Unrotated sprites (the common case): one texel row for the whole span.
            const int sy = std::clamp(static_cast<int>(v * fth), 0, th - 1);
            const Color32* texRow = texels + static_cast<size_t>(sy) * static_cast<size_t>(tw);
            for (int x = lo; x <= hi; ++x, d += 4, u += dudx) {
                const Color32 t = texRow[std::clamp(static_cast<int>(u * ftw), 0, tw - 1)];
                Blend(d, t.r, t.g, t.b, t.a);
            }
            continue;
        }
        for (int x = lo; x <= hi; ++x, d += 4, u += dudx, v += dvdx, px += 1.0f) {
            // Truncation equals flooring here: what it rounds differently (above -1) clamps to 0 anyway.
            const int sx = std::clamp(static_cast<int>(u * ftw), 0, tw - 1);
            const int sy = std::clamp(static_cast<int>(v * fth), 0, th - 1);
            const Color32 t = texels[static_cast<size_t>(sy) * static_cast<size_t>(tw) + static_cast<size_t>(sx)];
            if (plain) {
                if (white) Blend(d, t.r, t.g, t.b, t.a);
                else Blend(d, (t.r * tr + 127) / 255, (t.g * tg + 127) / 255, (t.b * tb + 127) / 255, (t.a * ta + 127) / 255);
                continue;
            }
            // Other shade functions work on float colours and get the world position of the pixel
            // centre, so px has to advance together with u and v.
            in.texel = t.ToColor();
            in.worldX = list.WorldX(px, py);
            in.worldY = list.WorldY(px, py);
            const Color o = c.shade(in);
            Blend(d, ToByte(o.r), ToByte(o.g), ToByte(o.b), ToByte(o.a));
        }
    }
}

// Walks the commands in list order, which keeps the draw order for each pixel of the band. A
// command that spans several bands is visited by each of them and clipped to their rows.
void DrawBand(void* context, int band) {
    const auto& pc = *static_cast<const PassContext*>(context);
    const int y0 = band * BandRows, y1 = std::min(y0 + BandRows, pc.frame->height);
    const auto& verts = pc.list->Vertices();
    const auto& idx = pc.list->Indices();
    for (const DrawCommand& c : pc.list->Commands()) {
        if (c.maxY < y0 || c.minY >= y1) continue;
        // The bound drops an incomplete triangle at the end: 7 indices give triangles at 0 and 3
        // only.
        for (std::uint32_t i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3)
            DrawTriangle(verts[idx[i]], verts[idx[i + 1]], verts[idx[i + 2]], c, pc, y0, y1);
    }
}

struct RenderState {
    DrawList list;
    LightField lights;
};
RenderState& R() {
    static RenderState s;
    return s;
}

void Clear(Frame& frame, Color color) {
    // Alpha is forced to 255, so the alpha of the background colour has no effect.
    const std::uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), 255};
    for (size_t i = 0; i < frame.rgba.size(); i += 4) std::copy(px, px + 4, frame.rgba.data() + i);
}

void DrawOne(const Camera& camera, Frame& frame) {
    auto& r = R();
    // The orthographic size is half the view's height and the width follows from the aspect: size
    // 5 on a 1920 x 1080 frame gives a half width of about 8.89.
    const float halfH = camera.GetOrthographicSize();
    const float aspect = frame.height > 0 ? static_cast<float>(frame.width) / static_cast<float>(frame.height) : 1.0f;
    r.list.Begin(camera.GetWorldToCameraMatrix(), halfH * aspect, halfH, frame.width, frame.height, camera.GetSortAxis());
    const int mask = camera.GetCullingMask();
    for (const Renderer* renderer : Renderer::All()) {
        if (!renderer->IsActiveAndEnabled()) continue;
        const int layer = renderer->GetGameObject()->GetLayer();
        // The range test guards the shift, which is undefined for counts outside 0 to 31. A
        // renderer on such a layer is not masked out.
        if (layer >= 0 && layer < 32 && !(mask & (1 << layer))) continue;
        if (!r.list.Visible(renderer->GetBounds())) continue;
        // The key has to be set before Draw, because the triangles Draw adds carry no sorting data
        // of their own.
        r.list.SetKey(SortingLayer::GetLayerValueFromID(renderer->GetSortingLayerID()), renderer->GetSortingOrder(),
                      renderer->GetTransform()->GetPosition(), renderer->GetInstanceID());
        renderer->Draw(r.list);
    }
    r.list.Sort();
    Rasterizer::Rasterize(r.list, r.lights, frame);
}

}  // namespace

void Rasterizer::Rasterize(const DrawList& list, const LightField& lights, Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0 || list.Commands().empty()) return;
    PassContext pc{&list, &lights, &frame};
    // Rounds up so that a partial last band is drawn: 40 rows give (40 + 15) / 16 = 3 bands, the
    // last holding rows 32 to 39. The context lives on this stack, so the bands must finish before
    // Run returns.
    BandWorkers::Run((frame.height + BandRows - 1) / BandRows, &DrawBand, &pc);
}

void Rasterizer::DrawCamera(const Camera& camera, Frame& frame) {
    // Gathered once per call, so the overlays of a base camera use the same lights as the camera
    // itself.
    R().lights.Gather();
    if (camera.GetRenderType() == CameraRenderType::Overlay) {
        DrawOne(camera, frame);
        return;
    }
    Clear(frame, camera.GetBackgroundColor());
    DrawOne(camera, frame);
    for (const Ref<Camera>& overlay : camera.StackRefs())
        if (overlay && overlay->IsActiveAndEnabled()) DrawOne(*overlay, frame);
}

void Rasterizer::DrawScreen(Frame& frame) {
    static std::vector<Camera*> cameras;  // kept: steady frames allocate nothing
    Camera::GetAllCameras(cameras);
    // Stability matters: cameras of equal depth keep the order in which GetAllCameras listed them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->GetDepth() < b->GetDepth(); });
    Clear(frame, Color::Black());
    for (const Camera* c : cameras)
        if (c->GetRenderType() == CameraRenderType::Base && !c->GetTargetTexture()) DrawCamera(*c, frame);
}

}  // namespace engine
