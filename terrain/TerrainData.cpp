#include "terrain/TerrainData.h"

#include <cmath>
#include <limits>

namespace {

// trunc(resolution × size) in single precision; NaN, negative and huge products give 0 or
// the int range's end instead of undefined conversions.
int Count(float resolution, int32_t size) {
    const float product = resolution * float(size);
    if (!(product > 0.0f)) return 0;
    if (product >= float(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(std::trunc(product));
}

}  // namespace

int TerrainData::VoxelsWide() const { return Count(widthResolution, mapWidth); }
int TerrainData::VoxelsLong() const { return Count(lengthResolution, mapLength); }
int TerrainData::VoxelsDeep() const { return Count(depthResolution, mapDepth); }

int64_t TerrainData::VoxelCount() const {
    int64_t count = 1;
    for (const int n : {VoxelsWide(), VoxelsLong(), VoxelsDeep()}) {
        if (n == 0) return 0;
        if (__builtin_mul_overflow(count, int64_t(n), &count)) count = std::numeric_limits<int64_t>::max();
    }
    return count;
}
