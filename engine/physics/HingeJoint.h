#pragma once
// A hinge between this object's Rigidbody and `connectedBody` (or the world when none),
// about `axis` through `anchor` (both in this object's local space). Angles are in
// degrees: the rotation of this body relative to the connected one about the axis,
// positive as Quaternion::AngleAxis turns; zero is the pose when the joint was made.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
struct HingeState;
struct WorldImpl;
}  // namespace physics_detail

struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    void Reflect(FieldVisitor& visitor);
};

struct JointMotor {
    float targetVelocity = 0.0f;  // degrees per second
    float force = 0.0f;           // maximum torque, newton-metres
    bool freeSpin = false;        // only drives, never brakes
    void Reflect(FieldVisitor& visitor);
};

class HingeJoint final : public Component {
    TESSVALE_COMPONENT(HingeJoint)

public:
    HingeJoint();
    ~HingeJoint() override;

    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& axis() const { return axis_; }
    void SetAxis(const Vector3& value);
    const Vector3& anchor() const { return anchor_; }
    void SetAnchor(const Vector3& value);

    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool value);
    const JointLimits& limits() const { return limits_; }
    void SetLimits(const JointLimits& value);
    bool useMotor() const { return useMotor_; }
    void SetUseMotor(bool value);
    const JointMotor& motor() const { return motor_; }
    void SetMotor(const JointMotor& value);
    // Spring towards spring.targetPosition (degrees); torque = spring * error (radians)
    // - damper * angular speed (radians per second).
    bool useSpring() const { return useSpring_; }
    void SetUseSpring(bool value);
    const JointSpring& spring() const { return spring_; }
    void SetSpring(const JointSpring& value);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool value);

    float angle() const;     // degrees
    float velocity() const;  // degrees per second
    // The joint's axis in world space.
    Vector3 worldAxis() const;

    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct physics_detail::WorldImpl;
    void Changed();

    Ref<Rigidbody> connectedBody_;
    Vector3 axis_ = Vector3::Right();
    Vector3 anchor_ = Vector3::Zero();
    bool useLimits_ = false;
    JointLimits limits_;
    bool useMotor_ = false;
    JointMotor motor_;
    bool useSpring_ = false;
    JointSpring spring_;
    bool enableCollision_ = false;
    physics_detail::HingeState* state_ = nullptr;
};

}  // namespace engine
