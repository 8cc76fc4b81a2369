/*
 * Holds what drawable components have in common: the list of live renderers, their materials,
 * property block and sorting settings. Construction adds a renderer to the list and destruction
 * removes it, so the rasteriser can walk All without meeting dead pointers. Derived classes use
 * WorldBox for their bounds and MaterialLook when they draw, where the property block overrides
 * the material.
 */
#include "engine/render/Renderer.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/detail/LiveList.h"

namespace engine {

namespace {
std::vector<Renderer*>& Renderers() { return detail::LiveList<Renderer>(); }
}  // namespace

// The derived part does not exist yet at this point, so nothing may walk the list and call
// GetBounds or Draw until construction is complete.
Renderer::Renderer() { Renderers().push_back(this); }
// Erasing shifts the later entries down without reordering them, which preserves creation order.
Renderer::~Renderer() { std::erase(Renderers(), this); }
const std::vector<Renderer*>& Renderer::All() { return Renderers(); }

std::string Renderer::GetSortingLayerName() const { return SortingLayer::IDToName(m_sortingLayerId); }
void Renderer::SetSortingLayerName(const std::string& name) { m_sortingLayerId = SortingLayer::NameToID(name); }

Material* Renderer::GetSharedMaterial() const { return m_materials.empty() ? nullptr : m_materials[0].Get(); }

Material* Renderer::GetMaterialAt(int i) const {
    return i >= 0 && i < GetMaterialCount() ? m_materials[static_cast<size_t>(i)].Get() : nullptr;
}

// Replaces the first slot only: setting C on the list A, B gives C, B. Setting null on an empty
// list still adds a slot, so the material count becomes 1.
void Renderer::SetSharedMaterial(Material* material) {
    if (m_materials.empty()) m_materials.emplace_back(material);
    else m_materials[0] = Ref<Material>(material);
}

std::vector<Material*> Renderer::GetSharedMaterials() const {
    std::vector<Material*> out;
    // A destroyed material comes out as null but keeps its place, so the later indices still match
    // their sub-meshes.
    for (const auto& m : m_materials) out.push_back(m.Get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    m_materials.clear();
    for (Material* m : materials) m_materials.emplace_back(m);
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    if (m_block) out = *m_block;
    else out.Clear();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block) {
    // An empty block counts as none, so HasPropertyBlock is false after setting one. When a block
    // already exists, a new one is copied into it, and pointers from PropertyBlock then stay
    // valid.
    if (!block || block->IsEmpty()) m_block.reset();
    else if (m_block) *m_block = *block;
    else m_block = std::make_unique<MaterialPropertyBlock>(*block);
}

Bounds Renderer::WorldBox(const Matrix4x4& m, const Bounds& local) {
    const Vector3 mn = local.Min(), mx = local.Max();
    // Starts from the first corner and not from a default box, so that the origin is not pulled
    // in. For a flat box, with equal low and high z, the four points used are all its corners: one
    // from (-1, -1, 0) to (1, 1, 0) turned 45 degrees about z reaches about 1.41 each way.
    Bounds b(m.MultiplyPoint(mn), Vector3::Zero());
    b.Encapsulate(m.MultiplyPoint({mx.x, mn.y, mn.z}));
    b.Encapsulate(m.MultiplyPoint({mn.x, mx.y, mn.z}));
    b.Encapsulate(m.MultiplyPoint(mx));
    return b;
}

void Renderer::MaterialLook(const Material* material, const Texture2D* fallback, const Texture2D*& texture,
                            Color& tint) const {
    texture = fallback;
    tint = Color::White();
    // Texture and tint are looked up separately, so a block that sets just the colour leaves the
    // material's texture in use. The cast gives null for a texture of another type, and that null
    // replaces the fallback.
    if (m_block && m_block->HasTexture(Material::MainTexProperty))
        texture = dynamic_cast<const Texture2D*>(m_block->GetTexture(Material::MainTexProperty));
    else if (material && material->GetMainTexture())
        texture = dynamic_cast<const Texture2D*>(material->GetMainTexture());
    if (m_block && m_block->HasColor(Material::ColorProperty)) tint = m_block->GetColor(Material::ColorProperty);
    else if (material) tint = material->GetMainColor();
}

ENGINE_REGISTER(Renderer) {
    lua::Class<Renderer>("engine.Renderer").Base<Behaviour>()
        .Property("sortingLayerID", &Renderer::GetSortingLayerID, &Renderer::SetSortingLayerID)
        .Property("sortingLayerName", &Renderer::GetSortingLayerName, &Renderer::SetSortingLayerName)
        .Property("sortingOrder", &Renderer::GetSortingOrder, &Renderer::SetSortingOrder)
        .Property("sharedMaterial", &Renderer::GetSharedMaterial, &Renderer::SetSharedMaterial)
        .Property("sharedMaterials", &Renderer::GetSharedMaterials, &Renderer::SetSharedMaterials)
        .Property("bounds", &Renderer::GetBounds)
        .Property("hideFlags", &Renderer::GetHideFlags, &Renderer::SetHideFlags)
        .Property("shadowCastingMode", &Renderer::GetShadowCastingMode, &Renderer::SetShadowCastingMode)
        .Property("receiveShadows", &Renderer::GetReceiveShadows, &Renderer::SetReceiveShadows)
        .Property("reflectionProbeUsage", &Renderer::GetReflectionProbeUsage, &Renderer::SetReflectionProbeUsage)
        .Method("HasPropertyBlock", &Renderer::HasPropertyBlock)
        .Method("SetPropertyBlock", [](Renderer& r, MaterialPropertyBlock* b) { r.SetPropertyBlock(b); })
        .Method("GetPropertyBlock", [](const Renderer& r, MaterialPropertyBlock* b) {
            // Scripts pass a pointer that may be null, while the member function takes a
            // reference, so null is filtered out here and nothing is copied.
            if (b) r.GetPropertyBlock(*b);
        });
    lua::Enum<ShadowCastingMode>("engine.Rendering.ShadowCastingMode")
        .Value("Off", ShadowCastingMode::Off)
        .Value("On", ShadowCastingMode::On)
        .Value("TwoSided", ShadowCastingMode::TwoSided)
        .Value("ShadowsOnly", ShadowCastingMode::ShadowsOnly);
    lua::Enum<ReflectionProbeUsage>("engine.Rendering.ReflectionProbeUsage")
        .Value("Off", ReflectionProbeUsage::Off)
        .Value("BlendProbes", ReflectionProbeUsage::BlendProbes)
        .Value("BlendProbesAndSkybox", ReflectionProbeUsage::BlendProbesAndSkybox)
        .Value("Simple", ReflectionProbeUsage::Simple);
}

}  // namespace engine
