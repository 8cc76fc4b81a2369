#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"

namespace engine {

// Position, rotation and scale relative to the parent; the parent chain is the object hierarchy.
class Transform : public Component {
public:
    const char* GetTypeName() const override { return "Transform"; }

    Vector3 GetLocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        Changed();
    }
    Quaternion GetLocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = q;
        Changed();
    }
    Vector3 GetLocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        Changed();
    }
    Vector3 GetLocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 GetPosition() const;
    void SetPosition(Vector3 world);
    Quaternion GetRotation() const;
    void SetRotation(Quaternion world);
    Vector3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 GetLossyScale() const;

    // Both matrices are kept until this transform or one above it changes (its local values or
    // its parent), so repeated reads of an unmoved object cost a copy.
    Matrix4x4 GetLocalToWorldMatrix() const { return LocalToWorld(); }
    Matrix4x4 GetWorldToLocalMatrix() const { return WorldToLocal(); }
    const Matrix4x4& LocalToWorld() const {
        if (m_worldDirty) UpdateWorld();
        return m_world;
    }
    const Matrix4x4& WorldToLocal() const {
        if (m_inverseDirty) UpdateInverse();
        return m_worldInverse;
    }
    // Counts every change of the world placement of this transform (its own or one above it), so
    // a cache of something derived from it can tell when to rebuild.
    unsigned GetWorldVersion() const {
        if (m_worldDirty) UpdateWorld();
        return m_worldVersion;
    }
    // Logs this transform's later changes in the placement log (see PlacementEpoch.h), for as
    // long as it lives.
    void FollowPlacement() const { m_followed = true; }
    bool IsPlacementFollowed() const { return m_followed; }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint(world); }
    Vector3 TransformVector(Vector3 v) const { return LocalToWorld().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return WorldToLocal().MultiplyVector(v); }

    Transform* GetParent() const { return m_parent; }
    // With worldPositionStays the world placement is kept, otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& GetChildren() const { return m_children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Finds a descendant by a path of child names separated by "/" ("a/b/c"); null when absent.
    Transform* Find(std::string_view path) const;
    Transform* GetRoot();
    bool IsChildOf(const Transform* parent) const;

private:
    friend class GameObject;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale{1, 1, 1};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    // A dirty transform has dirty descendants (a clean one has clean ancestors), so marking stops
    // at the first transform already dirty.
    mutable Matrix4x4 m_world;
    mutable Matrix4x4 m_worldInverse;
    mutable bool m_worldDirty = true;
    mutable bool m_inverseDirty = true;
    mutable unsigned m_worldVersion = 0;
    mutable bool m_followed = false;
    void Changed() {
        if (!m_worldDirty) MarkDirty();
    }
    void MarkDirty();
    void UpdateWorld() const;
    void UpdateInverse() const;
    void Detach();
};

}  // namespace engine
