/*
 * Turns a skeleton asset into a drawn mesh, frame by frame. Initialize builds the skeleton and its
 * animation state and runs one whole frame at once; after that Update advances and poses through
 * Advance, and LateUpdate builds the mesh through FinishFrame. The bones' world transforms carry
 * the pose from one half to the other, so Advance has to come first. m_updateMode, set from the
 * camera test in Update, can switch off posing and mesh building while the animation clock runs
 * on.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/lua/Register.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Mesh.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonRenderer.h"

namespace engine {

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

// The component is added before it has an asset, so the explicit Initialize(true) does the
// building. A null asset is allowed and leaves the component empty.
SkeletonAnimation* SkeletonAnimation::NewSkeletonAnimationGameObject(SkeletonDataAsset* asset, const std::string& name) {
    GameObject* go = GameObject::Create(name.empty() ? (asset ? asset->GetSkeletonData()->name : "Skeleton") : name);
    auto* anim = go->AddComponent<SkeletonAnimation>();
    anim->SetSkeletonDataAsset(asset);
    anim->Initialize(true);
    return anim;
}

SkeletonDataAsset* SkeletonAnimation::GetSkeletonDataAsset() const { return m_asset.Get(); }
// Stores the asset and no more: skeleton and state stay those of the previous asset until
// Initialize(true).
void SkeletonAnimation::SetSkeletonDataAsset(SkeletonDataAsset* asset) { m_asset = asset; }
SkeletonRenderer* SkeletonAnimation::GetRenderer() const { return m_renderer.Get(); }

void SkeletonAnimation::Awake() {
    if (m_asset && !m_skeleton) Initialize(false);
}

// m_skeleton and m_state are made and dropped as a pair, which lets Advance test just the skeleton
// before it uses the state. A rebuild makes new objects, so pointers taken earlier no longer lead
// to the component's current ones.
void SkeletonAnimation::Initialize(bool overwrite) {
    if (m_skeleton && !overwrite) return;
    SkeletonDataAsset* asset = m_asset.Get();
    if (!asset) {
        m_skeleton.reset();
        m_state.reset();
        return;
    }
    const auto& data = asset->GetSkeletonData();
    m_skeleton = std::make_shared<Skeleton>(data);
    m_state = std::make_shared<AnimationState>(data);
    // The skin has to be in place before SetSlotsToSetupPose, which looks up the setup attachments
    // in it. An unknown name is logged and building goes on.
    if (!m_initialSkinName.empty() && !m_skeleton->SetSkin(m_initialSkinName))
        Debug::LogError("SkeletonAnimation '" + GetGameObject()->GetName() + "': no skin '" + m_initialSkinName + "'");
    m_skeleton->SetSlotsToSetupPose();
    if (!m_animationName.empty()) {
        // An animation that cannot be started is logged, and the skeleton is still built and shown
        // in its setup pose.
        try {
            m_state->SetAnimation(0, m_animationName, m_loop);
        } catch (const std::exception& e) {
            Debug::LogError("SkeletonAnimation '" + GetGameObject()->GetName() + "': " + e.what());
        }
    }
    if (!m_renderer) {
        SkeletonRenderer* r = GetGameObject()->GetComponent<SkeletonRenderer>();
        m_renderer = r ? r : GetGameObject()->AddComponent<SkeletonRenderer>();
    }
    // Forgetting the materials handed over last makes FinishFrame pass a non-empty list to the
    // renderer again, even when the rebuild yields the same one.
    m_setMaterials.clear();
    // Full mode is forced so that the two calls below really pose and build a mesh, with no time
    // passing, before the first Update.
    m_updateMode = SkeletonUpdateMode::FullUpdate;
    Advance(0);
    FinishFrame();
}

void SkeletonAnimation::SetAnimationName(const std::string& name) {
    // Setting the name again while track 0 has an entry does not restart it; once the track is
    // empty, the same name plays again.
    if (name == m_animationName && m_state && m_state->GetCurrent(0)) return;
    m_animationName = name;
    if (!m_state) return;
    if (name.empty()) {
        m_state->ClearTrack(0);
        return;
    }
    // Not caught here as it is in Initialize: an exception reaches the caller, with the new name
    // already stored.
    m_state->SetAnimation(0, name, m_loop);
}

bool SkeletonAnimation::SeenByACamera() const {
    const SkeletonRenderer* r = m_renderer.Get();
    if (!r) return false;
    const Bounds b = r->GetBounds();
    static std::vector<Camera*> cameras;  // kept: steady frames allocate nothing
    Camera::GetAllCameras(cameras);
    for (const Camera* c : cameras) {
        const int layer = GetGameObject()->GetLayer();
        // The mask test is made for layers 0 to 31, the bits of the mask; a layer outside that
        // range passes without it.
        if (layer >= 0 && layer < 32 && !(c->GetCullingMask() & (1 << layer))) continue;
        // All four corners are needed because a rotated camera can have its extremes at any of
        // them. The upright box round them may be larger than the view, so a skeleton just outside
        // a tilted view can count as seen. Depth plays no part.
        const Vector3 p0 = c->ViewportToWorldPoint({0, 0, 0}), p1 = c->ViewportToWorldPoint({1, 1, 0});
        const Vector3 p2 = c->ViewportToWorldPoint({0, 1, 0}), p3 = c->ViewportToWorldPoint({1, 0, 0});
        const float minX = std::fmin(std::fmin(p0.x, p1.x), std::fmin(p2.x, p3.x));
        const float maxX = std::fmax(std::fmax(p0.x, p1.x), std::fmax(p2.x, p3.x));
        const float minY = std::fmin(std::fmin(p0.y, p1.y), std::fmin(p2.y, p3.y));
        const float maxY = std::fmax(std::fmax(p0.y, p1.y), std::fmax(p2.y, p3.y));
        const Vector3 mn = b.Min(), mx = b.Max();
        if (mx.x >= minX && mn.x <= maxX && mx.y >= minY && mn.y <= maxY) return true;
    }
    return false;
}

void SkeletonAnimation::Update() {
    if (!m_skeleton) return;
    // The cameras are scanned only when being unseen would change the mode.
    if (m_updateWhenInvisible != SkeletonUpdateMode::FullUpdate)
        m_updateMode = SeenByACamera() ? SkeletonUpdateMode::FullUpdate : m_updateWhenInvisible;
    Advance(Time::GetDeltaTime());
}

// Building the mesh here rather than in Update lets slot and colour changes made between the two
// calls reach this frame's mesh.
void SkeletonAnimation::LateUpdate() { FinishFrame(); }

void SkeletonAnimation::Advance(float dt) {
    if (!m_skeleton) return;
    // The clock runs in both modes, so a skeleton that comes back into view is at the right point
    // of its animation.
    m_state->Update(dt * m_timeScale);
    if (m_updateMode != SkeletonUpdateMode::FullUpdate) return;
    // Animation::Apply mixes from the bones' present values, so without this reset the last
    // frame's pose would leak into the mix. Slots are not reset: an attachment key acts when it is
    // passed, and its swap has to last afterwards.
    m_skeleton->SetBonesToSetupPose();
    m_state->Apply(*m_skeleton);
    m_skeleton->UpdateWorldTransform();
    UpdateLocal.Invoke(*this);
}

// Writes one quad per visible slot, in slot order, and opens a new submesh when material or tint
// differs from the previous quad's. Equal ones further back are not joined, which keeps the slot
// order: tints white, white, red, white on one material give three submeshes.
void SkeletonAnimation::FinishFrame() {
    SkeletonRenderer* renderer = m_renderer.Get();
    if (!m_skeleton || !renderer || m_updateMode != SkeletonUpdateMode::FullUpdate) return;
    const SkeletonDataAsset* asset = m_asset.Get();
    for (auto& s : m_subIndices) s.clear();
    m_subMaterials.clear();
    std::vector<Color>& tints = renderer->SubMeshTints();
    tints.clear();
    // Room for a quad per slot, written by index; the used part goes to the mesh.
    const size_t slotCount = m_skeleton->Slots().size();
    if (m_vertices.size() < slotCount * 4) {
        m_vertices.resize(slotCount * 4);
        m_uv.resize(slotCount * 4);
    }
    Vector3* vertex = m_vertices.data();
    Vector2* uv = m_uv.data();
    int sub = -1, quads = 0;
    int atlas = -1;  // the atlas whose material was looked up last, and that material
    Material* atlasMaterial = nullptr;
    float v[8];
    for (const Slot& slot : m_skeleton->Slots()) {
        const RegionAttachment* att = slot.GetAttachment().get();
        if (!att) continue;
        const Color color = m_skeleton->color * slot.color * att->color;
        if (color.a <= 0) continue;
        if (att->atlas != atlas) {
            atlas = att->atlas;
            atlasMaterial = asset ? asset->GetAtlasMaterial(atlas) : nullptr;
            // An override entry that holds no material is passed over, and the atlas's own
            // material stays.
            if (const auto it = m_materialOverride.find(atlasMaterial); it != m_materialOverride.end() && it->second)
                atlasMaterial = it->second.Get();
        }
        Material* material = atlasMaterial;
        if (sub < 0 || m_subMaterials[static_cast<size_t>(sub)] != material || !(tints[static_cast<size_t>(sub)] == color)) {
            ++sub;
            m_subMaterials.push_back(material);
            tints.push_back(color);
            if (static_cast<size_t>(sub) >= m_subIndices.size()) m_subIndices.emplace_back();
        }
        const Bone& bone = slot.GetBone();
        att->ComputeWorldVertices(bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY, v);
        const int base = quads * 4;
        for (int i = 0; i < 4; ++i) vertex[base + i] = {v[i * 2], v[i * 2 + 1], 0};
        uv[base] = {att->u0, att->v0};
        uv[base + 1] = {att->u0, att->v1};
        uv[base + 2] = {att->u1, att->v1};
        uv[base + 3] = {att->u1, att->v0};
        ++quads;
        std::vector<int>& idx = m_subIndices[static_cast<size_t>(sub)];
        // The two triangles share the edge between corners 1 and 3. For the second quad base is 4,
        // which gives 5, 6, 7 and 5, 7, 4.
        for (int k : {1, 2, 3, 1, 3, 0}) idx.push_back(base + k);
    }
    Mesh& mesh = renderer->GetMesh();
    mesh.SetVertices(std::span<const Vector3>(m_vertices.data(), static_cast<size_t>(quads) * 4));
    mesh.SetUVs(0, std::span<const Vector2>(m_uv.data(), static_cast<size_t>(quads) * 4));
    const int used = sub + 1;
    // Submeshes left over from the previous build are emptied, or their old triangles would still
    // be drawn. With 3 used before and 1 now, submesh 0 gets its indices and 1 and 2 get none.
    for (int s = 0; s < std::max(used, m_usedSubMeshes); ++s)
        mesh.SetTriangles(s < used ? std::span<const int>(m_subIndices[static_cast<size_t>(s)]) : std::span<const int>(), s);
    m_usedSubMeshes = used;
    if (m_subMaterials != m_setMaterials) {
        m_setMaterials = m_subMaterials;
        renderer->SetSharedMaterials(m_setMaterials);
    }
}

ENGINE_REGISTER(SkeletonAnimation) {
    using S = SkeletonAnimation;
    lua::Enum<SkeletonUpdateMode>("engine.SkeletonUpdateMode")
        .Value("AnimationStateOnly", SkeletonUpdateMode::AnimationStateOnly)
        .Value("FullUpdate", SkeletonUpdateMode::FullUpdate);
    // Scripts receive the skeleton and the state as shared pointers, so one that a script keeps
    // stays alive after Initialize has replaced it.
    lua::Class<S>("engine.SkeletonAnimation").Base<Behaviour>()
        .Property("skeletonDataAsset", &S::GetSkeletonDataAsset, &S::SetSkeletonDataAsset)
        .Property("AnimationName", &S::GetAnimationName, &S::SetAnimationName)
        .Property("loop", &S::GetLoop, &S::SetLoop)
        .Property("initialSkinName", &S::GetInitialSkinName, &S::SetInitialSkinName)
        .Property("timeScale", &S::GetTimeScale, &S::SetTimeScale)
        .Property("updateWhenInvisible", &S::GetUpdateWhenInvisible, &S::SetUpdateWhenInvisible)
        .Property("updateMode", &S::GetUpdateMode, &S::SetUpdateMode)
        .Property("tintBlack", &S::GetTintBlack, &S::SetTintBlack)
        .Property("valid", &S::IsValid)
        .Property("skeleton", [](const S& s) { return s.GetSkeletonPtr(); })
        .Property("AnimationState", [](const S& s) { return s.GetAnimationStatePtr(); })
        .Method("Initialize", &S::Initialize, lua::Defaults(false))
        .Method("Advance", &S::Advance)
        .Method("FinishFrame", &S::FinishFrame)
        .Static("NewSkeletonAnimationGameObject", &S::NewSkeletonAnimationGameObject, lua::Defaults(std::string()));
}

}  // namespace engine
