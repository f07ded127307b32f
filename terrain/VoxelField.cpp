/*
 * Converts between packed flag bytes and live TerrainVoxel objects, so that voxel state survives
 * while no object exists.
 */
#include "terrain/VoxelField.h"

#include "terrain/TerrainVoxel.h"

void VoxelField::Reset(int wide, int deep, int longCount, uint8_t flags) {
    wide_ = wide;
    deep_ = deep;
    long_ = longCount;
    // Widened to size_t before multiplying, so the product is not formed in int; earlier flags are
    // all overwritten.
    flags_.assign(size_t(wide) * size_t(deep) * size_t(longCount), flags);
}

uint8_t VoxelField::FlagsOf(const TerrainVoxel& voxel) {
    return uint8_t((voxel.isDug ? kDug : 0) | (voxel.unDiggable ? kUnDiggable : 0) | (voxel.isVisible ? kVisible : 0) |
                   (voxel.visibleOverride ? kVisibleOverride : 0) | (voxel.targetGhost ? kTargetGhost : 0));
}

void VoxelField::Apply(uint8_t flags, TerrainVoxel& voxel) {
    voxel.isDug = flags & kDug;
    voxel.unDiggable = flags & kUnDiggable;
    voxel.isVisible = flags & kVisible;
    voxel.visibleOverride = flags & kVisibleOverride;
    voxel.targetGhost = flags & kTargetGhost;
    if (engine::Collider* collider = voxel.voxelCollider()) collider->SetEnabled(!voxel.isDug);
    // Runs last, once all the flags it may depend on are set.
    voxel.ApplyVisibility();
}
