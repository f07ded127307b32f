/*
 * Counts, for each column of a voxel block, the voxels still to dig and to fill against a wanted
 * shape.
 */
#include "terrain/DepthGuide.h"

std::vector<ColumnDepth> RemainingDepth(int W, int L, int D, const std::function<bool(int)>& present,
                                        const std::function<bool(int)>& wanted) {
    if (W <= 0 || L <= 0 || D <= 0) return {};
    std::vector<ColumnDepth> columns(size_t(W) * size_t(L));
    for (int i = 0; i < L; ++i)
        for (int k = 0; k < W; ++k) {
            ColumnDepth& column = columns[size_t(k + W * i)];
            for (int j = 0; j < D; ++j) {
                const int index = k + W * (j + D * i);
                if (!present(index)) {
                    if (wanted(index)) ++column.toFill;
                    continue;
                }
                // Layers run downward from 0, so the first present voxel met is the topmost and
                // later ones must not replace it.
                if (column.top < 0) column.top = j;
                if (!wanted(index)) ++column.toDig;
            }
        }
    return columns;
}
