#pragma once
// Live contact pairs per other object. The physics layer reports each collider pair on its
// own, so one object touching two of the dozer's colliders arrives twice; this turns pairs
// into "touching that object or not". A contact that ends and begins again within a couple
// of physics steps is the same touch: a body pressing steadily against a box loses its
// contact points for a single step now and then.

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"

class ObjectContacts {
public:
    static constexpr uint64_t kGraceSteps = 2;

    // Records a new pair with `other`; true when it begins a new touch of that object.
    bool Begin(engine::GameObject* other);
    // A pair with `other` ended.
    void End(engine::GameObject* other);
    bool Touching(const engine::GameObject* other) const;

private:
    struct Entry {
        engine::Ref<engine::GameObject> object;
        int pairs = 0;
        uint64_t endedAtStep = 0;  // physics step of the last pair's end, while pairs == 0
    };
    static uint64_t CurrentStep();
    std::vector<Entry> entries_;
};
