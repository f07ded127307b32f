// Mipmaps halved on the CPU: GL's level sizes down to 1 x 1, each texel the rounded mean of
// the texels above it, channels kept apart.
#include <gtest/gtest.h>

#include "engine/render/MipChain.h"

using namespace engine;

namespace {

TEST(MipChain, LevelsHalveDownToOneTexel) {
    const struct {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {64, 64, {{32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
        {1, 4, {{1, 2}, {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::vector<uint8_t> texels(size_t(c.width) * size_t(c.height) * 4, 9);
        const std::vector<MipLevel> levels = MipLevelsBelow(c.width, c.height, 4, texels.data());
        ASSERT_EQ(levels.size(), c.sizes.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].width, c.sizes[i].first);
            EXPECT_EQ(levels[i].height, c.sizes[i].second);
            EXPECT_EQ(levels[i].texels, std::vector<uint8_t>(size_t(levels[i].width) * levels[i].height * 4, 9));
        }
    }
}

TEST(MipChain, TexelsAreRoundedMeansOfTheTexelsAbove) {
    // 4 x 2 texels of two channels: each channel its own pattern.
    const std::vector<uint8_t> picture = {
        0, 100, 1, 100, 10, 100, 20, 100,  // row 0
        2, 100, 2, 200, 30, 0,   40, 0,    // row 1
    };
    const std::vector<MipLevel> levels = MipLevelsBelow(4, 2, 2, picture.data());
    ASSERT_EQ(levels.size(), 2u);
    // (0 + 1 + 2 + 2) / 4 = 1.25 -> 1; (100 + 100 + 100 + 200) / 4 = 125; (10 + 20 + 30 + 40) / 4 = 25;
    // (100 + 100 + 0 + 0) / 4 = 50.
    EXPECT_EQ(levels[0].texels, (std::vector<uint8_t>{1, 125, 25, 50}));
    // Down to one row: pairs. (1 + 25) / 2 = 13; (125 + 50) / 2 = 87.5 -> 88.
    EXPECT_EQ(levels[1].texels, (std::vector<uint8_t>{13, 88}));

    // An odd last column and row are left out; a single column halves in pairs.
    const std::vector<uint8_t> odd = {4, 8, 255, 12, 16, 255, 255, 255, 255};
    EXPECT_EQ(MipLevelsBelow(3, 3, 1, odd.data())[0].texels, std::vector<uint8_t>{10});
    const std::vector<uint8_t> column = {0, 3, 250, 251};
    const std::vector<MipLevel> halves = MipLevelsBelow(1, 4, 1, column.data());
    EXPECT_EQ(halves[0].texels, (std::vector<uint8_t>{2, 251}));
    EXPECT_EQ(halves[1].texels, std::vector<uint8_t>{127});
}

}  // namespace
