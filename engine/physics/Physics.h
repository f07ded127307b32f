#pragma once
// Game-facing physics queries and settings; they act on the running engine's PhysicsWorld.
//
// Layers: the layer collision matrix decides which layers' colliders touch (contacts
// and triggers); queries take their own layer mask. The project's layers come from
// assets/ProjectSettings/Physics.json; two of them are fixed for the dozer's blade:
//   8 "Plow"        the blade's trigger volume
//   9 "IgnorePlow"  objects the blade must pass through (never touch "Plow")

#include <optional>
#include <vector>

#include "engine/core/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;

inline constexpr int kPlowLayer = 8;
inline constexpr int kIgnorePlowLayer = 9;
inline constexpr int kAllLayers = -1;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    float distance = 0.0f;
    Vector3 normal;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
};

class Physics {
public:
    static Vector3 gravity();
    static void SetGravity(const Vector3& value);
    static int solverIterations();
    static void SetSolverIterations(int count);
    // Whether queries hit trigger colliders when they say UseGlobal (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // The closest hit along the ray within maxDistance (direction need not be unit).
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = Mathf::Infinity, int layerMask = kAllLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Mathf::Infinity, int layerMask = kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Pushes moved transforms to the physics world now (otherwise done before each step).
    static void SyncTransforms();
};

}  // namespace engine
