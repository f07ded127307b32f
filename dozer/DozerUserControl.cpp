/*
 * Reads the drive and turn input each physics step, mixes them into a left and a right track value
 * and passes both to DozerController::Move. The same values scroll the treads. Start and a false
 * canDrive both go through HoldStill, whose zero inputs make the drive model brake both tracks.
 */
#include "dozer/DozerUserControl.h"

#include <cmath>

#include "dozer/ControlBindings.h"
#include "dozer/DozerController.h"
#include "dozer/ScrollingUVs.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace engine;

void DozerUserControl::Reflect(FieldVisitor& v) {
    v("turnSpeed", turnSpeed);
    v("driveSpeed", driveSpeed);
    v("deadzone", deadzone);
    v("leftTread", leftTread);
    v("rightTread", rightTread);
    v("canDrive", canDrive);
}

void DozerUserControl::Awake() {
    m_Dozer = GetComponent<DozerController>();
    if (!m_Dozer) {
        Log::Error("DozerUserControl on '{}': no DozerController on the object; nothing to drive",
                   gameObject()->name());
        return;
    }
    m_Dozer->maxAccelInput = driveSpeed;
}

void DozerUserControl::Start() { HoldStill(); }

void DozerUserControl::FixedUpdate() {
    if (!m_Dozer) return;
    if (!canDrive) {
        HoldStill();
        return;
    }
    float turn = CrossPlatformInput::GetAxis("Turn");
    float drive = CrossPlatformInput::GetAxis("Drive");
    const ControlBindings& keys = ControlBindings::Current();
    // Held keys replace the axis values, and the later test wins: forward and back together
    // reverse, left and right together turn right.
    if (keys.Held(ControlAction::DriveForward)) drive = 1.0f;
    if (keys.Held(ControlAction::DriveBack)) drive = -1.0f;
    if (keys.Held(ControlAction::TurnLeft)) turn = -1.0f;
    if (keys.Held(ControlAction::TurnRight)) turn = 1.0f;

    const bool driving = std::abs(drive) >= deadzone;
    float left = 0.0f;
    float right = 0.0f;
    if (std::abs(turn) >= deadzone) {
        // Steering is mirrored while reversing, as on a car.
        const float t = driving && drive < 0.0f ? -turn : turn;
        left = turnSpeed * t;
        right = -left;
    }
    if (driving) {
        // With the defaults, full forward and full right give left 1.5 and right 0.5, which Move
        // clamps to 1 and 0.5. Input below the dead zone adds nothing, so both stay exactly zero
        // and the tracks are braked.
        left += drive * driveSpeed;
        right += drive * driveSpeed;
    }
    SetTreadRates(left * kTreadRateScale, right * kTreadRateScale);
    m_Dozer->Move(right, left, 0.0f, Input::GetKey(KeyCode::Space) ? 1.0f : 0.0f);
}

void DozerUserControl::HoldStill() {
    if (m_Dozer) m_Dozer->Move(0.0f, 0.0f, 0.0f, 1.0f);
    SetTreadRates(0.0f, 0.0f);
}

void DozerUserControl::SetTreadRates(float left, float right) {
    if (auto* tread = leftTread.Get()) tread->uvAnimationRate.y = left;
    if (auto* tread = rightTread.Get()) tread->uvAnimationRate.y = right;
}
