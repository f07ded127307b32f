/*
 * Begin and End keep a count of open collider pairs for each touched object, and the step stamped
 * when a count falls to zero lets the next Begin tell a new touch from a resumed one.
 */
#include "dozer/ObjectContacts.h"

#include <algorithm>

#include "engine/core/Engine.h"

using namespace engine;

uint64_t ObjectContacts::CurrentStep() { return Engine::Current().time().fixedStepCount; }

bool ObjectContacts::Begin(GameObject* other) {
    if (!other) return false;
    const uint64_t now = CurrentStep();
    // Objects destroyed while touching never send their last exit; ended touches expire.
    std::erase_if(entries_, [&](const Entry& e) {
        // The entry for `other` stays however old it is, because the loop below reuses it.
        return !e.object || (e.pairs == 0 && now - e.endedAtStep > kGraceSteps && e.object.Get() != other);
    });
    for (Entry& e : entries_) {
        if (e.object.Get() != other) continue;
        // A count that reached 0 at step 100 resumes at step 102 (2 <= 2), but step 103 begins a
        // new touch.
        const bool resumed = e.pairs == 0 && now - e.endedAtStep <= kGraceSteps;
        return ++e.pairs == 1 && !resumed;
    }
    entries_.push_back({Ref<GameObject>(other), 1, 0});
    return true;
}

void ObjectContacts::End(GameObject* other) {
    if (!other) return;
    for (Entry& e : entries_) {
        // An end without an open pair is ignored, so the count can't go negative.
        if (e.object.Get() != other || e.pairs == 0) continue;
        if (--e.pairs == 0) e.endedAtStep = CurrentStep();
        return;
    }
}

bool ObjectContacts::Touching(const GameObject* other) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.object.Get() == other && e.pairs > 0; });
}
