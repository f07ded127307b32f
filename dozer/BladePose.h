#pragma once
// Shared steps of the blade rigs: the cylinders follow the blade's local rotation, and the
// strain sound eases towards its target volume.

#include "engine/core/Transform.h"

class VibrateModel;

// Sets the blade's and both cylinders' local rotations to the blade's rotation as
// Euler angles (the cylinders copy the pivot's pose).
void CopyBladeRotation(engine::Transform* blade, engine::Transform* liftCylinder, engine::Transform* rightCylinder);

// One frame of easing: volume * (1 - k) + target * k with k = 10 * dt.
float EaseStrainVolume(float volume, float target, float dt);

// Moves `amount` by `rate` within [min, max] and returns the change actually made, so the
// pose turns exactly as far as the amount moved (also on the frame that meets a limit).
float StepWithinLimits(float& amount, float rate, float min, float max);
