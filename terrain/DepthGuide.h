#pragma once
// The depth guide of a voxel block with a target shape: per column, how many of its voxels
// the target still wants dug away or filled back, and which voxel is on top, where the guide's
// number goes.

#include <functional>
#include <vector>

struct ColumnDepth {
    int toDig = 0;   // voxels present that the target wants gone
    int toFill = 0;  // voxels gone that the target wants back
    int top = -1;    // the depth layer of the column's topmost present voxel; -1 when it is empty
};

// Columns by k + W × i, for a block of W × L × D voxels indexed k + W × (j + D × i) (j = 0 on
// top); `present(index)` and `wanted(index)` say whether a voxel is there and should be.
std::vector<ColumnDepth> RemainingDepth(int W, int L, int D, const std::function<bool(int)>& present,
                                        const std::function<bool(int)>& wanted);
