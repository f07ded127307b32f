/*
 * Gives each resource a process-wide id and, while tracking is on, queues the ids of destroyed
 * ones under a lock until they are taken.
 */
#include "engine/render/GpuResource.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {
std::atomic<uint64_t> gNextId{1};
std::mutex gReleasedMutex;
std::atomic<bool> gTracking{false};
std::vector<uint64_t>& Released() {
    static std::vector<uint64_t> released;
    return released;
}
}  // namespace

GpuResource::GpuResource() : id_(gNextId++) {}
// A copy is a different resource with its own GPU mirror.
GpuResource::GpuResource(const GpuResource&) : id_(gNextId++) {}
// The target keeps its id and only moves its version, so its existing GPU copy is refreshed.
GpuResource& GpuResource::operator=(const GpuResource&) {
    ++version_;
    return *this;
}

GpuResource::~GpuResource() {
    if (!gTracking) return;
    std::lock_guard lock(gReleasedMutex);
    Released().push_back(id_);
}

void GpuResource::SetReleaseTracking(bool on) {
    gTracking = on;
    // Drops ids that are still queued.
    if (!on) TakeReleased();
}

std::vector<uint64_t> GpuResource::TakeReleased() {
    std::lock_guard lock(gReleasedMutex);
    std::vector<uint64_t> out;
    out.swap(Released());
    return out;
}

}  // namespace engine
