#pragma once
// The wheels' ground search: one cylinder sweep per wheel, down its suspension. The sweeps of
// a step read the world and nothing else, so they run side by side on a few worker threads;
// each writes only its own result, which is the same whichever thread ran it.

#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/internal/SweepCandidates.h"

namespace engine {
class Rigidbody;
}

namespace engine::physics_detail {

struct WorldImpl;

struct WheelSweep {
    // What to sweep: a cylinder along x of these half extents, from one pose to another, on
    // behalf of a wheel of `body` on `layer`.
    btVector3 halfExtents{0, 0, 0};
    btTransform from, to;
    const Rigidbody* body = nullptr;
    int layer = 0;

    // The closest hit; of equal ones, the first found.
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int childIndex = -1;  // the compound child hit, or the triangle; -1 for a plain shape
};

// Runs a step's sweeps; keeps its buffers from step to step.
class WheelSweeper {
public:
    // The step's sweeps: fill them in, then Run.
    std::vector<WheelSweep> sweeps;
    // Runs every sweep and fills in its result.
    void Run(const WorldImpl& world);

private:
    std::vector<TraversalStack> stacks_;  // each sweep's broadphase walk
};

}  // namespace engine::physics_detail
