#pragma once
// Cells of the voxel grid of this object's space that have no object of their own: cell c is
// the unit cube centred at c in this transform's local space, the space in which the chunks of
// its child voxel renderers are drawn. A cell set here shows only while no voxel MeshRenderer
// holds it: a renderer that takes the cell wins, and when it lets go the cell shows what is set
// here again, within the same sync, so handing a cell over leaves no frame without it.
//
// The cells lie in a box set once (SetBox), one small entry each. Changes are kept as the list
// of cells changed since the render scene last looked (each once), so a frame without changes
// costs nothing, and a run without a renderer (headless) keeps at most one entry per cell.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/VectorInt.h"
#include "engine/render/Material.h"

namespace engine {

class RenderScene;
struct VoxelSpace;

class VoxelCells final : public Component {
    TESSVALE_COMPONENT(VoxelCells)

public:
    ~VoxelCells() override;

    // Empties every cell and sets the box they may lie in: `size` cells from `min` on each axis.
    void SetBox(const Vector3Int& min, const Vector3Int& size);
    // Sets a cell's look (null empties it); a hidden cell is kept but not drawn, like a
    // switched-off voxel's neighbour sees it. A cell outside the box is refused and logged once.
    void SetCell(const Vector3Int& cell, const std::shared_ptr<Material>& material, bool visible = true);
    void ClearCell(const Vector3Int& cell) { SetCell(cell, nullptr); }
    // The look set for a cell, or null (also outside the box).
    const Material* MaterialAt(const Vector3Int& cell) const;
    bool VisibleAt(const Vector3Int& cell) const;
    int cellCount() const { return count_; }  // cells holding a look

    void OnEnable() override;
    void OnDisable() override;

    // The render scene's bookkeeping: which scene shows these cells, in which grid.
    struct Attachment {
        RenderScene* scene = nullptr;
        VoxelSpace* space = nullptr;
    };
    Attachment attachment;
    // Moves the cells changed since the last call into `out` (box indices, each once).
    void TakeChanges(std::vector<uint32_t>& out);
    size_t boxCellCount() const { return cells_.size(); }
    Vector3Int CellAt(uint32_t boxIndex) const;
    const Material* MaterialAt(uint32_t boxIndex) const;
    bool VisibleAt(uint32_t boxIndex) const { return cells_[boxIndex].visible; }

private:
    struct Cell {
        uint8_t look = 0;  // 0: empty, else palette_[look - 1]
        bool visible = false;
        bool changed = false;  // listed in changes_
    };
    bool BoxIndex(const Vector3Int& cell, uint32_t& index) const;
    uint8_t LookId(const std::shared_ptr<Material>& material);

    Vector3Int min_, size_;
    std::vector<Cell> cells_;
    std::vector<std::shared_ptr<Material>> palette_;  // kept alive while a cell may use them
    std::vector<uint32_t> changes_;
    int count_ = 0;
    bool warnedOutside_ = false;
    bool registered_ = false;
};

}  // namespace engine
