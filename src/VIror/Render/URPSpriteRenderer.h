#pragma once
// Draws one sprite through the MeshRenderer and MeshFilter of its object (both added when missing),
// with any material. Every sprite has one shared mesh, however many renderers show it, counted by
// claims; a renderer owns a mesh of its own (its mirrored copy) only while flipped. Material
// instances come from a pool per shader and are never destroyed. Flip and material changes are
// marked dirty and applied by one rebuild in the next Scheduler pass.
//
// The shared-mesh records are keyed by the sprite's and the mesh's instance ids (never by address),
// so a destroyed sprite whose memory is reused cannot inherit another's record. Enabling a renderer
// whose dirty marks are still set registers it with the Scheduler again, so a change made while it
// was disabled is applied. Main thread only; the shared maps and pools have no locks.
#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class Shader;
class Sprite;
}  // namespace engine

namespace VIror {

class URPSpriteRenderer : public engine::Behaviour, public IUpdate {
public:
    // One per sprite that has a shared mesh; in both maps exactly while count is at least 1.
    class RefMesh {
    public:
        engine::Ref<engine::Sprite> sprite;
        engine::Mesh* mesh = nullptr;  // owned by the record
        int count = 0;
        engine::Bounds bounds;  // the sprite's local bounds when the mesh was built
    };

    static constexpr const char* SharedMeshName = "URPSprite";
    static constexpr const char* CopyMeshName = "URPSprite(Copy)";

    URPSpriteRenderer();
    ~URPSpriteRenderer() override;
    const char* GetTypeName() const override { return "URPSpriteRenderer"; }

    engine::Sprite* GetSprite() const;
    // A different sprite: stored, the mesh updated now, and the material instance (if any) takes the
    // new sprite's texture (the white texture for none).
    void SetSprite(engine::Sprite* sprite);
    bool GetFlipX() const { return _flipX; }
    void SetFlipX(bool v);
    bool GetFlipY() const { return _flipY; }
    void SetFlipY(bool v);
    engine::Color GetColor() const { return _color; }
    void SetColor(engine::Color c) { _color = c; }
    engine::Material* GetSharedMaterial() const;
    void SetSharedMaterial(engine::Material* material);
    // A new copy of the assigned material on every call (null without one); changing it changes
    // nothing on screen.
    engine::Material* GetMaterial() const;

    // Forwarded to the mesh renderer; nothing stored here.
    std::string GetSortingLayerName();
    void SetSortingLayerName(const std::string& name);
    int GetSortingLayerID();
    void SetSortingLayerID(int id);
    int GetSortingOrder();
    void SetSortingOrder(int order);
    engine::Bounds GetBounds();

    void InitializeRender();
    void UpdateAll();
    void OnUpdate(const std::any& param) override;

    engine::MeshRenderer* GetMeshRenderer();
    engine::MeshFilter* GetMeshFilter();
    // The mesh the filter shows (the shared mesh or the copy), and this renderer's copy.
    engine::Mesh* GetShownMesh();
    engine::Mesh* GetCopyMesh() const { return _meshIns.get(); }
    engine::Mesh* GetSharedMesh() const { return _sharedMesh; }
    engine::Material* GetMaterialInstance() const { return _materialIns; }
    bool IsMeshDirty() const { return _meshDirty; }
    bool IsMaterialDirty() const { return _materialDirty; }

    // The shared-mesh record of a sprite, or null; the number of records; spare pooled instances
    // of a shader.
    static const RefMesh* FindRefMesh(const engine::Sprite* sprite);
    static int RefMeshCount();
    static int SpareMaterialCount(const engine::Shader* shader);
    // A pooled instance of shader (null for a null shader) and its return.
    static engine::Material* GetMaterialFromPool(engine::Shader* shader);
    static void ReleaseMaterial(engine::Material* material);

    // Serialized fields (documents): _sorttingLayer and _sorttingOrder are stored only.
    int _sorttingLayer = 0;
    int _sorttingOrder = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Sprite> _sprite;
    bool _flipX = false, _flipY = false;
    engine::Color _color = engine::Color::White();
    engine::Ref<engine::Material> _material;
    engine::Mesh* _sharedMesh = nullptr;  // one claim held on it
    std::unique_ptr<engine::Mesh> _meshIns;
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    engine::Ref<engine::MeshFilter> _meshFilter;
    bool _meshDirty = false, _materialDirty = false;
    bool _isInit = false;
    bool _created = false;
    bool _loggedNoInstance = false;
    std::unique_ptr<engine::MaterialPropertyBlock> _propertyBlock;
    engine::Material* _materialIns = nullptr;  // owned by the pool

    void UpdateMeshNow();
    void UpdateMaterials();
    void SetMeshDirty();
    void SetMaterialDirty();
    void Schedule();
    static void UpdateSpriteMesh(engine::Sprite* sprite, engine::Mesh* mesh);
    static engine::Mesh* GetSpriteMesh(engine::Sprite* sprite);
    static void ReleaseSpriteMesh(engine::Mesh* mesh);
};

}  // namespace VIror
