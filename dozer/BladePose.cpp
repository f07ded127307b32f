/*
 * Small steps shared by blade rigs: one pose for blade and cylinders, eased volume and limited
 * movement.
 */
#include "dozer/BladePose.h"

#include <algorithm>

using namespace engine;

void CopyBladeRotation(Transform* blade, Transform* liftCylinder, Transform* rightCylinder) {
    const Quaternion rotation = Quaternion::Euler(blade->localEulerAngles());
    blade->SetLocalRotation(rotation);
    if (liftCylinder) liftCylinder->SetLocalRotation(rotation);
    if (rightCylinder) rightCylinder->SetLocalRotation(rotation);
}

float EaseStrainVolume(float volume, float target, float dt) {
    // At dt = 0.02, k is 0.2, so a volume of 0.5 with target 1 becomes 0.6.
    const float k = 10.0f * dt;
    return volume * (1.0f - k) + target * k;
}

float StepWithinLimits(float& amount, float rate, float min, float max) {
    const float before = amount;
    amount = std::max(min, std::min(amount + rate, max));  // min wins should a scene swap the limits
    // From 9 with rate 3 and max 10, this returns 1.
    return amount - before;
}
