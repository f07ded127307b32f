/*
 * Update reduces stick and keys to one number whose sign sets a remembered target, and the swing
 * follows that target, not the input. The input itself then only decides the shaking and the
 * sounds. Start must come first, as it records the start pose and creates both audio channels.
 * currentRotateAmount is the tracked angle that the limits, the strain sound and Height rely on,
 * so it has to match the transform's pose.
 */
#include "dozer/SimpleBladeControl.h"

#include <cmath>

#include "dozer/AudioChannel.h"
#include "dozer/BladePose.h"
#include "dozer/ControlBindings.h"
#include "dozer/VibrateModel.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {
constexpr float kBladeSoundDistance = 500.0f;
}

void SimpleBladeControl::Reflect(FieldVisitor& v) {
    v("transitionSpeed", transitionSpeed);
    v("liftCylinder", liftCylinder);
    v("rightCylinder", rightCylinder);
    v("rotationMin", rotationMin);
    v("rotationMax", rotationMax);
    v("deadzone", deadzone);
    v("vibrator", vibrator);
    v("bladeMoveClip", bladeMoveClip);
    v("bladeStuckClip", bladeStuckClip);
}

void SimpleBladeControl::Start() {
    startRot = transform()->localRotation();
    m_source_bladeMove = AddSilentLoopChannel(gameObject(), bladeMoveClip.shared(), kBladeSoundDistance);
    m_source_bladeStuck = AddSilentLoopChannel(gameObject(), bladeStuckClip.shared(), kBladeSoundDistance);
    // The movement sound is a one-shot started on a target change; the strain loop keeps
    // running silently and is faded in at the limits.
    m_source_bladeMove->volume = 1.0f;
    m_source_bladeMove->loop = false;
    m_source_bladeMove->Stop();
}

void SimpleBladeControl::Update() {
    const float dt = Time::deltaTime();
    float s = CrossPlatformInput::GetAxis("PlowControl");
    if (std::abs(s) < deadzone) s = 0.0f;
    // From the bound keys (E, Down or keypad 2 lower the blade, Q, Up or keypad 8 raise it by
    // default; up wins).
    const ControlBindings& keys = ControlBindings::Current();
    if (keys.Held(ControlAction::BladeDown)) s = 1.0f;
    if (keys.Held(ControlAction::BladeUp)) s = -1.0f;

    // Zero passes neither test, so a released stick leaves the last target standing.
    if (s < 0.0f) currentBladeTargetIsUp = true;
    if (s > 0.0f) currentBladeTargetIsUp = false;
    bladeDown = !currentBladeTargetIsUp;

    // The amount grows upwards, opposite to the stick's sign. At 30 degrees per second and 60
    // frames per second a step is 0.5 degrees, so the full 0 to 18 swing takes 36 frames.
    rotateRate = (currentBladeTargetIsUp ? 1.0f : -1.0f) * transitionSpeed * dt;
    const float turned = StepWithinLimits(currentRotateAmount, rotateRate, rotationMin, rotationMax);
    if (turned != 0.0f) transform()->Rotate(Vector3(turned, 0.0f, 0.0f), Space::Self);
    CopyBladeRotation(transform(), liftCylinder.Get(), rightCylinder.Get());

    AudioSource* stuck = m_source_bladeStuck.Get();
    if (s != 0.0f) {
        if (auto* shaker = vibrator.Get()) shaker->Vibrate();
        AudioSource* move = m_source_bladeMove.Get();
        // lastBladeTarget still holds the previous frame's target here, so keeping the stick held
        // does not start the sound again.
        if (move && !move->isPlaying() && currentBladeTargetIsUp != lastBladeTarget) move->Play();
        const bool atLimit = currentRotateAmount <= rotationMin || currentRotateAmount >= rotationMax;
        // Away from the limits a held stick leaves the volume as it is. From silence at 60 frames
        // per second the first step reaches 0.8 / 6, about 0.13.
        if (stuck && atLimit) stuck->volume = EaseStrainVolume(stuck->volume, kStrainVolume, dt);
    } else {
        if (stuck) stuck->volume = EaseStrainVolume(stuck->volume, 0.0f, dt);
        if (auto* shaker = vibrator.Get()) shaker->Stop();
    }
    lastBladeTarget = currentBladeTargetIsUp;
}

// The restored pose stands for 9 degrees, so the amount is reset with it; with the target up, the
// next updates lift the blade on to rotationMax.
void SimpleBladeControl::Reset() {
    currentBladeTargetIsUp = true;
    bladeDown = false;
    transform()->SetLocalRotation(startRot);
    currentRotateAmount = kStartRotateAmount;
}
