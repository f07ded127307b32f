/*
 * Hands out slots of the shared object table and takes them back, reusing the last freed first.
 */
#include "engine/core/Object.h"

namespace engine {

ObjectRegistry& ObjectRegistry::Get() {
    static ObjectRegistry registry;
    return registry;
}

ObjectHandle ObjectRegistry::Register(Object* object) {
    uint32_t index;
    if (!freeList_.empty()) {
        index = freeList_.back();
        freeList_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    return {index, slots_[index].generation};
}

void ObjectRegistry::Unregister(ObjectHandle handle) {
    // Stops a repeated Unregister from listing a slot as free twice.
    if (Resolve(handle) == nullptr) return;
    Slot& slot = slots_[handle.index];
    slot.object = nullptr;
    // After {3, 1} is freed, slot 3 returns as {3, 2}.
    ++slot.generation;
    freeList_.push_back(handle.index);
}

}  // namespace engine
