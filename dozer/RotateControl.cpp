/*
 * Each frame turns the two axes and the bound keys into a lift step and a twist step in degrees,
 * limits both, and rotates this object's transform by what the limits let through. The current
 * amounts are tracked beside the transform instead of being read back from it. Pose and amounts
 * must therefore change together, in Update as well as in Reset.
 */
#include "dozer/RotateControl.h"

#include <cmath>

#include "dozer/BladePose.h"
#include "dozer/ControlBindings.h"
#include "dozer/VibrateModel.h"
#include "engine/input/Input.h"

using namespace engine;

void RotateControl::Reflect(FieldVisitor& v) {
    v("controlSpeed", controlSpeed);
    v("liftCylinder", liftCylinder);
    v("rightCylinder", rightCylinder);
    v("rotationMin", rotationMin);
    v("rotationMax", rotationMax);
    v("twistMax", twistMax);
    v("deadzone", deadzone);
    v("angleUIObject", angleUIObject);
    v("vibrator", vibrator);
}

void RotateControl::Start() { startRot = transform()->localRotation(); }

void RotateControl::Update() {
    const float dt = Time::deltaTime();
    float c = CrossPlatformInput::GetAxis("PlowControl");
    float w = CrossPlatformInput::GetAxis("PlowTwist");
    // Tested before the dead zone is applied: an axis value of 0.05 shows the indicator without
    // lifting the blade.
    if (GameObject* indicator = angleUIObject.Get()) indicator->SetActive(c != 0.0f);

    if (std::abs(c) < deadzone) c = 0.0f;
    rotateRate = c * controlSpeed * dt;
    if (std::abs(w) < deadzone) w = 0.0f;
    // The sign is flipped, so a negative axis value raises the twist amount: -1 at 60 degrees per
    // second and a 1/60 s frame gives +1 degree.
    twistRate = -(w * controlSpeed * dt);

    // The bound keys: blade up and down (keypad 8 and 2 by default), twist left and right
    // (Z or keypad 4, C or keypad 6).
    const ControlBindings& keys = ControlBindings::Current();
    // A held key replaces the stick's rate instead of adding to it, and up wins when both keys are
    // held.
    if (keys.Held(ControlAction::BladeUp))
        rotateRate = controlSpeed * dt;
    else if (keys.Held(ControlAction::BladeDown))
        rotateRate = -controlSpeed * dt;
    if (keys.Held(ControlAction::TwistLeft))
        twistRate = controlSpeed * dt;
    else if (keys.Held(ControlAction::TwistRight))
        twistRate = -controlSpeed * dt;

    const float twisted = StepWithinLimits(currentTwistAmount, twistRate, 0.0f, twistMax);
    const float lifted = StepWithinLimits(currentRotateAmount, rotateRate, rotationMin, rotationMax);
    // Both turns are about the object's own axes, so the twist uses the Y axis as the lift has
    // just left it.
    if (lifted != 0.0f) transform()->Rotate(Vector3(lifted, 0.0f, 0.0f), Space::Self);
    if (twisted != 0.0f) transform()->Rotate(Vector3(0.0f, twisted, 0.0f), Space::Self);
    CopyBladeRotation(transform(), liftCylinder.Get(), rightCylinder.Get());

    if (auto* shaker = vibrator.Get()) {
        if (c != 0.0f || w != 0.0f)
            shaker->Vibrate();
        else
            shaker->Stop();
    }
}

// Needs Start to have run, since startRot is the pose that the two start amounts describe.
void RotateControl::Reset() {
    transform()->SetLocalRotation(startRot);
    currentTwistAmount = kStartTwistAmount;
    currentRotateAmount = kStartRotateAmount;
}
