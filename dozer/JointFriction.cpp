#include "dozer/JointFriction.h"

#include "engine/core/Log.h"

using namespace engine;

void JointFriction::Reflect(FieldVisitor& v) { v("Friction", Friction); }

void JointFriction::Start() {
    _hinge = GetComponent<HingeJoint>();
    _thisBody = GetComponent<Rigidbody>();
    if (!_hinge || !_thisBody) {
        Log::Error("JointFriction on '{}': needs a HingeJoint and a Rigidbody on the object; no friction",
                   gameObject()->name());
        return;
    }
    _connectedBody = _hinge->connectedBody();
    _axis = _hinge->axis();
}

void JointFriction::FixedUpdate() {
    HingeJoint* hinge = _hinge.Get();
    Rigidbody* body = _thisBody.Get();
    if (!hinge || !body) return;
    // The hinge's turning speed in degrees per second, taken from the two bodies in the sense
    // torques use: HingeJoint::velocity() counts the other way round (its angle convention),
    // and a torque against it would speed the hinge up instead of braking it.
    const Vector3 axis = transform()->TransformVector(_axis);
    const Rigidbody* other = _connectedBody.Get();
    const Vector3 relative = body->angularVelocity() - (other ? other->angularVelocity() : Vector3::Zero());
    const float degreesPerSecond = Vector3::Dot(relative, axis.Normalized()) * Mathf::Rad2Deg;
    const Vector3 torque = axis * (degreesPerSecond * Friction);
    body->AddTorque(-torque, ForceMode::Force);
    if (Rigidbody* connected = _connectedBody.Get()) connected->AddTorque(torque, ForceMode::Force);
}
