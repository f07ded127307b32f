#pragma once
// The smaller levels of a mipmapped texture, made on the CPU. Software GL makes mipmaps by
// drawing each level, which costs milliseconds per texture on the calling thread (its drawing
// state is generated for it); halving on the CPU takes microseconds for the game's textures.

#include <cstdint>
#include <vector>

namespace engine {

struct MipLevel {
    int width = 0, height = 0;
    std::vector<uint8_t> texels;  // rows packed tight, `channels` bytes a texel
};

// The levels below a picture of `width` x `height` texels, each half the size of the one above
// (rounded down, at least 1) down to 1 x 1, as GL sizes them. Each texel is the rounded mean of
// the 2 x 2 texels above it (of the 2 x 1 or 1 x 2 once a side is down to one); a last odd row
// or column of the level above is left out, as GL's own halving may do.
std::vector<MipLevel> MipLevelsBelow(int width, int height, int channels, const uint8_t* texels);

}  // namespace engine
