#pragma once
// Behaviours that are the only one of their kind: the first registers itself in its static
// `instance`; one created while the first lives destroys its own object and does nothing
// more. A Ref reads none once its object is gone, so a later copy can take over.

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

// Returns true when `self` is (now) the instance; false when it destroyed itself.
template <class T>
bool ClaimSingleInstance(Ref<T>& instance, T* self) {
    if (instance && instance.Get() != self) {
        Destroy(self->gameObject());
        return false;
    }
    instance = self;
    return true;
}

}  // namespace engine
