/*
 * Stores a hinge's settings and ties its lifetime to the physics world, whose `state_` supplies
 * the live angle, velocity and axis. Changing the connected body, axis, anchor or collision flag
 * marks that state dirty, while the limit, motor and spring setters only store their values.
 * Without a state the setters still store, and the readings fall back to zero or to the axis
 * turned by the transform.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/core/Reflect.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using physics_detail::CurrentWorld;

void JointLimits::Reflect(FieldVisitor& v) {
    v("min", min);
    v("max", max);
    v("bounciness", bounciness);
}

void JointMotor::Reflect(FieldVisitor& v) {
    v("targetVelocity", targetVelocity);
    v("force", force);
    v("freeSpin", freeSpin);
}

HingeJoint::HingeJoint() = default;

HingeJoint::~HingeJoint() {
    if (state_)
        if (auto* world = CurrentWorld()) world->RemoveHinge(this);
}

void HingeJoint::Changed() {
    // Only raises a flag, so several setters called in a row cost no more than one.
    if (state_) state_->dirty = true;
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Changed();
}
void HingeJoint::SetAxis(const Vector3& value) {
    axis_ = value;
    Changed();
}
void HingeJoint::SetAnchor(const Vector3& value) {
    anchor_ = value;
    Changed();
}
void HingeJoint::SetUseLimits(bool value) { useLimits_ = value; }
void HingeJoint::SetLimits(const JointLimits& value) { limits_ = value; }
void HingeJoint::SetUseMotor(bool value) { useMotor_ = value; }
void HingeJoint::SetMotor(const JointMotor& value) { motor_ = value; }
void HingeJoint::SetUseSpring(bool value) { useSpring_ = value; }
void HingeJoint::SetSpring(const JointSpring& value) { spring_ = value; }
void HingeJoint::SetEnableCollision(bool value) {
    enableCollision_ = value;
    Changed();
}

float HingeJoint::angle() const { return state_ ? physics_detail::HingeAngle(*state_) : 0.0f; }
float HingeJoint::velocity() const { return state_ ? physics_detail::HingeVelocity(*state_) : 0.0f; }
Vector3 HingeJoint::worldAxis() const {
    // The axis may be stored at any length, so it is normalized: (0, 2, 0) on an unrotated object
    // reads as (0, 1, 0).
    return state_ ? physics_detail::HingeWorldAxis(*state_) : transform()->TransformDirection(axis_).Normalized();
}

void HingeJoint::Reflect(FieldVisitor& v) {
    v("connectedBody", connectedBody_);
    v("axis", axis_);
    v("anchor", anchor_);
    v("useLimits", useLimits_);
    v("limits", limits_);
    v("useMotor", useMotor_);
    v("motor", motor_);
    v("useSpring", useSpring_);
    v("spring", spring_);
    v("enableCollision", enableCollision_);
    // Loading can replace the body, axis or anchor without their setters, so the flag is raised
    // once after every field is read.
    if (v.IsLoading()) Changed();
}

void HingeJoint::OnEnable() {
    if (auto* world = CurrentWorld()) world->AddHinge(this);
}

void HingeJoint::OnDisable() {
    if (!state_) return;
    if (auto* world = CurrentWorld()) world->RemoveHinge(this);
}

}  // namespace engine
