/*
 * Draws a half-transparent overlay on the map cells: a diamond mesh whose texture has one pixel
 * per cell, coloured by warmth, with grid lines above it. init has to run first, since it creates
 * the renderers and the texture and works out the grid's corners, which place the mesh and then
 * guide the lines. It leaves the overlay hidden. RenderLayoutTexture paints nothing while hidden,
 * so the overlay must be shown through SetLayoutTextureVisible before a repaint.
 */
#include "XGame/Scene_Home/MapCell/MapCellLayout.h"

#include <algorithm>

#include "VIror/Scene/AStart/SceneBlock.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MapCell/MCVect.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace VIror {

using engine::Vector3;
using MapCellGrid::Side;

namespace {
constexpr const char* OverlayLayer = "CameraEffect";
constexpr const char* LineShader = "VIror/Sprite-Lit";
}  // namespace

void MapCellLayout::init(MainScene* ms) {
    mainScene = ms;
    engine::GameObject* go = GetGameObject();
    auto* renderer = go->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = go->AddComponent<engine::MeshRenderer>();
    mr = renderer;
    renderer->SetSortingLayerName(OverlayLayer);
    renderer->SetSortingOrder(98);

    auto* mesh = engine::ObjectStore::Adopt(std::make_unique<engine::Mesh>());
    // A diamond 1 wide and 0.5 high, listed bottom, left, top, right. By the uvs below, u grows
    // towards the right corner and v towards the left one, which matches how cell x and y run on
    // the map.
    const Vector3 verts[] = {{0, -0.25f, 0}, {-0.5f, 0, 0}, {0, 0.25f, 0}, {0.5f, 0, 0}};
    const int tris[] = {0, 1, 2, 2, 3, 0};
    const engine::Vector2 uv[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    mesh->SetVertices(verts);
    mesh->SetTriangles(tris);
    mesh->SetUVs(0, uv);
    auto* filter = go->GetComponent<engine::MeshFilter>();
    if (!filter) filter = go->AddComponent<engine::MeshFilter>();
    filter->SetSharedMesh(mesh);

    auto* tex = engine::ObjectStore::Adopt(std::make_unique<engine::Texture2D>(Side, Side, engine::TextureFormat::RGBA32, false));
    tex->SetName("White Texture");
    texture = tex;
    // The renderer's own instance of its material carries the texture; with no material there is
    // nothing to carry it.
    if (engine::Material* shared = renderer->GetSharedMaterial()) {
        auto* own = engine::ObjectStore::Adopt(std::make_unique<engine::Material>(*shared));
        renderer->SetSharedMaterial(own);
        own->SetMainTexture(tex);
    }

    auto centre = [&](int x, int y) {
        // Without a scene, cells count as 1 x 0.5 diamonds; cell (0, 0) is centred at (0, 0.25),
        // so its bottom tip is the origin.
        return ms ? ms->GetCellCenterWorld({x, y, 0}) : Vector3{static_cast<float>(x - y) * 0.5f, static_cast<float>(x + y) * 0.25f + 0.25f, 0};
    };
    engine::Vector3Int start{0, 0, 0};
    if (ms && ms->GetSceneBlock()) start = ms->GetSceneBlock()->GetStartPosition();
    // Half a cell leads from a corner cell's centre to its outer tip. With no scene and Side 320
    // the tips are B (0, 0), L (-160, 80), T (0, 160) and R (160, 80).
    const Vector3 B = centre(start.x, start.y) - Vector3{0, 0.25f, 0};
    const Vector3 L = centre(start.x, start.y + Side - 1) - Vector3{0.5f, 0, 0};
    const Vector3 T = centre(start.x + Side - 1, start.y + Side - 1) + Vector3{0, 0.25f, 0};
    const Vector3 R = centre(start.x + Side - 1, start.y) + Vector3{0.5f, 0, 0};
    corners[0] = B;
    corners[1] = L;
    corners[2] = T;
    corners[3] = R;
    float minX = B.x, maxX = B.x, minY = B.y, maxY = B.y;
    for (const Vector3& c : corners) UpdateMaxMinXY(c.x, c.y, minX, maxX, minY, maxY);
    const float s = std::max(maxX - minX, maxY - minY);
    engine::Transform* t = GetTransform();
    t->SetLocalScale({s, s, 1});
    // The mesh's bottom vertex lies 0.25 * s below its centre, so the centre goes that far above
    // B: 80 for s = 320. The offset is added to the current position, so the fit relies on a
    // transform starting at the origin.
    t->SetPosition(t->GetPosition() + Vector3{B.x, B.y + s * 0.25f, B.z});

    InitLineRender(go);
    // Comes after InitLineRender so that the lines are hidden too.
    SetLayoutTextureVisible(false);
}

void MapCellLayout::InitLineRender(engine::GameObject* obj) {
    if (!obj) return;
    auto* lr = obj->AddComponent<engine::LineRenderer>();
    lineRd = lr;
    if (engine::Shader* shader = engine::Shader::Find(LineShader))
        lr->SetSharedMaterial(engine::ObjectStore::Adopt(std::make_unique<engine::Material>(shader)));
    const Vector3 B = corners[0], T = corners[2], R = corners[3];
    const Vector3 up{-0.5f, 0.25f, 0}, down{-0.5f, -0.25f, 0};
    std::vector<Vector3> points;
    points.reserve(PointCount);
    // One polyline draws the whole grid, so every second line runs backwards and the links between
    // lines stay on the grid's border. Side is even, so this pass ends at T, where the next one
    // starts.
    for (int k = 0; k <= Side; ++k) {
        const Vector3 a = B + up * static_cast<float>(k), q = R + up * static_cast<float>(k);
        points.push_back(k % 2 == 0 ? a : q);
        points.push_back(k % 2 == 0 ? q : a);
    }
    for (int k = 0; k <= Side; ++k) {
        const Vector3 u = T + down * static_cast<float>(k), v = R + down * static_cast<float>(k);
        points.push_back(k % 2 == 0 ? u : v);
        points.push_back(k % 2 == 0 ? v : u);
    }
    lr->SetUseWorldSpace(true);
    lr->SetPositions(points);
    lr->SetSortingLayerName(OverlayLayer);
    lr->SetSortingOrder(99);
    lr->SetStartWidth(0.009f);
    lr->SetEndWidth(0.009f);
    lr->SetStartColor({1, 1, 1, 1});
    lr->SetEndColor({1, 1, 1, 1});
}

void MapCellLayout::UpdateMaxMinXY(float x, float y, float& minX, float& maxX, float& minY, float& maxY) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
}

engine::LineRenderer* MapCellLayout::GetLineRenderer() const { return lineRd.Get(); }
engine::MeshRenderer* MapCellLayout::GetMeshRenderer() const { return mr.Get(); }

bool MapCellLayout::GetLayoutTextureVisible() const {
    engine::MeshRenderer* r = mr.Get();
    return r && r->IsEnabled();
}

void MapCellLayout::SetLayoutTextureVisible(bool visible) {
    if (engine::MeshRenderer* r = mr.Get()) r->SetEnabled(visible);
    if (engine::LineRenderer* l = lineRd.Get()) l->SetEnabled(visible);
}

// Upper bounds are exclusive: 15.9 falls in the second band, 16 in the third. NaN fails every test
// and gets the last colour.
engine::Color MapCellLayout::BandColor(float t) {
    auto c = [](float r, float g, float b) { return engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, 0.5f); };
    if (t < 0) return c(80, 103, 138);
    if (t < 16) return c(2, 180, 211);
    if (t < 32) return c(3, 156, 56);
    if (t < 39) return c(245, 155, 30);
    return c(218, 0, 20);
}

void MapCellLayout::RenderLayoutTexture(const std::vector<std::shared_ptr<MapCell>>& grid, float baseDegree) {
    engine::Texture2D* tex = texture.Get();
    if (!tex || !GetLayoutTextureVisible() || !tex->IsReadable()) return;
    // Cells beyond the texture's Side x Side pixels are ignored.
    const size_t n = std::min(grid.size(), static_cast<size_t>(MapCellGrid::Count));
    for (size_t i = 0; i < n; ++i) {
        // A missing cell keeps the pixel it had.
        if (!grid[i]) continue;
        // Record order gives the pixel: with Side 320, index 643 is (3, 2).
        tex->SetPixel(static_cast<int>(i % Side), static_cast<int>(i / Side), BandColor(grid[i]->degree + baseDegree));
    }
    tex->Apply();
}

}  // namespace VIror
