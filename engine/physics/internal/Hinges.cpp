// Hinge joints: built (or rebuilt) when their bodies or settings change, with the pose
// at that moment as angle zero; limits, motor and spring refreshed before every step.

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/internal/Convert.h"
#include "engine/physics/internal/WorldImpl.h"

namespace engine::physics_detail {

namespace {

// Needs a body A with a physics node, and a B that is either null or has one too; SyncHinges
// checks this first. The world holds only a raw pointer to the constraint, so the old one is
// removed there before it is freed.
void Rebuild(WorldImpl& w, HingeState& h, Rigidbody* a, Rigidbody* b) {
    if (h.constraint) w.world->removeConstraint(h.constraint.get());
    h.constraint.reset();
    h.bodyA = a;
    h.bodyB = b;
    h.dirty = false;
    HingeJoint* joint = h.joint;
    btRigidBody* bodyA = a->physicsNode()->object.body();
    const btTransform poseA = bodyA->getWorldTransform();
    const Transform* t = joint->transform();
    const btVector3 anchor = ToBt(t->TransformPoint(joint->anchor()));
    btVector3 axis = ToBt(t->TransformDirection(joint->axis()));
    // Normalizing a zero vector would divide by zero and put NaNs into the frame.
    if (axis.length2() < 1e-12f) {
        Log::Error("HingeJoint on '{}': the axis is zero; using X", joint->name());
        axis = ToBt(t->right());
    }
    axis.normalize();
    // Frame in A: z along the axis, through the anchor; B's frame coincides with it now.
    const btVector3 axisA = poseA.getBasis().transpose() * axis;
    btVector3 x, y;
    btPlaneSpace1(axisA, x, y);
    y = axisA.cross(x);
    btTransform frameA;
    // setValue takes rows, so x, y and the axis end up as columns; HingeWorldAxis relies on the
    // axis being column 2.
    frameA.getBasis().setValue(x.x(), y.x(), axisA.x(), x.y(), y.y(), axisA.y(), x.z(), y.z(), axisA.z());
    frameA.setOrigin(poseA.inverse() * anchor);
    if (b) {
        btRigidBody* bodyB = b->physicsNode()->object.body();
        // Chosen so that poseB * frameB equals poseA * frameA, which makes the hinge read zero in
        // the current pose.
        const btTransform frameB = bodyB->getWorldTransform().inverse() * poseA * frameA;
        h.constraint = std::make_unique<btHingeConstraint>(*bodyA, *bodyB, frameA, frameB, false);
    } else {
        h.constraint = std::make_unique<btHingeConstraint>(*bodyA, frameA, false);
    }
    // Bullet's flag disables collision between the linked bodies, hence the negation.
    w.world->addConstraint(h.constraint.get(), !joint->enableCollision());
}

}  // namespace

void WorldImpl::SyncHinges(double dt) {
    for (HingeState* h : hinges) {
        HingeJoint* joint = h->joint;
        Rigidbody* a = joint->GetComponent<Rigidbody>();
        Rigidbody* b = joint->connectedBody();
        // A joint that cannot act loses its constraint, and a later step that finds it usable
        // again builds a new one with a new angle zero.
        if (!joint->IsActiveAndEnabled() || !a || !a->node_ || (b && !b->node_) || a == b) {
            if (h->constraint) world->removeConstraint(h->constraint.get());
            h->constraint.reset();
            h->bodyA = h->bodyB = nullptr;
            continue;
        }
        if (h->dirty || !h->constraint || a != h->bodyA || b != h->bodyB) Rebuild(*this, *h, a, b);
        btHingeConstraint& c = *h->constraint;

        if (joint->useLimits()) {
            const JointLimits& l = joint->limits();
            // Sorted because Bullet takes a lower limit above the upper as no limit: 30 and -10
            // become -10 to 30 degrees instead of a free hinge.
            const float lo = std::min(l.min, l.max) * Mathf::Deg2Rad, hi = std::max(l.min, l.max) * Mathf::Deg2Rad;
            c.setLimit(lo, hi, 0.9f, 0.3f, 1.0f);
        } else {
            c.setLimit(1.0f, -1.0f);  // free
        }
        const float velocity = joint->velocity();
        bool motorOn = joint->useMotor();
        const JointMotor& motor = joint->motor();
        if (motorOn && motor.freeSpin) {
            // A free-spinning motor only pushes; it lets a faster hinge run.
            const bool sameWay = velocity * motor.targetVelocity > 0.0f;
            // With a target of 90, a hinge already turning at 120 is left alone, while one at -120
            // is still driven.
            if (sameWay && std::abs(velocity) >= std::abs(motor.targetVelocity)) motorOn = false;
        }
        // Bullet wants the largest impulse per step, not a torque: a force of 100 over 0.02 s
        // allows 2.
        c.enableAngularMotor(motorOn, motor.targetVelocity * Mathf::Deg2Rad, std::max(motor.force, 0.0f) * float(dt));

        btRigidBody& bodyA = c.getRigidBodyA();
        btRigidBody& bodyB = c.getRigidBodyB();
        if (joint->useSpring()) {
            const JointSpring& s = joint->spring();
            // Angles are in degrees and converted here: spring 10, target 30, angle 0 and no
            // velocity give 10 * 0.524 = 5.24.
            const float torque =
                s.spring * (s.targetPosition - joint->angle()) * Mathf::Deg2Rad - s.damper * velocity * Mathf::Deg2Rad;
            const btVector3 axis = ToBt(joint->worldAxis()) * torque;
            bodyA.applyTorque(axis);
            if (b) bodyB.applyTorque(-axis);
        }
        // A sleeping body is not integrated, so without this a motor or spring could not set a
        // resting hinge moving.
        if (motorOn || joint->useSpring()) {
            bodyA.activate();
            if (b) bodyB.activate();
        }
    }
}

float HingeAngle(const HingeState& h) {
    if (!h.constraint) return 0.0f;
    // Bullet's getHingeAngle is not a const method.
    auto& c = const_cast<btHingeConstraint&>(*h.constraint);
    return c.getHingeAngle() * h.sign * Mathf::Rad2Deg;
}

// Before the constraint exists the axis comes from the joint's transform; afterwards from A's
// frame, so it turns with body A.
Vector3 HingeWorldAxis(const HingeState& h) {
    if (!h.constraint) return h.joint->transform()->TransformDirection(h.joint->axis()).Normalized();
    const btTransform& t = h.constraint->getRigidBodyA().getWorldTransform();
    return FromBt(t.getBasis() * h.constraint->getAFrame().getBasis().getColumn(2));
}

// Speed of A relative to B about the axis, in degrees per second; a hinge to the world counts B as
// still.
float HingeVelocity(const HingeState& h) {
    if (!h.constraint) return 0.0f;
    const btVector3 axis = ToBt(HingeWorldAxis(h));
    const btVector3 wa = h.constraint->getRigidBodyA().getAngularVelocity();
    const btVector3 wb = h.bodyB ? h.constraint->getRigidBodyB().getAngularVelocity() : btVector3(0, 0, 0);
    return float((wa - wb).dot(axis)) * h.sign * Mathf::Rad2Deg;
}

}  // namespace engine::physics_detail
