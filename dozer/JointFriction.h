#pragma once
// Friction on a hinge: every physics step a torque against the hinge's turning, in
// proportion to its angular speed, on this body and (reversed) on the connected one.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

class JointFriction final : public engine::Behaviour {
    TESSVALE_COMPONENT(JointFriction)

public:
    float Friction = 0.4f;
    engine::Ref<engine::HingeJoint> _hinge;
    engine::Ref<engine::Rigidbody> _thisBody;
    engine::Ref<engine::Rigidbody> _connectedBody;  // none when the hinge holds to the world
    engine::Vector3 _axis;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
};
