/*
 * Keeps a body's settings and passes requests on to the Bullet body in its BodyNode. The node
 * exists only while the component is in a world: OnEnable() asks the world to add the body,
 * OnDisable() and the destructor to remove it. Most setters store a value and mark the node dirty
 * for the world to pick up later, while velocities, forces and sleep calls act on the Bullet body
 * at once. Those direct calls do nothing without a body or on a kinematic one.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {
// Null when there is no node, so callers test the result before using it.
btRigidBody* BodyOf(BodyNode* node) { return node ? node->object.body() : nullptr; }
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Covers a component destroyed while still in the world, which would otherwise keep a pointer
    // to it.
    if (node_)
        if (auto* world = CurrentWorld()) world->RemoveBody(this);
}

void Rigidbody::PushSettings() {
    // Only sets a flag, so several setters in a row cost no more than one.
    if (node_) node_->settingsDirty = true;
}

void Rigidbody::SetMass(float value) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(value > 0.0f)) {
        Log::Error("Rigidbody on '{}': mass must be positive (got {}); kept {}", name(), value, mass_);
        return;
    }
    mass_ = value;
    PushSettings();
}

void Rigidbody::SetDrag(float value) {
    // Negative drag becomes 0, and so does NaN, because the comparison inside std::max is false
    // for it.
    drag_ = std::max(0.0f, value);
    PushSettings();
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag_ = std::max(0.0f, value);
    PushSettings();
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    PushSettings();
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (!node_) return;
    // Mesh colliders build differently for moving bodies; the filter needs the new kind.
    if (auto* world = CurrentWorld()) {
        // Applied right away instead of through the dirty flags, with the settings pushed before
        // the mass properties are updated.
        world->PushBodySettings(*node_);
        world->UpdateMassProperties(*node_);
    }
}

void Rigidbody::SetConstraints(int flags) {
    // Drops bits that are not freeze flags: 17 becomes 16, since bit 1 is not part of FreezeAll.
    constraints_ = flags & FreezeAll;
    PushSettings();
}

void Rigidbody::SetFreezeRotation(bool value) {
    // Position flags survive: with FreezePositionX (2) set, true gives 114 and false gives 2
    // again.
    SetConstraints(value ? (constraints_ | FreezeRotation) : (constraints_ & ~FreezeRotation));
}

Vector3 Rigidbody::velocity() const {
    const btRigidBody* b = BodyOf(node_);
    return b ? FromBt(b->getLinearVelocity()) : Vector3::Zero();
}

void Rigidbody::SetVelocity(const Vector3& value) {
    btRigidBody* b = BodyOf(node_);
    // Velocity lives only in the Bullet body, so a value set while there is none is lost.
    if (!b || isKinematic_) return;
    b->setLinearVelocity(ToBt(value));
    // Setting a zero velocity does not wake the body, so code that does so repeatedly will not
    // keep it from sleeping.
    if (value.SqrMagnitude() > 0.0f) b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    const btRigidBody* b = BodyOf(node_);
    return b ? FromBt(b->getAngularVelocity()) : Vector3::Zero();
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    btRigidBody* b = BodyOf(node_);
    if (!b || isKinematic_) return;
    b->setAngularVelocity(ToBt(value));
    if (value.SqrMagnitude() > 0.0f) b->activate(true);
}

Vector3 Rigidbody::centerOfMass() const {
    // A centre computed from the colliders may be out of date, so the world is flushed first. A
    // custom centre is already in the field and needs no flush.
    if (node_ && node_->massDirty && !customCenterOfMass_)
        if (auto* world = CurrentWorld()) world->Flush();
    return centerOfMass_;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    if (node_) node_->massDirty = true;
}

void Rigidbody::ResetCenterOfMass() {
    // The field keeps its old value until the world recomputes it, which a later centerOfMass()
    // call brings about.
    customCenterOfMass_ = false;
    if (node_) node_->massDirty = true;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // Flushes for a custom centre too, because the answer comes from the Bullet body, which must
    // have taken over the new centre.
    if (node_ && node_->massDirty)
        if (auto* world = CurrentWorld()) world->Flush();
    const btRigidBody* b = BodyOf(node_);
    return b ? FromBt(b->getCenterOfMassPosition()) : transform()->TransformPoint(centerOfMass_);
}

Vector3 Rigidbody::position() const {
    if (!node_) return transform()->position();
    auto* world = CurrentWorld();
    return world ? FromBt(world->BodyObjectTransform(*node_).getOrigin()) : transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (!node_) return transform()->rotation();
    auto* world = CurrentWorld();
    return world ? FromBt(world->BodyObjectTransform(*node_).getRotation()) : transform()->rotation();
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!node_) {
        transform()->SetPosition(position);
        return;
    }
    // Only records the target for the world to use; a second call before then replaces the first.
    // The separate flag is needed because any position, zero included, is a valid target.
    node_->movePosition = position;
    node_->hasMovePosition = true;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!node_) {
        transform()->SetRotation(rotation);
        return;
    }
    // Normalised so that the stored target is a pure rotation even if the caller's quaternion has
    // drifted.
    node_->moveRotation = rotation.Normalized();
    node_->hasMoveRotation = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* b = BodyOf(node_);
    if (!b || isKinematic_) return;
    b->activate(true);
    // Bullet stores the inverse mass, which is 0 for a body that forces cannot move; m is then 0
    // as well, avoiding a division by zero.
    const float m = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division by it: an acceleration of 3 on a
            // mass of 4 becomes a force of 12. VelocityChange does the same with an impulse.
            b->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(ToBt(force * m));
            break;
    }
}

// Turns the force from the body's axes to world axes, which AddForce() expects.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* b = BodyOf(node_);
    if (!b || isKinematic_) return;
    b->activate(true);
    if (mode == ForceMode::Force) {
        b->applyTorque(ToBt(torque));
        return;
    }
    if (mode == ForceMode::Impulse) {
        b->applyTorqueImpulse(ToBt(torque));
        return;
    }
    // The other modes ignore inertia: they set angular acceleration / velocity change.
    if (mode == ForceMode::VelocityChange) {
        // The angular factor scales each axis, so an axis whose factor is 0 gains no spin.
        b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque) * b->getAngularFactor());
        return;
    }
    // Torque is inertia times angular acceleration, so the world inertia is recovered by inverting
    // the inverse tensor. A near-zero determinant means it cannot be inverted, as when an axis has
    // no inverse inertia, and the call then does nothing.
    const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
    if (std::abs(invI.determinant()) < 1e-20f) return;
    b->applyTorque(invI.inverse() * ToBt(torque));
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    btRigidBody* b = BodyOf(node_);
    if (!b || isKinematic_) return;
    b->activate(true);
    // Bullet takes the point as an offset from the centre of mass in world axes. The force acts on
    // the centre as usual and its lever arm adds a torque; a point at the centre adds none.
    const btVector3 rel = ToBt(position) - b->getCenterOfMassPosition();
    const float m = b->getInvMass() > 0 ? 1.0f / b->getInvMass() : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(ToBt(force), rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(ToBt(force * m), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(ToBt(force), rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(ToBt(force * m), rel);
            break;
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    const btRigidBody* b = BodyOf(node_);
    if (!b) return Vector3::Zero();
    // Linear velocity plus the turning part, angular velocity cross offset: spinning at (0, 1, 0),
    // a point offset by (2, 0, 0) gains (0, 0, -2).
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* b = BodyOf(node_);
    // A kinematic body is reported as awake whatever its Bullet state.
    return b && !isKinematic_ && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    btRigidBody* b = BodyOf(node_);
    if (!b || isKinematic_) return;
    // Velocities are cleared first so that the body does not resume its old motion when woken. The
    // state is forced because Bullet's plain setter ignores the change in some activation states.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(node_); b && !isKinematic_) b->activate(true);
}

void Rigidbody::SetSleepThreshold(float value) {
    sleepThreshold_ = std::max(0.0f, value);
    PushSettings();
}

void Rigidbody::Reflect(FieldVisitor& visitor) {
    visitor("mass", mass_);
    visitor("drag", drag_);
    visitor("angularDrag", angularDrag_);
    visitor("useGravity", useGravity_);
    visitor("isKinematic", isKinematic_);
    visitor("constraints", constraints_);
    visitor("maxAngularVelocity", maxAngularVelocity_);
    visitor("sleepThreshold", sleepThreshold_);
    visitor("customCenterOfMass", customCenterOfMass_);
    visitor("centerOfMass", centerOfMass_);
    // Loading goes past the setters, so both flags are raised here: one for the settings, one for
    // the mass and its centre.
    if (visitor.IsLoading() && node_) {
        node_->settingsDirty = true;
        node_->massDirty = true;
    }
}

void Rigidbody::OnEnable() {
    if (auto* world = CurrentWorld()) world->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (!node_) return;
    if (auto* world = CurrentWorld()) world->RemoveBody(this);
}

}  // namespace engine
