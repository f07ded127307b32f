#pragma once
// Turns the enabled render components into a RenderFrame: keeps voxel renderers' cells in
// the voxel grid of their parent's space, rebuilds changed chunks, culls everything against each camera's frustum,
// batches repeated mesh + material pairs into instanced draws and sorts transparent ones.
// Pure CPU work; it never touches a GPU, so tests run it directly.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "engine/render/VoxelGrid.h"

namespace engine {

class MeshRenderer;
class Texture;
class Transform;
class VoxelCells;

// The voxel grid of one parent's space: cells are placements relative to that parent, and the
// chunks are drawn with its matrix, so a moving parent moves its chunks without a rebuild.
struct VoxelSpace {
    const Transform* parent = nullptr;  // null: world space
    VoxelGrid grid;
    bool originSet = false;
    std::unordered_map<uint64_t, MeshRenderer*> owners;  // by cell
    // The object-less cells of this space, shown where no renderer holds the cell (or none).
    VoxelCells* plain = nullptr;
};

class RenderScene {
public:
    RenderScene();
    ~RenderScene();

    // The grid behind the `voxel` MeshRenderers whose parent is `parent` (null: those at the
    // root); null when there are none.
    const VoxelGrid* VoxelsIn(const Transform* parent) const;
    // Takes a voxel renderer's cell out of its grid (it was switched off or destroyed).
    void ReleaseVoxel(MeshRenderer& renderer);
    // Takes a VoxelCells' cells out of its grid (it was switched off, destroyed or refilled).
    void ReleaseCells(VoxelCells& cells);

    void BuildFrame(RenderFrame& frame);

    struct Counters {
        int renderersVisible = 0;  // drawn on their own or instanced
        int renderersCulled = 0;
        int voxelsInGrid = 0;
        int chunksRebuilt = 0;
        int chunksDrawn = 0;
        int plainCellsInGrid = 0;  // VoxelCells' cells shown (not held by a renderer)
    };
    const Counters& counters() const { return counters_; }

private:
    void SyncVoxels();
    // Brings one renderer's cell up to date; true when it must be looked at again next frame.
    bool SyncVoxel(MeshRenderer& renderer);
    void SyncCells(bool all);
    void AttachCells(VoxelCells& cells);
    // Shows a cell as its space's VoxelCells sets it; false when they set nothing there.
    bool ShowPlainCell(VoxelSpace& space, const Vector3Int& cell);
    void GatherPass(const Camera& camera, RenderFrame& frame, CameraPass& pass);
    void GatherShadows(const Camera& camera, RenderFrame& frame, CameraPass& pass);
    const Material* SpriteMaterial(Texture* texture);

    // Per-frame lists kept from frame to frame so that their memory is reused.
    struct Scratch;
    std::unique_ptr<Scratch> scratch_;
    // One entry per parent transform that holds voxels; emptied ones are dropped.
    std::unordered_map<const Transform*, std::unique_ptr<VoxelSpace>> voxelSpaces_;
    std::unordered_map<const Texture*, std::shared_ptr<Material>> spriteMaterials_;
    Counters counters_;
    bool synced_ = false;                // the first frame looks at every renderer
    uint64_t seenMaterialChanges_ = 0;   // Material::watchedChanges() when last synced
    std::vector<uint32_t> cellChanges_;  // kept for its memory
};

}  // namespace engine
