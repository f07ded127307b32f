#pragma once
// Base class of game behaviours: components that the engine calls every frame
// (Start before the first Update, Update, LateUpdate) and every physics step
// (FixedUpdate), and that can host routines.

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

class Behaviour : public Component {
public:
    Behaviour() { isBehaviour_ = true; }

    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Runs the routine up to its first wait now, then resumes it as its waits end.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    bool started() const { return started_; }

private:
    friend class Engine;
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    bool started_ = false;
    bool parked_ = false;           // waiting for Start on an inactive object (Engine::parkedStart_)
    uint32_t startSlot_ = kNoSlot;  // in the engine's pending or parked list until started
    // Positions in the engine's Update, LateUpdate and FixedUpdate lists.
    std::array<uint32_t, 3> dispatchIndex_{kNoSlot, kNoSlot, kNoSlot};
    uint64_t serial_ = 0;  // registration order, which is the order of Start calls
};

}  // namespace engine
