#pragma once
// A wheel on a suspension, acting on the Rigidbody above it every physics step.
//
// The wheel hangs below its object's position along the object's down axis: fully
// compressed its centre sits at the object's position (plus `center`), fully extended
// `suspensionDistance` lower. The ground is found with a cylinder sweep of the wheel's
// radius (so it bridges gaps narrower than the wheel). The suspension pushes with
//   max(0, sprungWeight + spring * (compression - targetPosition * suspensionDistance)
//          + damper * compression speed),
// so on level ground a resting body settles with the suspension at `targetPosition`
// (0 = fully extended, 1 = fully compressed). Tire forces come from the friction curves,
// limited by the load: below a curve's extremum slip the tire grips (up to
// extremumValue * stiffness * load), beyond it the grip falls towards the asymptote.
// Motor torque spins the wheel, brake torque holds it (a large brake torque locks it),
// and wheelDampingRate slows it.

#include "engine/core/Object.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace physics_detail {
struct WheelState;
struct WorldImpl;
}  // namespace physics_detail

struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
    void Reflect(FieldVisitor& visitor);
};

// Force coefficient (times the wheel's load) as a function of slip: rises linearly from
// (0, 0) to the extremum, then linearly to the asymptote, and stays there.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    // The curve's value at |slip| (stiffness not applied).
    float Evaluate(float slip) const;
    void Reflect(FieldVisitor& visitor);
};

struct WheelHit {
    Vector3 point;        // contact point on the ground
    Vector3 normal;       // ground normal
    Vector3 forwardDir;   // rolling direction along the ground
    Vector3 sidewaysDir;  // axle direction along the ground
    float force = 0.0f;   // suspension force (newtons)
    // Longitudinal slip: (wheel surface speed - ground speed) / max(|ground speed|, 1 m/s);
    // positive while the wheel spins faster than the ground (driving), negative when it
    // turns slower (braking; -1 for a locked wheel sliding forward).
    float forwardSlip = 0.0f;
    // Lateral slip angle in radians, positive when the tire slides to its right.
    float sidewaysSlip = 0.0f;
    Ref<Collider> collider;
};

class WheelCollider final : public Collider {
    TESSVALE_COMPONENT(WheelCollider)

public:
    WheelCollider();
    ~WheelCollider() override;

    Vector3 center = Vector3::Zero();
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring{35000.0f, 4500.0f, 0.5f};
    float mass = 20.0f;
    float wheelDampingRate = 0.25f;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0.0f;  // newton-metres, positive drives forward
    float brakeTorque = 0.0f;  // newton-metres, >= 0
    float steerAngle = 0.0f;   // degrees about the object's up axis

    // The wheel's centre (at its suspension travel) and rotation (steer and spin).
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // The ground contact of the last step; false (and `hit` untouched) when airborne.
    bool GetGroundHit(WheelHit& hit) const;
    bool isGrounded() const;
    // Spin in revolutions per minute.
    float rpm() const;
    float sprungMass() const;

    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    bool HasShape() const override { return false; }

private:
    friend struct physics_detail::WorldImpl;
    physics_detail::WheelState* state_ = nullptr;
};

}  // namespace engine
