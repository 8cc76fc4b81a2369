#pragma once
// The animated skeleton component: holds a skeleton data asset, the skeleton made from it and its
// animation state; each frame advances the state, poses the skeleton, runs the local-update
// callbacks (bone followers place themselves there) and rebuilds the mesh its SkeletonRenderer
// draws (added to the object on initialisation). Region attachments are drawn as textured quads
// with their atlas's material, or the material the override map holds for it.
//
// Reduced update: with updateWhenInvisible set to AnimationStateOnly, a skeleton whose renderer no
// camera sees only advances its animation state (callbacks still fire) and neither poses nor
// rebuilds its mesh until it is seen again. Main thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"
#include "engine/skeleton/AnimationState.h"

namespace engine {

class Material;
class Skeleton;
class SkeletonDataAsset;
class SkeletonRenderer;

enum class SkeletonUpdateMode { AnimationStateOnly = 0, FullUpdate = 1 };

class SkeletonAnimation : public Behaviour {
public:
    SkeletonAnimation();
    ~SkeletonAnimation() override;
    const char* GetTypeName() const override { return "SkeletonAnimation"; }

    // Makes a new object named name holding a skeletal animation of asset, initialised.
    static SkeletonAnimation* NewSkeletonAnimationGameObject(SkeletonDataAsset* asset, const std::string& name = "");

    SkeletonDataAsset* GetSkeletonDataAsset() const;
    void SetSkeletonDataAsset(SkeletonDataAsset* asset);
    // Builds skeleton and state from the asset (again when overwrite is set): the initial skin and
    // animation are applied and the skeleton is posed. Without an asset the component stays empty.
    void Initialize(bool overwrite = false);
    bool IsValid() const { return m_skeleton != nullptr; }

    // Null before initialisation.
    Skeleton* GetSkeleton() const { return m_skeleton.get(); }
    const std::shared_ptr<Skeleton>& GetSkeletonPtr() const { return m_skeleton; }
    AnimationState* GetAnimationState() const { return m_state.get(); }
    const std::shared_ptr<AnimationState>& GetAnimationStatePtr() const { return m_state; }
    SkeletonRenderer* GetRenderer() const;

    // Initial animation and skin, read at initialisation; setting the animation name later plays it
    // on track 0 (an empty name clears the track).
    const std::string& GetAnimationName() const { return m_animationName; }
    void SetAnimationName(const std::string& name);
    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    const std::string& GetInitialSkinName() const { return m_initialSkinName; }
    void SetInitialSkinName(const std::string& name) { m_initialSkinName = name; }
    float GetTimeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s; }

    // The mode used while no camera sees the renderer; FullUpdate by default.
    SkeletonUpdateMode GetUpdateWhenInvisible() const { return m_updateWhenInvisible; }
    void SetUpdateWhenInvisible(SkeletonUpdateMode mode) { m_updateWhenInvisible = mode; }
    // The mode of the current frame: FullUpdate while seen (or when the invisible mode is full).
    SkeletonUpdateMode GetUpdateMode() const { return m_updateMode; }
    void SetUpdateMode(SkeletonUpdateMode mode) { m_updateMode = mode; }

    bool GetTintBlack() const { return m_tintBlack; }
    void SetTintBlack(bool on) { m_tintBlack = on; }
    // Atlas material -> the material drawn in its place.
    std::map<const Material*, Ref<Material>>& CustomMaterialOverride() { return m_materialOverride; }

    // Advances the state by dt seconds (times timeScale) and, in full mode, poses the skeleton and
    // runs the local-update callbacks.
    void Advance(float dt);
    // Rebuilds the mesh from the current pose (full mode only).
    void FinishFrame();
    // Called after the bones are posed each full update, with this component.
    SkeletonCallbacks<SkeletonAnimation&> UpdateLocal;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    Ref<SkeletonDataAsset> m_asset;
    std::shared_ptr<Skeleton> m_skeleton;
    std::shared_ptr<AnimationState> m_state;
    Ref<SkeletonRenderer> m_renderer;
    std::string m_animationName, m_initialSkinName;
    bool m_loop = true;
    float m_timeScale = 1;
    bool m_tintBlack = false;
    SkeletonUpdateMode m_updateWhenInvisible = SkeletonUpdateMode::FullUpdate;
    SkeletonUpdateMode m_updateMode = SkeletonUpdateMode::FullUpdate;
    std::map<const Material*, Ref<Material>> m_materialOverride;
    // Mesh building scratch, kept from frame to frame.
    std::vector<Vector3> m_vertices;
    std::vector<Vector2> m_uv;
    std::vector<std::vector<int>> m_subIndices;
    std::vector<Material*> m_subMaterials, m_setMaterials;
    int m_usedSubMeshes = 0;

    bool SeenByACamera() const;
};

}  // namespace engine
