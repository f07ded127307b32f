#pragma once
// The level terrain record: what a terrain file holds, and the grid quantities derived from it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Vector3.h"

struct TerrainData {
    // Arrays and the string may be absent (not written; left absent when not read).
    std::optional<std::vector<bool>> cubes;        // per play voxel by index, then the bedrock
    std::optional<std::vector<bool>> targetState;  // per target voxel by index
    int32_t mapWidth = 0;
    int32_t mapLength = 0;
    int32_t mapDepth = 0;
    float widthResolution = 0.0f;
    float lengthResolution = 0.0f;
    float depthResolution = 0.0f;
    float widthScale = 0.0f;
    float lengthScale = 0.0f;
    float depthScale = 0.0f;
    std::optional<std::vector<engine::Vector3>> looseDirtObjectPositions;
    engine::Vector3 originPoint;
    std::optional<std::string> levelEnvironmentPrefab;

    // Voxel counts: single-precision products truncated toward zero (never below 0).
    int VoxelsWide() const;
    int VoxelsLong() const;
    int VoxelsDeep() const;
    // W × L × D, saturating at the int64 range's end (each count may be as large as INT_MAX).
    int64_t VoxelCount() const;
    // World size of one voxel: the scale times the reciprocal of the resolution.
    float CellWidth() const { return widthScale * (1.0f / widthResolution); }
    float CellLength() const { return lengthScale * (1.0f / lengthResolution); }
    float CellDepth() const { return depthScale * (1.0f / depthResolution); }
    // Voxel index of width index k, depth layer j, length index i.
    int IndexOf(int k, int j, int i) const { return k + VoxelsWide() * (j + VoxelsDeep() * i); }
};
