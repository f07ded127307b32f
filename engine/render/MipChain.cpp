/*
 * Makes the smaller levels by averaging, each from the level just made, so rounding carries down
 * the chain. A 5 x 2 picture gives 2 x 1, then 1 x 1; a 1 x 1 picture gives none.
 */
#include "engine/render/MipChain.h"

#include <algorithm>

namespace engine {

std::vector<MipLevel> MipLevelsBelow(int width, int height, int channels, const uint8_t* texels) {
    std::vector<MipLevel> levels;
    const uint8_t* above = texels;
    int w = width, h = height;
    while (w > 1 || h > 1) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        // Texels of the level above that one texel covers, along each side (1 once that side is 1).
        const int sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
        const int count = sx * sy;
        MipLevel level{nw, nh, std::vector<uint8_t>(size_t(nw) * size_t(nh) * size_t(channels))};
        const size_t rowBytes = size_t(w) * size_t(channels);
        for (int y = 0; y < nh; ++y) {
            const uint8_t* row0 = above + size_t(y * sy) * rowBytes;
            // With a single row above, row1 is row0 again and nothing past the end is read.
            const uint8_t* row1 = row0 + (sy == 2 ? rowBytes : 0);
            uint8_t* out = level.texels.data() + size_t(y) * size_t(nw) * size_t(channels);
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < channels; ++c) {
                    const size_t a = size_t(x * sx) * size_t(channels) + size_t(c);
                    const size_t b = a + (sx == 2 ? size_t(channels) : 0);
                    // Half the count is added before dividing, to round: 1, 2, 2, 1 sum to 6, and
                    // (6 + 2) / 4 gives 2.
                    const int sum = count == 4 ? row0[a] + row0[b] + row1[a] + row1[b]
                                               : (count == 2 ? row0[a] + (sx == 2 ? row0[b] : row1[a]) : row0[a]);
                    *out++ = uint8_t((sum + count / 2) / count);
                }
        }
        levels.push_back(std::move(level));
        // Taken from the stored level, since the local one was moved from.
        above = levels.back().texels.data();
        w = nw;
        h = nh;
    }
    return levels;
}

}  // namespace engine
