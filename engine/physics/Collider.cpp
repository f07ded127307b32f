/*
 * Keeps a collider's record in the physics world in step with the component: enabling adds it,
 * disabling or destroying removes it, and a changed trigger flag rebuilds it. While `node_` is
 * null, changes only update the fields, and the calls into the world are skipped when none is
 * running.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Reflect.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using physics_detail::CurrentWorld;

Collider::~Collider() {
    if (node_)
        if (auto* world = CurrentWorld()) world->RemoveCollider(this, true);
}

void Collider::SetIsTrigger(bool value) {
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (!node_) return;
    if (auto* world = CurrentWorld()) world->RebuildCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (node_ && node_->owner) {
        const auto* owner = node_->owner;
        if (owner->kind == physics_detail::ObjectKind::Body || owner->kind == physics_detail::ObjectKind::Trigger)
            return owner->rigidbody;
        // An owner of another kind settles the answer as null; the lookup below is only for
        // colliders that have no owner yet.
        return nullptr;
    }
    return physics_detail::FindBody(this);
}

Bounds Collider::bounds() const {
    auto* world = CurrentWorld();
    if (!world) return Bounds(transform()->position(), Vector3::Zero());
    return world->ColliderBounds(this);
}

void Collider::Reflect(FieldVisitor& visitor) {
    const bool wasTrigger = isTrigger_;
    visitor("isTrigger", isTrigger_);
    // Loading writes the field directly, bypassing SetIsTrigger, so the rebuild is requested here.
    if (visitor.IsLoading() && wasTrigger != isTrigger_) ShapeChanged();
}

void Collider::OnEnable() {
    if (auto* world = CurrentWorld()) world->AddCollider(this);
}

void Collider::OnDisable() {
    if (!node_) return;
    if (auto* world = CurrentWorld()) world->RemoveCollider(this, true);
}

}  // namespace engine
