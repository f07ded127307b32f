#pragma once
// Position, rotation and scale of a GameObject, and its place in the hierarchy.
// World values are cached and recomputed lazily when the transform or a parent moves.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

enum class Space { World, Self };

class Transform;

// Told when a transform's hasChanged goes from false to true (the transform or one of its
// ancestors moved, or it was re-parented) and when its object's layer changes, so that a
// subsystem mirroring scene objects (physics) can keep a list of what changed instead of
// checking every object. `mover` is the transform whose own placement or parent changed:
// the transform itself or one of its ancestors.
class TransformListener {
public:
    virtual void OnTransformChanged(Transform& transform, const Transform& mover) = 0;
    virtual void OnLayerChanged(Transform& transform) = 0;

protected:
    ~TransformListener() = default;
};

// Told of every change to a transform's own local placement or parent (not of an ancestor's
// move, which leaves the placement relative to the parent alone), so that a subsystem keeping
// objects in their parent's space (the voxel grids) needs to look only at what was touched.
class PlacementListener {
public:
    virtual void OnPlacementChanged(Transform& transform) = 0;

protected:
    ~PlacementListener() = default;
};

class Transform final : public Component {
    TESSVALE_COMPONENT(Transform)

public:
    // Local placement, relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& value);
    void SetLocalRotation(const Quaternion& value);
    void SetLocalScale(const Vector3& value);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // World placement.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& value);
    void SetRotation(const Quaternion& value);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const { return rotation() * direction; }
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::Up());

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // With worldPositionStays the world placement is kept; otherwise the local one is.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Finds a descendant by name or by a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(int(parent_ ? parent_->children_.size() : 0)); }

    // Set whenever the world placement changes; consumers (physics, rendering) clear it.
    bool hasChanged = true;

    // Listeners are not owned; one must be removed before it or the transform goes, and
    // must not add or remove listeners while being told of a change.
    void AddListener(TransformListener* listener);
    void RemoveListener(TransformListener* listener);
    // One placement listener at most (null: none); not owned, cleared before it goes.
    PlacementListener* placementListener() const { return placementListener_; }
    void SetPlacementListener(PlacementListener* listener) { placementListener_ = listener; }

private:
    friend class Engine;
    friend class GameObject;
    void MarkDirty() { MarkDirty(*this); }
    void MarkDirty(const Transform& mover);
    void NotifyLayerChanged();
    void NotifyPlacement() {
        if (placementListener_) placementListener_->OnPlacementChanged(*this);
    }
    void UpdateWorld() const;

    Vector3 localPosition_ = Vector3::Zero();
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The first listener inline (most transforms have none or one), any others after it.
    TransformListener* listener_ = nullptr;
    std::vector<TransformListener*> moreListeners_;
    PlacementListener* placementListener_ = nullptr;

    mutable bool worldDirty_ = true;
    mutable Matrix4x4 worldMatrix_;
    mutable Quaternion worldRotation_;
};

}  // namespace engine
