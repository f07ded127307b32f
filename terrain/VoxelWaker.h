#pragma once
// Keeps objects only for the voxels of a VoxelField that a rigid body may touch; the others
// are plain data, drawn as cells of the origin's VoxelCells in their layer's look.
//
// Each step, before physics: every body's reach, grown by a margin (a cell, plus two steps of
// travel of the body and of the grid itself, since colliders made now join the coming step),
// becomes a cell range in the origin's space. Dormant voxels there that are not dug wake, in
// index order: made from the voxel template with their collider and renderer, their state
// taken from the field, their plain cell cleared (the renderer takes it in the same frame).
// Awake voxels out of every body's range by a wider margin go back to sleep: their state is
// written into the field, their cell to the VoxelCells, and the object is destroyed at once.
// Dug voxels are never woken (nothing refills a cube block's voxels).

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BodyReach.h"
#include "engine/render/Material.h"
#include "engine/render/VoxelCells.h"
#include "terrain/TerrainVoxel.h"
#include "terrain/VoxelBlueprint.h"
#include "terrain/VoxelField.h"

class VoxelWaker {
public:
    struct Grid {
        VoxelField* field = nullptr;
        const VoxelBlueprint* blueprint = nullptr;
        engine::Transform* origin = nullptr;                   // voxel (k, j, i) sits at (i, -j, k) cells from it
        engine::VoxelCells* cells = nullptr;                   // on the origin; cells are 1 m
        std::vector<std::shared_ptr<engine::Material>> looks;  // by depth layer
    };
    // Beyond the reach of a body, how far voxels are woken (plus its travel), and how much
    // farther they stay awake.
    static constexpr float kWakeMargin = 1.25f;
    static constexpr float kSleepExtra = 2.0f;

    explicit VoxelWaker(Grid grid);

    // Draws the cells of every voxel that is dormant and shown (once the field is filled).
    void ShowDormant();
    // One step's waking and sleeping for the bodies' reach (`dt`: the fixed step).
    void Step(const std::vector<engine::BodyReach>& reach, float dt);

    // The voxel's object, or null while it is dormant.
    TerrainVoxel* Awake(int index) const;
    // Makes the voxel's object now (if it has none); null when the template has no TerrainVoxel.
    TerrainVoxel* Wake(int index);
    // Puts the voxel back into the field (if it has an object).
    void Sleep(int index);
    int awakeCount() const { return int(awake_.size()); }
    // The voxel's flags: its object's while it has one (an object destroyed by others is dug).
    uint8_t FlagsOf(int index) const;

private:
    struct Range {
        int min[3], max[3];  // i, j, k, inclusive
        bool Contains(int i, int j, int k) const {
            return i >= min[0] && i <= max[0] && j >= min[1] && j <= max[1] && k >= min[2] && k <= max[2];
        }
    };
    // The voxels whose cubes touch the body's box grown by `margin`; false when none do.
    bool CellRange(const engine::Bounds& box, float margin, Range& range) const;
    engine::Vector3Int CellOf(int index) const;

    Grid grid_;
    std::vector<int32_t> slot_;  // per voxel: its entry in awake_, or -1
    struct AwakeVoxel {
        int index = 0;
        engine::Ref<TerrainVoxel> voxel;
    };
    std::vector<AwakeVoxel> awake_;
    std::vector<Range> keep_;  // this step's sleep ranges
    engine::Vector3 lastOrigin_;
    bool originKnown_ = false;
};
