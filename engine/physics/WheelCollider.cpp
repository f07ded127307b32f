/*
 * Component side of a wheel: it exposes the tuning values to a visitor, registers with the current
 * physics world while enabled, and answers queries about the last simulated state. That state sits
 * behind state_, which may be null, so each query falls back to an airborne, unspinning wheel.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using physics_detail::CurrentWorld;

void JointSpring::Reflect(FieldVisitor& v) {
    v("spring", spring);
    v("damper", damper);
    v("targetPosition", targetPosition);
}

void WheelFrictionCurve::Reflect(FieldVisitor& v) {
    v("extremumSlip", extremumSlip);
    v("extremumValue", extremumValue);
    v("asymptoteSlip", asymptoteSlip);
    v("asymptoteValue", asymptoteValue);
    v("stiffness", stiffness);
}

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
    // A wheel still registered at destruction must leave the world, which may itself already be
    // gone.
    if (state_)
        if (auto* world = CurrentWorld()) world->RemoveWheel(this);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform* t = transform();
    const float travel = suspensionDistance > 0.0f ? suspensionDistance : 0.0f;
    const bool grounded = state_ && state_->grounded;
    // With a travel of 0.3 and a compression of 0.1 the wheel hangs 0.2 below its centre point;
    // airborne it hangs the full 0.3.
    const float extension = grounded ? travel - state_->compression : travel;
    position = t->TransformPoint(center) - t->up() * extension;
    const float spin = state_ ? state_->spinAngle : 0.0f;
    // Applied right to left: spin about the axle first, then steer, then the object's rotation, so
    // the axle turns with the steering.
    rotation = t->rotation() * Quaternion::AngleAxis(steerAngle, Vector3::Up()) *
               Quaternion::AngleAxis(spin, Vector3::Right());
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!state_ || !state_->grounded) return false;
    hit = state_->hit;
    return true;
}

bool WheelCollider::isGrounded() const { return state_ && state_->grounded; }

// Radians per second to turns per minute: a spin of TAU gives 60.
float WheelCollider::rpm() const { return state_ ? state_->spin * 60.0f / Mathf::TAU : 0.0f; }

float WheelCollider::sprungMass() const { return state_ ? state_->sprungMass : 0.0f; }

void WheelCollider::Reflect(FieldVisitor& v) {
    v("center", center);
    v("radius", radius);
    v("suspensionDistance", suspensionDistance);
    v("suspensionSpring", suspensionSpring);
    v("mass", mass);
    v("wheelDampingRate", wheelDampingRate);
    v("forwardFriction", forwardFriction);
    v("sidewaysFriction", sidewaysFriction);
    v("steerAngle", steerAngle);
}

void WheelCollider::OnEnable() {
    if (auto* world = CurrentWorld()) world->AddWheel(this);
}

void WheelCollider::OnDisable() {
    if (!state_) return;
    if (auto* world = CurrentWorld()) world->RemoveWheel(this);
}

}  // namespace engine
