#pragma once
// An analog lift-and-twist control for a blade rig: "PlowControl" lifts and "PlowTwist"
// twists at `controlSpeed` degrees per second while held (keypad 8/2 and 4/6 override),
// within the lift limits and [0, twistMax]; the angle indicator shows while the stick lifts.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class VibrateModel;

class RotateControl final : public engine::Behaviour {
    TESSVALE_COMPONENT(RotateControl)

public:
    static constexpr float kStartTwistAmount = 5.0f;
    static constexpr float kStartRotateAmount = 9.0f;

    float controlSpeed = 30.0f;  // degrees per second
    engine::Ref<engine::Transform> liftCylinder;
    engine::Ref<engine::Transform> rightCylinder;
    float rotateRate = 0.0f;
    float twistRate = 0.0f;
    float rotationMin = 0.0f;
    float rotationMax = 18.0f;
    float twistMax = 10.0f;
    float currentTwistAmount = kStartTwistAmount;
    float currentRotateAmount = kStartRotateAmount;
    float deadzone = 0.1f;
    engine::Ref<engine::GameObject> angleUIObject;
    engine::Ref<VibrateModel> vibrator;
    engine::Quaternion startRot;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void Reset();
};
