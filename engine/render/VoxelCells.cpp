/*
 * Stores voxel looks in a fixed box as one-byte palette ids and tells the render scene what
 * changed. SetBox sizes the box and drops everything set before; SetCell then writes a cell and
 * queues its index unless it is queued already. TakeChanges hands the queue over and clears the
 * marks, so that a later edit queues the cell again. Disabling the component and setting a new box
 * both make an attached scene release the cells.
 */
#include "engine/render/VoxelCells.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderScene.h"

namespace engine {

VoxelCells::~VoxelCells() {
    if (registered_) RenderRegistry::Get().voxelCells.Remove(this);
}

void VoxelCells::OnEnable() {
    RenderRegistry::Get().voxelCells.Add(this);
    registered_ = true;
}

void VoxelCells::OnDisable() {
    RenderRegistry::Get().voxelCells.Remove(this);
    registered_ = false;
    if (attachment.scene) attachment.scene->ReleaseCells(*this);
}

void VoxelCells::SetBox(const Vector3Int& min, const Vector3Int& size) {
    // A scene showing the old cells lets go of them first; it takes the new ones as new.
    if (attachment.scene) attachment.scene->ReleaseCells(*this);
    min_ = min;
    size_ = {std::max(size.x, 0), std::max(size.y, 0), std::max(size.z, 0)};
    cells_.assign(size_t(size_.x) * size_t(size_.y) * size_t(size_.z), Cell{});
    changes_.clear();
    palette_.clear();
    count_ = 0;
}

// z varies fastest, then y, then x. In a box of 4 by 3 by 5, offset (2, 1, 3) gives (2 * 3 + 1) *
// 5 + 3 = 38; CellAt undoes it: 38 % 5 = 3, the rest 7 gives 7 / 3 = 2 and 7 % 3 = 1.
bool VoxelCells::BoxIndex(const Vector3Int& cell, uint32_t& index) const {
    const int x = cell.x - min_.x, y = cell.y - min_.y, z = cell.z - min_.z;
    if (x < 0 || y < 0 || z < 0 || x >= size_.x || y >= size_.y || z >= size_.z) return false;
    index = uint32_t((size_t(x) * size_t(size_.y) + size_t(y)) * size_t(size_.z) + size_t(z));
    return true;
}

Vector3Int VoxelCells::CellAt(uint32_t boxIndex) const {
    const int z = int(boxIndex % uint32_t(size_.z));
    const uint32_t rest = boxIndex / uint32_t(size_.z);
    return {min_.x + int(rest / uint32_t(size_.y)), min_.y + int(rest % uint32_t(size_.y)), min_.z + z};
}

// Looks are told apart by pointer. Entries stay until SetBox, so the limit of 255 counts looks
// ever set, not those still in use.
uint8_t VoxelCells::LookId(const std::shared_ptr<Material>& material) {
    for (size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i] == material) return uint8_t(i + 1);
    if (palette_.size() >= 255) return 0;
    palette_.push_back(material);
    return uint8_t(palette_.size());
}

void VoxelCells::SetCell(const Vector3Int& cell, const std::shared_ptr<Material>& material, bool visible) {
    uint32_t index = 0;
    if (!BoxIndex(cell, index)) {
        if (!warnedOutside_)
            Log::Error("VoxelCells on '{}': cell ({}, {}, {}) is outside its box; cells there are not drawn", name(),
                       cell.x, cell.y, cell.z);
        warnedOutside_ = true;
        return;
    }
    uint8_t look = 0;
    if (material) {
        look = LookId(material);
        if (look == 0) {
            Log::Error("VoxelCells on '{}': more than 255 looks; the cell is left empty", name());
            visible = false;
        }
    }
    // ClearCell passes visible as true; forcing it to false lets clearing an empty cell count as
    // no change below.
    if (look == 0) visible = false;
    Cell& c = cells_[index];
    if (c.look == look && c.visible == visible) return;
    count_ += (look != 0) - (c.look != 0);
    c.look = look;
    c.visible = visible;
    if (!c.changed) {
        c.changed = true;
        changes_.push_back(index);
    }
}

const Material* VoxelCells::MaterialAt(const Vector3Int& cell) const {
    uint32_t index = 0;
    return BoxIndex(cell, index) ? MaterialAt(index) : nullptr;
}

const Material* VoxelCells::MaterialAt(uint32_t boxIndex) const {
    const uint8_t look = cells_[boxIndex].look;
    return look ? palette_[look - 1].get() : nullptr;
}

bool VoxelCells::VisibleAt(const Vector3Int& cell) const {
    uint32_t index = 0;
    return BoxIndex(cell, index) && cells_[index].visible;
}

void VoxelCells::TakeChanges(std::vector<uint32_t>& out) {
    out.clear();
    out.swap(changes_);
    for (uint32_t index : out) cells_[index].changed = false;
}

}  // namespace engine
