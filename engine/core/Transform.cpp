/*
 * Keeps a local placement per transform and derives world values from it on demand. Setters store
 * local values, mark the subtree dirty and then tell the placement listener; world setters first
 * convert into the parent's space and go through the local ones. World getters refresh the cached
 * matrix and rotation, pulling on the parent's cache as far up as it is stale. Re-parenting and
 * sibling order edit the child lists that marking and searching walk.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

// Two flags are tested because they are cleared separately: worldDirty_ by reading a world value,
// hasChanged by consumers. A transform that is dirty but has had hasChanged cleared must still go
// on, or its listeners would miss the next move. Listeners hear only the change from false to
// true, so several moves before a consumer clears the flag give one call.
void Transform::MarkDirty(const Transform& mover) {
    if (worldDirty_ && hasChanged) return;  // the subtree is already marked
    worldDirty_ = true;
    if (!hasChanged) {
        hasChanged = true;
        if (listener_) listener_->OnTransformChanged(*this, mover);
        for (TransformListener* listener : moreListeners_) listener->OnTransformChanged(*this, mover);
    }
    for (Transform* child : children_) child->MarkDirty(mover);
}

void Transform::AddListener(TransformListener* listener) {
    if (!listener_)
        listener_ = listener;
    else
        moreListeners_.push_back(listener);
}

void Transform::RemoveListener(TransformListener* listener) {
    if (listener_ == listener) {
        // The oldest extra listener moves into the inline slot, which keeps the calling order and
        // leaves that slot empty only when no listeners remain.
        listener_ = nullptr;
        if (!moreListeners_.empty()) {
            listener_ = moreListeners_.front();
            moreListeners_.erase(moreListeners_.begin());
        }
    } else if (auto it = std::find(moreListeners_.begin(), moreListeners_.end(), listener);
               it != moreListeners_.end()) {
        moreListeners_.erase(it);
    }
}

void Transform::NotifyLayerChanged() {
    if (listener_) listener_->OnLayerChanged(*this);
    for (TransformListener* listener : moreListeners_) listener->OnLayerChanged(*this);
}

void Transform::UpdateWorld() const {
    if (!worldDirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        // Parent on the left, so a point goes through the local placement first. The call
        // refreshes the parent before this transform is marked clean, so a clean transform never
        // sits under a stale parent.
        worldMatrix_ = parent_->localToWorldMatrix() * local;
        // Rotation is combined on its own rather than extracted from the matrix, so scale does not
        // affect it.
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        worldMatrix_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& value) {
    localPosition_ = value;
    MarkDirty();
    NotifyPlacement();
}

void Transform::SetLocalRotation(const Quaternion& value) {
    // Rotate multiplies onto the stored value, so normalizing here stops rounding errors from
    // building up over many turns.
    localRotation_ = value.Normalized();
    MarkDirty();
    NotifyPlacement();
}

void Transform::SetLocalScale(const Vector3& value) {
    localScale_ = value;
    MarkDirty();
    NotifyPlacement();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return worldMatrix_;
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

Quaternion Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    // Multiplies scales component by component up the chain without caching. Rotations between the
    // levels are ignored, so under a rotated, unevenly scaled parent the result is only
    // approximate.
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(const Vector3& value) {
    // With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as local x = 2.
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(value) : value);
}

void Transform::SetRotation(const Quaternion& value) {
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * value : value);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::TransformPoint(const Vector3& point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }

Vector3 Transform::TransformVector(const Vector3& vector) const { return localToWorldMatrix().MultiplyVector(vector); }

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return localToWorldMatrix().Inverse().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return rotation().Inverse() * direction;
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return localToWorldMatrix().Inverse().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    // A Self translation is turned by this transform's rotation but not scaled, so its length is
    // in world units.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    // The side of the product picks the axes: delta on the right turns about the transform's own
    // axes, delta on the left about the world's.
    const Quaternion delta = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * delta);
    else
        SetRotation(delta * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion delta = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the pivot and adds it back: half a turn about the up axis takes an
    // offset of (2, 0, 0) to (-2, 0, 0). The rotation below then turns the object by the same
    // amount, so it keeps its side to the pivot.
    SetPosition(point + delta * (position() - point));
    SetRotation(delta * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    // The limit is on the squared length, so targets closer than about 1e-6 units leave the
    // rotation alone; they give no usable direction.
    if (direction.SqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(direction, worldUp));
}

// Moves this transform between child lists; a null parent makes it a root. Asking for the current
// parent, or for itself or a descendant, changes nothing and notifies nobody.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    // The world placement is kept only when asked for (a grid's thousands of new voxels are not).
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    if (worldPositionStays) {
        // These must be read before parent_ changes, because they are computed through the old
        // parent.
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        worldDirty_ = true;
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = parent_ ? (parent_->rotation().Inverse() * worldRot).Normalized() : worldRot;
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::One();
        // World scale 6 under a parent scale of 3 gives local 2. A zero parent scale cannot be
        // divided out, so the world value is stored unchanged.
        auto divide = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)};
    }
    // With both flags still set MarkDirty would return at once, so listeners would not hear of the
    // new parent.
    worldDirty_ = false;  // force the whole subtree to be marked again
    hasChanged = false;
    MarkDirty();
    NotifyPlacement();
    gameObject()->RefreshActive();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < int(children_.size()) ? children_[size_t(index)] : nullptr;
}

// Each name is matched against direct children only, one level per path part. When a matching
// child lacks the rest of the path the search goes on, so "a/b" is found even if only the second
// of two children named "a" has a "b".
Transform* Transform::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject()->name() != first) continue;
        if (slash == std::string_view::npos) return child;
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // The index counts positions in the list without this transform: moving A to 1 in A, B, C
    // gives B, A, C. Clamping after the removal also lets SetAsLastSibling pass the old size,
    // which is one too large by now.
    index = std::clamp(index, 0, int(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

}  // namespace engine
