#pragma once
// Identity of CPU-side render data (meshes, textures) that a backend mirrors on the GPU.
// The backend keys its copies by id and re-uploads when the version moves; a destroyed
// resource queues its id so the backend can free its copy on the next frame.

#include <cstdint>
#include <vector>

namespace engine {

class GpuResource {
public:
    GpuResource();
    GpuResource(const GpuResource& other);
    GpuResource& operator=(const GpuResource& other);
    virtual ~GpuResource();

    uint64_t resourceId() const { return id_; }
    // Grows whenever the data changes in a way the GPU copy must follow.
    uint64_t version() const { return version_; }
    void MarkChanged() { ++version_; }

    // Ids released since the last call (main thread; destructions elsewhere are queued safely).
    // Only recorded while a GPU backend has switched tracking on.
    static std::vector<uint64_t> TakeReleased();
    static void SetReleaseTracking(bool on);

private:
    uint64_t id_;
    uint64_t version_ = 1;
};

}  // namespace engine
