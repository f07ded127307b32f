/*
 * Makes the registry on first use, and keeps mesh renderers in lists whose indices the renderers
 * store themselves, so nothing is searched.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/render/MeshRenderer.h"

namespace engine {

RenderRegistry& RenderRegistry::Get() {
    static RenderRegistry registry;
    return registry;
}

void RendererList::Add(MeshRenderer* renderer) {
    int& slot = renderer->listSlots[slot_];
    if (slot >= 0) return;
    slot = int(items_.size());
    items_.push_back(renderer);
}

void RendererList::Remove(MeshRenderer* renderer) {
    int& slot = renderer->listSlots[slot_];
    if (slot < 0) return;
    MeshRenderer* last = items_.back();
    items_[size_t(slot)] = last;  // order does not matter
    last->listSlots[slot_] = slot;
    items_.pop_back();
    // Must come last: when the renderer is itself the last item, the step above writes its old
    // index back.
    slot = -1;
}

bool RendererList::Contains(const MeshRenderer* renderer) const { return renderer->listSlots[slot_] >= 0; }

}  // namespace engine
