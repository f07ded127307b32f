#pragma once
// A rigid body: moves its object (and the colliders below it, which form one compound
// body) under forces, gravity and contacts. Kinematic bodies follow their transform (or
// MovePosition / MoveRotation) and push dynamic bodies without being pushed.

#include "engine/core/Component.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

namespace physics_detail {
struct BodyNode;
struct WorldImpl;
}  // namespace physics_detail

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// Freezes motion along world axes (bit flags, combinable).
enum RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

class Rigidbody final : public Component {
    TESSVALE_COMPONENT(Rigidbody)

public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float value);
    // Linear and angular drag: the velocity loses drag * dt of itself each step.
    float drag() const { return drag_; }
    void SetDrag(float value);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    int constraints() const { return constraints_; }
    void SetConstraints(int flags);
    bool freezeRotation() const { return (constraints_ & FreezeRotation) == FreezeRotation; }
    void SetFreezeRotation(bool value);

    // World-space velocities (angular in radians per second).
    Vector3 velocity() const;
    void SetVelocity(const Vector3& value);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& value);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float value) { maxAngularVelocity_ = value; }

    // Centre of mass in the object's local space. Computed from the colliders until set.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // The body's pose as the physics world holds it.
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves the body to the pose in the next step (kinematic bodies sweep there and push
    // what they meet; dynamic ones are placed there).
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Velocity of the body at a world point.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    // Sleeping: a body at rest stops being simulated until something touches it or it is
    // woken. The threshold is the speed (m/s, and rad/s for turning) below which it may sleep.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float value);

    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    // The physics world's record of this body (opaque; null while not in a world).
    physics_detail::BodyNode* physicsNode() const { return node_; }

private:
    friend struct physics_detail::WorldImpl;
    void PushSettings();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = None;
    float maxAngularVelocity_ = 50.0f;
    float sleepThreshold_ = 0.05f;
    bool customCenterOfMass_ = false;
    Vector3 centerOfMass_ = Vector3::Zero();
    physics_detail::BodyNode* node_ = nullptr;
};

}  // namespace engine
