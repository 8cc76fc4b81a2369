#pragma once
// The map cells' warmth drawn over the home city for inspection: one textured diamond covering the
// whole 320 x 320 grid (one texture pixel per map cell, coloured by warmth band) and a line grid
// outlining every map cell. Lives on the scene object "MapDegree" beside a mesh renderer and a mesh
// filter; hidden until shown. Without a material on the renderer the texture is kept but set on
// nothing; without the shader "VIror/Sprite-Lit" the lines have no material. Main thread.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"

namespace VIror {

class MainScene;
class MapCell;

class MapCellLayout : public engine::Behaviour {
public:
    static constexpr int PointCount = 1284;
    const char* GetTypeName() const override { return "MapCellLayout"; }

    void init(MainScene* ms);
    bool GetLayoutTextureVisible() const;
    void SetLayoutTextureVisible(bool visible);
    // grid: record order (index gx + 320 * gy). Paints only while shown.
    void RenderLayoutTexture(const std::vector<std::shared_ptr<MapCell>>& mapCellArray, float baseDegree);
    void InitLineRender(engine::GameObject* obj);
    static void UpdateMaxMinXY(float x, float y, float& minX, float& maxX, float& minY, float& maxY);
    // The colour of warmth t (degree plus base warmth).
    static engine::Color BandColor(float t);

    engine::Texture2D* GetTexture() const { return texture.Get(); }
    engine::LineRenderer* GetLineRenderer() const;
    engine::MeshRenderer* GetMeshRenderer() const;

private:
    engine::Ref<engine::Texture2D> texture;
    engine::Ref<engine::MeshRenderer> mr;
    engine::Ref<engine::LineRenderer> lineRd;
    MainScene* mainScene = nullptr;
    engine::Vector3 corners[4];  // B, L, T, R
};

}  // namespace VIror
