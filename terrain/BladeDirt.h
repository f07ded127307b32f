#pragma once
// What the two dirt blades (CubePlow, CollisionPainter) share: finding the pile a trigger
// contact belongs to, the frame piles are dropped in, and the load shown on the blade.

#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

class DozerController;
class PushableDirt;

namespace blade_dirt {

inline constexpr float kCuttingTopSpeed = 2.0f;
inline constexpr float kMaxShownLoad = 0.95f;  // the load animation never shows its last frames

// The pile whose contact collider `other` is: the PushableDirt on the collider's parent.
PushableDirt* PileOf(const engine::Collider* other);

// Sum of the two track inputs: above 0 moving forward, below 0 reversing.
float DriveInput(const DozerController* dozer);

// The blade body's axes as used for drops. The blade body is the blade's parent; when its
// forward axis points back along the dozer (the template's blade pivot is turned half round),
// the frame is turned half round about its up axis so drops land ahead of the blade.
struct DropFrame {
    engine::Vector3 forward = engine::Vector3::Forward();
    engine::Vector3 up = engine::Vector3::Up();
    engine::Quaternion rotation = engine::Quaternion::Identity();
};
DropFrame BladeFrame(const engine::Transform* blade, const DozerController* dozer);

// Scrubs the "DirtBuildup" still to the load share (clamped to [0, 0.95]).
void ShowLoad(engine::Animator* animator, float dirtInBlade, float maxDirtInBlade);
// "DirtBuildup" back to the empty blade.
void ShowEmpty(engine::Animator* animator);

// Whether the straight-down probe from `origin` lands on an object tagged "FillHole".
// Triggers (the blade's own volume, fail zones over holes) are looked through.
// Plays or stops the blade's two dig effects (the first two of `effects`).
void SetDigParticles(const std::vector<engine::Ref<engine::ParticleSystem>>& effects, bool on);

bool OverFillHole(const engine::Vector3& origin);

// Moves `object` and everything below it to `layer`.
void SetLayerRecursively(engine::GameObject* object, int layer);

}  // namespace blade_dirt
