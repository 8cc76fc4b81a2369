#pragma once
// The base of everything the cameras draw: sorting layer and order, materials, an optional property
// block, and the shadow and reflection-probe switches (kept as settings; the 2D renderer casts no
// shadows). Renderers draw in sorting-layer order, then order in layer, then farther along the
// camera's sort axis first, then creation order. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"
#include "engine/base/HideFlags.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

class DrawList;
class Material;
class Texture2D;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };

class Renderer : public Behaviour {
public:
    Renderer();
    ~Renderer() override;
    const char* GetTypeName() const override { return "Renderer"; }

    // Every renderer, in creation order.
    static const std::vector<Renderer*>& All();

    int GetSortingLayerID() const { return m_sortingLayerId; }
    void SetSortingLayerID(int id) { m_sortingLayerId = id; }
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    int GetSortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // The first material; null when there is none (or it was destroyed).
    Material* GetSharedMaterial() const;
    void SetSharedMaterial(Material* material);
    std::vector<Material*> GetSharedMaterials() const;
    int GetMaterialCount() const { return static_cast<int>(m_materials.size()); }
    // Material i of the list; null outside it.
    Material* GetMaterialAt(int i) const;
    void SetSharedMaterials(const std::vector<Material*>& materials);

    bool HasPropertyBlock() const { return m_block != nullptr; }
    // Copies the renderer's block into out (cleared when the renderer has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    // Copies block in; null or an empty block removes it.
    void SetPropertyBlock(const MaterialPropertyBlock* block);
    const MaterialPropertyBlock* PropertyBlock() const { return m_block.get(); }

    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

    ShadowCastingMode GetShadowCastingMode() const { return m_shadowCasting; }
    void SetShadowCastingMode(ShadowCastingMode m) { m_shadowCasting = m; }
    bool GetReceiveShadows() const { return m_receiveShadows; }
    void SetReceiveShadows(bool v) { m_receiveShadows = v; }
    ReflectionProbeUsage GetReflectionProbeUsage() const { return m_reflectionProbes; }
    void SetReflectionProbeUsage(ReflectionProbeUsage u) { m_reflectionProbes = u; }

    // World bounds of what this renderer draws (zero size when it draws nothing).
    virtual Bounds GetBounds() const = 0;
    // Adds this renderer's triangles for one camera; called only for renderers that are active,
    // enabled and whose bounds the camera sees.
    virtual void Draw(DrawList& list) const = 0;

protected:
    // The world box of local bounds under a transform (the box of the transformed corners).
    static Bounds WorldBox(const Matrix4x4& localToWorld, const Bounds& local);
    // The texture and tint a material gives (the block first): "_MainTex" or fallback, "_Color".
    void MaterialLook(const Material* material, const Texture2D* fallback, const Texture2D*& texture, Color& tint) const;

private:
    int m_sortingLayerId = 0;
    int m_sortingOrder = 0;
    std::vector<Ref<Material>> m_materials;
    std::unique_ptr<MaterialPropertyBlock> m_block;
    HideFlags m_hideFlags = HideFlags::None;
    ShadowCastingMode m_shadowCasting = ShadowCastingMode::On;
    bool m_receiveShadows = true;
    ReflectionProbeUsage m_reflectionProbes = ReflectionProbeUsage::BlendProbes;
};

}  // namespace engine
