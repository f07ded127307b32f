// Which objects go before a voxel chunk: never one the chunk may hide, always one it cannot.
#include <gtest/gtest.h>

#include "engine/render/DrawOrder.h"

using namespace engine;

namespace {

Bounds Box(Vector3 min, Vector3 max) { return Bounds::FromMinMax(min, max); }

// Two rows overlap the chunk and get opposite answers: the dug-in box stays within its sides and
// pokes out of the top toward the eye, so it goes first, while the sunk one runs on below and
// behind, where the chunk may cover it.
TEST(DrawOrder, ObjectsTheChunkCannotHideGoFirst) {
    // The top face lies at y = 0, so the boxes standing on it touch it exactly and the ground at y
    // = -4 touches its underside; shared faces must still sort correctly.
    const Bounds chunk = Box({0, -4, 10}, {32, 0, 42});
    // Six units over the top and ten short of the near face at z = 10, so both faces are toward
    // the eye.
    const DrawOrderView above{{16, 6, 0}, Vector3(0, -0.5f, 1).Normalized(), false};
    const DrawOrderView below{{16, -10, 0}, Vector3(0, 0.5f, 1).Normalized(), false};
    const DrawOrderView downward{{16, 50, 20}, Vector3::Down(), true};
    const DrawOrderView upward{{16, -50, 20}, Vector3::Up(), true};
    struct Case {
        const char* what;
        Bounds object;
        // A reference, so the views above must outlive the table.
        const DrawOrderView& view;
        bool before;
    } cases[] = {
        {"in front along the view", Box({10, -1, 2}, {12, 1, 4}), above, true},
        {"standing on top, eye above", Box({10, 0, 20}, {12, 2, 24}), above, true},
        {"on top, eye below the chunk", Box({10, 0, 20}, {12, 2, 24}), below, false},
        {"ground under it, eye above", Box({-20, -5, 0}, {52, -4, 60}), above, false},
        {"behind it", Box({10, -1, 50}, {12, 1, 52}), above, false},
        {"dug into it", Box({10, -1, 12}, {12, 1, 16}), above, true},
        {"sunk into it, reaching past it", Box({-20, -6, 0}, {52, -2, 60}), above, false},
        {"on top, looking straight down", Box({10, 0, 20}, {12, 2, 24}), downward, true},
        {"on top, looking straight up", Box({10, 0, 20}, {12, 2, 24}), upward, false},
        {"under it, looking straight up", Box({-20, -5, 0}, {52, -4, 60}), upward, true},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawBeforeChunk(c.object, chunk, c.view), c.before) << c.what;
}

TEST(DrawOrder, NearDistanceOrdersFrontToBack) {
    const DrawOrderView eye{{0, 0, 0}, Vector3::Forward(), false};
    // The nearest point is (0, 0, 3), and the perspective result is its squared distance: 3 * 3 =
    // 9.
    EXPECT_FLOAT_EQ(NearDistance(Box({-1, -1, 3}, {1, 1, 5}), eye), 9.0f);
    EXPECT_FLOAT_EQ(NearDistance(Box({-1, -1, -1}, {1, 1, 1}), eye), 0.0f);  // the eye inside
    const DrawOrderView ortho{{0, 0, 0}, Vector3::Forward(), true};
    // Orthographic depth is signed and not squared, taken at the box's least z along the view, -5
    // rather than -3.
    EXPECT_FLOAT_EQ(NearDistance(Box({-1, -1, -5}, {1, 1, -3}), ortho), -5.0f);  // behind the eye's plane
}

}  // namespace
