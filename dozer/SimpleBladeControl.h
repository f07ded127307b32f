#pragma once
// The blade's lift. A push of the blade stick ("PlowControl") sets a target, down for a
// positive value and up for a negative one, and the blade then swings all the way to that
// limit at `transitionSpeed` degrees per second, stick held or not (Down, E or keypad 2 lower
// it from the keyboard; Up, Q or keypad 8 raise it). The two cylinders follow;
// a movement sound starts when the target changes, a strain sound rises while the stick
// pushes against a limit, and the model shakes while the stick is held.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class VibrateModel;

class SimpleBladeControl final : public engine::Behaviour {
    TESSVALE_COMPONENT(SimpleBladeControl)

public:
    static constexpr float kStartRotateAmount = 9.0f;  // the amount of the start pose
    static constexpr float kStrainVolume = 0.8f;

    float transitionSpeed = 30.0f;  // degrees per second
    engine::Ref<engine::Transform> liftCylinder;
    engine::Ref<engine::Transform> rightCylinder;
    float rotationMin = 0.0f;
    float rotationMax = 18.0f;
    float deadzone = 0.1f;
    engine::Ref<VibrateModel> vibrator;
    bool bladeDown = false;
    bool currentBladeTargetIsUp = true;
    float currentRotateAmount = kStartRotateAmount;
    float rotateRate = 0.0f;
    engine::Quaternion startRot;
    bool lastBladeTarget = false;
    engine::AssetRef<engine::AudioClip> bladeMoveClip;
    engine::AssetRef<engine::AudioClip> bladeStuckClip;
    engine::Ref<engine::AudioSource> m_source_bladeMove;
    engine::Ref<engine::AudioSource> m_source_bladeStuck;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    // Back to the start pose with the target up (a level's start).
    void Reset();
    // Where the blade is between its lower (0) and upper (1) limit.
    float Height() const {
        return rotationMax > rotationMin ? (currentRotateAmount - rotationMin) / (rotationMax - rotationMin) : 1.0f;
    }
};
