#pragma once
// Base class of game behaviours: components that the engine calls every frame
// (Start before the first Update, Update, LateUpdate) and every physics step
// (FixedUpdate), and that can host routines.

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
    bool started_ = false;
    size_t dispatchIndex_ = 0;  // position in the engine's update list
};

}  // namespace engine
