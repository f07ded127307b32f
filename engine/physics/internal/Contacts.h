#pragma once
// Contact bookkeeping: the step's touching collider pairs are gathered (several Bullet
// manifolds may name the same pair), compared with the previous step's, and delivered as
// Enter / Stay / Exit to both parties after the step.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Collision.h"
#include "engine/core/GameObject.h"

namespace engine::physics_detail {

// One side of a pair, captured when the pair was seen (so that exits survive the collider).
struct ContactParty {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> object;  // the collider's own object
};

struct ContactSample {
    Vector3 point;
    Vector3 normal;  // points from the second party towards the first
    float separation = 0.0f;
    float impulse = 0.0f;  // along normal
};

struct PairRecord {
    std::pair<uint64_t, uint64_t> order;  // the colliders' creation serials, lower first
    ContactParty first;
    ContactParty second;
    bool trigger = false;
    Vector3 relativeVelocity;  // first minus second, before the step
    std::vector<ContactSample> samples;
};

class ContactTracker {
public:
    // Starts collecting a new step's pairs.
    void BeginStep();
    // Adds one contact point between a and b. `normal` points from b towards a.
    // Returns the pair, so the caller can fill its velocity when it is new (samples empty).
    PairRecord& Add(Collider* a, Collider* b, bool trigger, bool& isNew);
    void AddSample(PairRecord& record, Collider* a, ContactSample sample);
    // Compares with the previous step and queues the events.
    void EndStep();
    // The collider leaves the world: its live pairs end (Exit after the next step).
    void ColliderRemoved(const Collider* collider);
    // Calls the components. Events for objects destroyed on the way are dropped.
    void Deliver();
    void Clear();
    size_t LivePairCount() const { return previous_.size(); }

private:
    struct Key {
        uint64_t a, b;
        bool operator==(const Key&) const = default;
        // NOLINTNEXTLINE(modernize-use-nullptr): the literal 0 it sees is inside the defaulted comparison.
        auto operator<=>(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
    };
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Phase phase;
        PairRecord record;
    };
    static ContactParty PartyOf(Collider* collider);
    static void DeliverTo(const Event& event, bool toFirst);

    std::unordered_map<Key, PairRecord, KeyHash> current_;
    std::unordered_map<Key, PairRecord, KeyHash> previous_;
    std::vector<Event> events_;
    std::vector<Event> queuedExits_;
};

}  // namespace engine::physics_detail
