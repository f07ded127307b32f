#pragma once
// Where the rigid bodies of the running world can reach: for each body its world box (its
// colliders, the triggers that move with it, its wheels with their suspension travel) and how
// fast it moves. Code that keeps physics objects only near bodies (voxels woken where a body
// may touch them) reads it before each step.

#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Vector3.h"

namespace engine {

struct BodyReach {
    Bounds bounds;            // world space
    Vector3 velocity;         // m/s
    Vector3 angularVelocity;  // rad/s
};

// Fills `out` with one entry per registered rigid body (kinematic ones too), in the world's
// body order; empty without a world. Colliders waiting to join the world join first. A body
// moved by its transform since the last step has a second entry right after its first: where
// the world holds it, then where its transform now is.
void GatherBodyReach(std::vector<BodyReach>& out);

}  // namespace engine
