/*
 * Draws a sprite through a MeshFilter and MeshRenderer on its own object. Meshes are shared
 * between renderers of the same sprite and counted by claims, while material instances come from a
 * pool kept per shader. Flip and material setters only mark the change, and OnUpdate, called by
 * the Scheduler in play, rebuilds what is marked; a new sprite rebuilds the mesh at once. A
 * flipped renderer shows a private mirrored copy of the shared mesh. Outside play the assigned
 * material is used directly, with the texture set through a property block.
 */
#include "VIror/Render/URPSpriteRenderer.h"

#include "engine/lua/Register.h"

#include <cmath>

#include "VIror/Base/Pool/ListPool.h"
#include "VIror/Base/Scheduler.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace VIror {

using engine::HideFlags;
using engine::Material;
using engine::Mesh;
using engine::Shader;
using engine::Sprite;

namespace {

constexpr HideFlags SharedMeshFlags = HideFlags::DontSaveInEditor | HideFlags::DontSaveInBuild;  // 20

// The state common to all renderers. The maps find records and spare materials by instance id,
// while the two vectors own the meshes and materials themselves.
struct Shared {
    // By sprite instance id (the records' owner), and by mesh instance id.
    std::unordered_map<int, std::unique_ptr<URPSpriteRenderer::RefMesh>> sprite2RefMesh;
    // Plain pointers to records owned by sprite2RefMesh: an entry here must be removed along with
    // its record.
    std::unordered_map<int, URPSpriteRenderer::RefMesh*> mesh2RefMesh;
    std::vector<std::unique_ptr<Mesh>> meshes;  // the shared meshes, owned here
    // Spare instances by shader instance id; every instance ever made is owned by `materials`.
    std::unordered_map<int, std::vector<Material*>> shader2MaterialPool;
    std::vector<std::unique_ptr<Material>> materials;
};
Shared& S() {
    static Shared s;
    return s;
}
// Registered during static initialisation; the comma expression only supplies a value for the
// constant. The handler empties the lookup tables together with the owners, so no table keeps a
// pointer to a freed object.
const bool g_shutdown = (engine::Engine::AddShutdownHandler([] {
                             auto& s = S();
                             s.sprite2RefMesh.clear();
                             s.mesh2RefMesh.clear();
                             s.meshes.clear();
                             s.shader2MaterialPool.clear();
                             s.materials.clear();
                         }),
                         true);

// A null sprite or one without a texture gives the white texture, so callers need no null case of
// their own.
engine::Texture2D* TextureOf(const Sprite* sprite) {
    engine::Texture2D* t = sprite ? sprite->GetTexture() : nullptr;
    return t ? t : engine::Texture2D::GetWhiteTexture();
}

}  // namespace

URPSpriteRenderer::URPSpriteRenderer() = default;
URPSpriteRenderer::~URPSpriteRenderer() = default;

// ---- shared meshes ----------------------------------------------------------------------------

void URPSpriteRenderer::UpdateSpriteMesh(Sprite* sprite, Mesh* mesh) {
    // Rewrites the given mesh in place, so every renderer that shows it gets the new geometry
    // without a new assignment. The pooled lists are scratch space and go back to the pool at the
    // end.
    auto vertices = ListPool<engine::Vector3>::Get();
    auto triangles = ListPool<int>::Get();
    for (const engine::Vector2& v : sprite->GetVertices()) vertices->push_back({v.x, v.y, 0});
    for (std::uint16_t i : sprite->GetTriangles()) triangles->push_back(i);
    // Old triangles are dropped before the vertices change, so they never refer to a vertex list
    // of another length.
    mesh->Clear();
    mesh->SetVertices(*vertices);
    mesh->SetUVs(0, sprite->GetUV());
    mesh->SetTriangles(*triangles, 0);
    ListPool<engine::Vector3>::Release(std::move(vertices));
    ListPool<int>::Release(std::move(triangles));
}

Mesh* URPSpriteRenderer::GetSpriteMesh(Sprite* sprite) {
    // A null sprite takes no claim. Any other call takes one, which must be given back through
    // ReleaseSpriteMesh: two renderers of one sprite share a single mesh with count 2.
    if (!sprite) return nullptr;
    auto& s = S();
    if (auto it = s.sprite2RefMesh.find(sprite->GetInstanceID()); it != s.sprite2RefMesh.end()) {
        ++it->second->count;
        return it->second->mesh;
    }
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName(SharedMeshName);
    mesh->MarkDynamic();
    mesh->SetHideFlags(SharedMeshFlags);
    UpdateSpriteMesh(sprite, mesh.get());
    auto record = std::make_unique<RefMesh>();
    record->sprite = sprite;
    record->mesh = mesh.get();
    record->count = 1;
    record->bounds = sprite->GetBounds();
    // The plain pointer is taken before the record moves into its owner below; moving a unique_ptr
    // does not change the address of the record.
    s.mesh2RefMesh[mesh->GetInstanceID()] = record.get();
    s.sprite2RefMesh[sprite->GetInstanceID()] = std::move(record);
    s.meshes.push_back(std::move(mesh));
    return s.meshes.back().get();
}

void URPSpriteRenderer::ReleaseSpriteMesh(Mesh* mesh) {
    if (!mesh) return;
    auto& s = S();
    auto it = s.mesh2RefMesh.find(mesh->GetInstanceID());
    // A mesh without a record, such as a flipped renderer's private copy, is left alone.
    if (it == s.mesh2RefMesh.end()) return;
    RefMesh* record = it->second;
    if (record->count < 1) return;
    // The mesh lives on while other claims remain: a count of 2 drops to 1 and nothing is
    // destroyed.
    if (--record->count > 0) return;
    s.mesh2RefMesh.erase(it);
    // The record is found by its mesh: its sprite may be gone already.
    for (auto r = s.sprite2RefMesh.begin(); r != s.sprite2RefMesh.end(); ++r)
        if (r->second.get() == record) {
            s.sprite2RefMesh.erase(r);
            break;
        }
    // The engine object is ended while s.meshes still owns its memory; erase_if then frees it. The
    // pointer must not be used afterwards.
    engine::Object::DestroyImmediate(mesh);
    std::erase_if(s.meshes, [&](const std::unique_ptr<Mesh>& m) { return m.get() == mesh; });
}

const URPSpriteRenderer::RefMesh* URPSpriteRenderer::FindRefMesh(const Sprite* sprite) {
    // Takes no claim: the record stays valid only until the last claim on its mesh is released.
    if (!sprite) return nullptr;
    auto it = S().sprite2RefMesh.find(sprite->GetInstanceID());
    return it == S().sprite2RefMesh.end() ? nullptr : it->second.get();
}

int URPSpriteRenderer::RefMeshCount() { return static_cast<int>(S().sprite2RefMesh.size()); }

// ---- material pool ----------------------------------------------------------------------------

Material* URPSpriteRenderer::GetMaterialFromPool(Shader* shader) {
    if (!shader || shader->IsDestroyed()) return nullptr;
    // The lookup with [] creates an empty pool for a shader seen for the first time.
    // ReleaseMaterial depends on that entry to accept the instance later.
    auto& stack = S().shader2MaterialPool[shader->GetInstanceID()];
    if (!stack.empty()) {
        // A spare still carries the properties of its last user, so the caller has to overwrite
        // them, as UpdateMaterials does.
        Material* m = stack.back();
        stack.pop_back();
        return m;
    }
    S().materials.push_back(std::make_unique<Material>(shader));
    return S().materials.back().get();
}

void URPSpriteRenderer::ReleaseMaterial(Material* material) {
    if (!material) return;
    const Shader* shader = material->GetShader();
    auto it = shader ? S().shader2MaterialPool.find(shader->GetInstanceID()) : S().shader2MaterialPool.end();
    // Only shaders that have been through GetMaterialFromPool have a pool, so a material of
    // another shader is reported and not kept.
    if (it == S().shader2MaterialPool.end()) {
        engine::Debug::LogError("ReleaseMaterial Error");
        return;
    }
    // An instance must be given back once per use: if it were in the pool twice, two renderers
    // would draw with the same material.
    it->second.push_back(material);
}

int URPSpriteRenderer::SpareMaterialCount(const Shader* shader) {
    if (!shader) return 0;
    auto it = S().shader2MaterialPool.find(shader->GetInstanceID());
    return it == S().shader2MaterialPool.end() ? 0 : static_cast<int>(it->second.size());
}

// ---- components -------------------------------------------------------------------------------

engine::MeshRenderer* URPSpriteRenderer::GetMeshRenderer() {
    // The component is looked up or added on first use and then cached. The shadow and probe
    // settings are applied at that time, also to a renderer that was already on the object.
    if (!_meshRenderer) {
        engine::GameObject* go = GetGameObject();
        engine::MeshRenderer* r = go->GetComponent<engine::MeshRenderer>();
        if (!r) r = go->AddComponent<engine::MeshRenderer>();
        r->SetShadowCastingMode(engine::ShadowCastingMode::Off);
        r->SetReflectionProbeUsage(engine::ReflectionProbeUsage::Off);
        r->SetReceiveShadows(false);
        _meshRenderer = r;
    }
    return _meshRenderer.Get();
}

engine::MeshFilter* URPSpriteRenderer::GetMeshFilter() {
    if (!_meshFilter) {
        engine::GameObject* go = GetGameObject();
        engine::MeshFilter* f = go->GetComponent<engine::MeshFilter>();
        _meshFilter = f ? f : go->AddComponent<engine::MeshFilter>();
    }
    return _meshFilter.Get();
}

engine::Mesh* URPSpriteRenderer::GetShownMesh() {
    // The result is the shared mesh, the mirrored copy or null, whichever the last rebuild put on
    // the filter.
    engine::MeshFilter* f = GetMeshFilter();
    return f ? f->GetSharedMesh() : nullptr;
}

void URPSpriteRenderer::InitializeRender() {
    // Scripts may call this as well as Awake, so repeated calls do nothing.
    if (_isInit) return;
    _isInit = true;
    GetMeshRenderer()->SetHideFlags(HideFlags::HideInInspector);
    GetMeshFilter()->SetHideFlags(HideFlags::HideInInspector);
}

// ---- properties -------------------------------------------------------------------------------

Sprite* URPSpriteRenderer::GetSprite() const { return _sprite.Get(); }

void URPSpriteRenderer::SetSprite(Sprite* sprite) {
    if (_sprite.Get() == sprite) return;
    _sprite = sprite;
    // The mesh is rebuilt at once, so the claim moves to the new sprite inside this call. The
    // material instance stays, and only its texture is exchanged.
    UpdateMeshNow();
    if (_materialIns) _materialIns->SetMainTexture(TextureOf(sprite));
}

void URPSpriteRenderer::SetFlipX(bool v) {
    if (_flipX == v) return;
    _flipX = v;
    // Deferred: flipping both axes in one frame leads to a single rebuild.
    SetMeshDirty();
}

void URPSpriteRenderer::SetFlipY(bool v) {
    if (_flipY == v) return;
    _flipY = v;
    SetMeshDirty();
}

Material* URPSpriteRenderer::GetSharedMaterial() const { return _material.Get(); }

void URPSpriteRenderer::SetSharedMaterial(Material* material) {
    if (_material.Get() == material) return;
    _material = material;
    SetMaterialDirty();
}

Material* URPSpriteRenderer::GetMaterial() const {
    const Material* m = _material.Get();
    // Each read makes a new copy, held by the ObjectStore. Editing the copy does not change this
    // renderer until it is assigned back.
    return m ? engine::ObjectStore::Adopt(std::make_unique<Material>(*m)) : nullptr;
}

std::string URPSpriteRenderer::GetSortingLayerName() { return GetMeshRenderer()->GetSortingLayerName(); }
void URPSpriteRenderer::SetSortingLayerName(const std::string& name) { GetMeshRenderer()->SetSortingLayerName(name); }
int URPSpriteRenderer::GetSortingLayerID() { return GetMeshRenderer()->GetSortingLayerID(); }
void URPSpriteRenderer::SetSortingLayerID(int id) { GetMeshRenderer()->SetSortingLayerID(id); }
int URPSpriteRenderer::GetSortingOrder() { return GetMeshRenderer()->GetSortingOrder(); }
void URPSpriteRenderer::SetSortingOrder(int order) { GetMeshRenderer()->SetSortingOrder(order); }
engine::Bounds URPSpriteRenderer::GetBounds() { return GetMeshRenderer()->GetBounds(); }

// ---- dirty marks --------------------------------------------------------------------------------

void URPSpriteRenderer::Schedule() {
    // Outside play nothing is registered: the mark stays, and the change shows after a direct call
    // of OnUpdate or UpdateAll.
    if (engine::Application::IsPlaying()) Scheduler::Instance()->AddUpdate(this, true);
}

void URPSpriteRenderer::SetMeshDirty() {
    if (_meshDirty) return;
    _meshDirty = true;
    if (!_materialDirty) Schedule();  // a pending material change holds the one registration
}

void URPSpriteRenderer::SetMaterialDirty() {
    if (_materialDirty) return;
    _materialDirty = true;
    if (!_meshDirty) Schedule();
}

void URPSpriteRenderer::OnUpdate(const std::any&) {
    // The two marks are handled separately, so a flip does not exchange the material instance and
    // a material change does not rebuild the mesh.
    if (_meshDirty) {
        _meshDirty = false;
        UpdateMeshNow();
    }
    if (_materialDirty) {
        _materialDirty = false;
        UpdateMaterials();
    }
}

void URPSpriteRenderer::UpdateAll() {
    // Rebuilds whether or not anything is marked and leaves the marks alone, so a pending OnUpdate
    // still does its work again.
    UpdateMeshNow();
    UpdateMaterials();
}

// ---- rebuilds -----------------------------------------------------------------------------------

void URPSpriteRenderer::UpdateMeshNow() {
    Sprite* sprite = _sprite.Get();
    // Takes a claim first, then settles it against the one already held, so the renderer ends with
    // one claim or, without a sprite, none. With an unchanged sprite the count goes from 1 to 2
    // and back to 1, and the mesh survives.
    Mesh* mesh = GetSpriteMesh(sprite);
    if (mesh == _sharedMesh) {
        ReleaseSpriteMesh(mesh);  // the claim is held already: give back the one just taken
    } else {
        Mesh* previous = _sharedMesh;
        _sharedMesh = mesh;
        ReleaseSpriteMesh(previous);
    }
    engine::MeshFilter* filter = GetMeshFilter();
    if (!sprite) {
        filter->SetSharedMesh(nullptr);
        return;
    }
    if (!_flipX && !_flipY) {
        filter->SetSharedMesh(_sharedMesh);
        return;
    }
    // Mirroring needs its own mesh, because changing the shared vertices would flip every other
    // renderer of this sprite. The copy is kept and refilled on later rebuilds.
    if (!_meshIns) {
        _meshIns = std::make_unique<Mesh>();
        _meshIns->SetName(CopyMeshName);
        _meshIns->MarkDynamic();
        _meshIns->SetHideFlags(SharedMeshFlags);
    }
    // The mirror point: the pivot within the sprite's local bounds. A rectangle of zero width or
    // height mirrors about the bounds' minimum on that axis.
    const engine::Bounds b = sprite->GetBounds();
    const engine::Rect rect = sprite->GetRect();
    const engine::Vector2 pivot = sprite->GetPivotPixels();
    // With a minimum of -0.25, a size of 1, a width of 64 and a pivot at 16 pixels, px is -0.25 +
    // 16 / 64 = 0, so a vertex at x 0.75 lands at 2 * 0 - 0.75 = -0.75.
    const float px = b.Min().x + (rect.width != 0 ? b.Size().x * pivot.x / rect.width : 0.0f);
    const float py = b.Min().y + (rect.height != 0 ? b.Size().y * pivot.y / rect.height : 0.0f);
    auto vertices = ListPool<engine::Vector3>::Get();
    for (const engine::Vector3& v : _sharedMesh->GetVertices())
        vertices->push_back({_flipX ? 2 * px - v.x : v.x, _flipY ? 2 * py - v.y : v.y, 0});
    _meshIns->Clear();
    _meshIns->SetVertices(*vertices);
    // UVs and triangles are taken over unchanged: the mirrored vertices keep their order, so the
    // indices still fit.
    _meshIns->SetUVs(0, _sharedMesh->GetUV());
    _meshIns->SetTriangles(_sharedMesh->GetTriangles(0), 0);
    ListPool<engine::Vector3>::Release(std::move(vertices));
    filter->SetSharedMesh(_meshIns.get());
}

void URPSpriteRenderer::UpdateMaterials() {
    engine::MeshRenderer* renderer = GetMeshRenderer();
    Material* assigned = _material.Get();
    if (!engine::Application::IsPlaying()) {
        renderer->SetSharedMaterial(assigned);
        if (!assigned) return;
        // The property block overrides the texture for this renderer alone, so the assigned
        // material itself is not modified.
        if (!_propertyBlock) _propertyBlock = std::make_unique<engine::MaterialPropertyBlock>();
        _propertyBlock->SetTexture(Material::MainTexProperty, TextureOf(_sprite.Get()));
        renderer->SetPropertyBlock(_propertyBlock.get());
        return;
    }
    // The old instance goes back before a new one is fetched. When the shader stays the same, the
    // pool hands out that very instance again instead of making another.
    if (_materialIns) {
        ReleaseMaterial(_materialIns);
        _materialIns = nullptr;
    }
    if (!assigned) {
        renderer->SetSharedMaterial(nullptr);
        return;
    }
    _materialIns = GetMaterialFromPool(assigned->GetShader());
    if (!_materialIns) {
        // The assigned material's shader is missing or destroyed: nothing to copy into.
        if (!_loggedNoInstance)
            engine::Debug::LogError("URPSpriteRenderer '" + GetGameObject()->GetName() + "': material '" +
                                    assigned->GetName() + "' has no shader; the sprite is drawn without a material");
        // Limits the error to one per run of failures; the next successful instance clears the
        // flag.
        _loggedNoInstance = true;
        renderer->SetSharedMaterial(nullptr);
        return;
    }
    _loggedNoInstance = false;
    // Overwrites what the pooled instance kept from its last user. The sprite's texture has to be
    // set after this copy, which would otherwise replace it with the assigned material's own.
    _materialIns->CopyPropertiesFromMaterial(*assigned);
    renderer->SetSharedMaterial(_materialIns);
    _materialIns->SetMainTexture(TextureOf(_sprite.Get()));
}

// ---- lifecycle ----------------------------------------------------------------------------------

void URPSpriteRenderer::Awake() {
    InitializeRender();
    UpdateMeshNow();
    UpdateMaterials();
    _created = true;
}

void URPSpriteRenderer::OnEnable() {
    if (!_created) return;  // Awake has just built everything
    if (engine::Application::IsPlaying()) {
        GetMeshRenderer()->SetEnabled(true);
        // OnDisable removed the registration but left the marks. It must be renewed here, because
        // the setters return early while a mark is set and would not schedule again.
        if (_meshDirty || _materialDirty) Scheduler::Instance()->AddUpdate(this, true);
        return;
    }
    GetMeshFilter()->SetSharedMesh(_meshIns ? _meshIns.get() : _sharedMesh);
    UpdateMaterials();
    if (const RefMesh* record = FindRefMesh(_sprite.Get()); record && _sprite) {
        const engine::Bounds now = _sprite->GetBounds();
        const engine::Vector3 dc = now.center - record->bounds.center, de = now.extents - record->bounds.extents;
        // Compares squared distances, so 1e-10 stands for a shift of 0.00001 units in the centre
        // or the extents. A larger change means that the sprite's geometry differs from what the
        // shared mesh was built from.
        if (engine::Vector3::Dot(dc, dc) >= 1e-10f || engine::Vector3::Dot(de, de) >= 1e-10f) {
            UpdateSpriteMesh(_sprite.Get(), record->mesh);
            // FindRefMesh gives a const record, so the new bounds are written through the map.
            // Without this the mesh would be refilled at every enable.
            S().sprite2RefMesh[_sprite->GetInstanceID()]->bounds = now;
        }
    }
}

void URPSpriteRenderer::OnDisable() {
    if (engine::Application::IsPlaying()) {
        // Uses the cached component rather than GetMeshRenderer, so disabling never adds a
        // renderer.
        if (_meshRenderer) _meshRenderer->SetEnabled(false);
        if (Scheduler* s = Scheduler::InstanceIfCreated()) s->RemoveUpdate(this);
        return;
    }
    if (_meshFilter) _meshFilter->SetSharedMesh(nullptr);
}

void URPSpriteRenderer::OnDestroy() {
    // The instance only returns to the pool and is not destroyed, since the shared state owns it.
    if (engine::Application::IsPlaying() && _materialIns) ReleaseMaterial(_materialIns);
    _materialIns = nullptr;
    if (_meshIns && _meshIns.get() != _sharedMesh) engine::Object::DestroyImmediate(_meshIns.get());
    _meshIns.reset();
    // Gives up this renderer's claim; the mesh is destroyed only if no other renderer holds one.
    ReleaseSpriteMesh(_sharedMesh);
    _sharedMesh = nullptr;
}

ENGINE_REGISTER(URPSpriteRenderer) {
    using R = URPSpriteRenderer;
    // Names with and without the underscore reach the same accessors, so writing _flipX also marks
    // the mesh. Reading "material" gives a copy, while writing it sets the shared material: a
    // script edits the copy and assigns it back.
    engine::lua::Class<R>("VIror.URPSpriteRenderer").Base<engine::Behaviour>()
        .Property("_sprite", &R::GetSprite, &R::SetSprite)
        .Property("_flipX", &R::GetFlipX, &R::SetFlipX)
        .Property("_flipY", &R::GetFlipY, &R::SetFlipY)
        .Property("_color", &R::GetColor, &R::SetColor)
        .Property("_material", &R::GetSharedMaterial, &R::SetSharedMaterial)
        .Field("_sorttingLayer", &R::_sorttingLayer)
        .Field("_sorttingOrder", &R::_sorttingOrder)
        .Property("sprite", &R::GetSprite, &R::SetSprite)
        .Property("flipX", &R::GetFlipX, &R::SetFlipX)
        .Property("flipY", &R::GetFlipY, &R::SetFlipY)
        .Property("sharedMaterial", &R::GetSharedMaterial, &R::SetSharedMaterial)
        .Property("material", &R::GetMaterial, &R::SetSharedMaterial)
        .Property("sortingLayerName", &R::GetSortingLayerName, &R::SetSortingLayerName)
        .Property("sortingLayerID", &R::GetSortingLayerID, &R::SetSortingLayerID)
        .Property("sortingOrder", &R::GetSortingOrder, &R::SetSortingOrder)
        .Property("bounds", &R::GetBounds)
        .Method("InitializeRender", &R::InitializeRender)
        .Method("UpdateAll", &R::UpdateAll)
        .Method("OnUpdate", [](R& r, std::any param) { r.OnUpdate(param); })
        .DocumentOnly({"_sprite", "_flipX", "_flipY", "_color", "_material", "_sorttingLayer", "_sorttingOrder"});
}

}  // namespace VIror
