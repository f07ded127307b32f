// The interface's draw list: joining runs of one texture must leave the picture as it was.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

using namespace engine;

namespace {

// What each pixel centre of a small screen is covered by, in drawing order: with blending,
// the picture is a function of these sequences alone.
using Coverage = std::vector<std::vector<std::pair<const Texture*, float>>>;

// Replays the batches in list order and appends one entry per quad that covers a pixel centre, so
// comparing two results catches a lost quad, a wrong texture and a swapped overlap, but not a
// reordering of quads that share no pixel.
Coverage Cover(const UiDrawList& list, int size) {
    Coverage pixels(size_t(size * size));
    for (const UiBatch& batch : list.batches)
        for (uint32_t v = batch.firstVertex; v < batch.firstVertex + batch.vertexCount; v += 6) {
            const UiVertex& tl = list.vertices[v];
            const UiVertex& br = list.vertices[v + 2];
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                    // Y grows upward here, so the top-left corner has the larger y. The half-open
                    // bounds give a centre on a shared edge to one quad only.
                    if (cx >= tl.x && cx < br.x && cy >= br.y && cy < tl.y)
                        pixels[size_t(y * size + x)].emplace_back(batch.texture, tl.r);
                }
        }
    return pixels;
}

class UiDrawListMerge : public ::testing::Test {
protected:
    Texture button, font, panel;
    // A quad whose red channel tells it apart from the others.
    void Quad(UiDrawList& list, const Texture* texture, ScreenRect rect) {
        // The first quad gets red 0.001, the second 0.002; the count runs on through all lists of
        // one test.
        list.AddQuad(texture, rect, 0, 0, 1, 1, Color(float(++quads) / 1000.0f, 1, 1, 1));
    }
    int quads = 0;
};

TEST_F(UiDrawListMerge, LabelledButtonsDrawInTwoRunsAndOverlapsKeepTheirOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<const Texture*, ScreenRect>> quads;
        size_t batches;
    };
    // In the last case the second panel would have to pass under the font quad to join the first;
    // they overlap from 2 to 4 on both axes, so all four runs stay.
    const std::vector<Case> cases = {
        {"four buttons, each with a label on it",
         {{&button, {0, 0, 10, 10}},
          {&font, {2, 2, 8, 8}},
          {&button, {12, 0, 22, 10}},
          {&font, {14, 2, 20, 8}},
          {&button, {24, 0, 34, 10}},
          {&font, {26, 2, 32, 8}},
          {&button, {0, 12, 10, 22}},
          {&font, {2, 14, 8, 20}}},
         2},
        {"a panel over a button, a button over the panel",
         {{&button, {0, 0, 10, 10}}, {&panel, {5, 5, 15, 15}}, {&button, {8, 8, 18, 18}}},
         3},
        {"runs that only touch along an edge",
         {{&button, {0, 0, 10, 10}}, {&panel, {10, 0, 20, 10}}, {&button, {20, 0, 30, 10}}},
         2},
        {"an overlap further back stops the run where it is",
         {{&button, {0, 0, 10, 10}}, {&panel, {20, 20, 30, 30}}, {&font, {0, 0, 4, 4}}, {&panel, {2, 2, 6, 6}}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList list;
        for (const auto& [texture, rect] : c.quads) Quad(list, texture, rect);
        // Taken first, because merging changes the list in place.
        const Coverage before = Cover(list, 40);
        list.MergeBatches();
        EXPECT_EQ(list.batches.size(), c.batches);
        EXPECT_EQ(Cover(list, 40), before);
    }
}

TEST_F(UiDrawListMerge, RandomListsDrawTheSamePicture) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, 28.0f), extent(1.0f, 12.0f);
    const Texture* textures[] = {&button, &font, &panel, nullptr};
    for (int trial = 0; trial < 50; ++trial) {
        UiDrawList list;
        for (int q = 0; q < 40; ++q) {
            // Whole-number edges never fall on a pixel centre. Positions reach 28 and sizes 12, so
            // every quad fits the 40-pixel screen, and none is narrower than 1.
            const float x = std::round(at(random)), y = std::round(at(random));
            Quad(list, textures[random() % 4], {x, y, x + std::round(extent(random)), y + std::round(extent(random))});
        }
        const Coverage before = Cover(list, 40);
        const size_t runs = list.batches.size();
        list.MergeBatches();
        // A random list may have nothing to join, so an equal count passes too.
        EXPECT_LE(list.batches.size(), runs);
        ASSERT_EQ(Cover(list, 40), before) << "trial " << trial;
    }
}

}  // namespace
