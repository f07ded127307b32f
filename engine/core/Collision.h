#pragma once
// Contact data handed to components after each physics step. The physics layer fills it;
// the core only declares it so that behaviours can receive contacts without seeing physics.

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class GameObject;
class Collider;
class Rigidbody;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// One collision as seen by one of its two parties. `gameObject` is the other party's
// object: the one carrying its rigid body, else the collider's own.
struct Collision {
    Ref<GameObject> gameObject;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Vector3 impulse;
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

}  // namespace engine
