// The autoplay driver's steering: the axes it sends, run through the dozer's track mixing,
// must turn the nose (forward) or the rear (reversing) toward the point, and a turn while
// moving must hold the inner track (the tracks skid round only then); legs are followed by
// aiming a little ahead on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/AutoplayDriver.h"

using engine::Vector3;

namespace {

// The track inputs DozerUserControl makes of the axes (turn speed 1, as in the template, dead zone 0.1, steering
// mirrored while reversing), clamped as the dozer clamps them.
struct Tracks {
    float left = 0.0f;
    float right = 0.0f;
};
Tracks Mix(const AutoplayDriver::Axes& axes) {
    const bool driving = std::abs(axes.drive) >= 0.1f;
    float left = 0.0f, right = 0.0f;
    if (std::abs(axes.turn) >= 0.1f) {
        left = 1.0f * (driving && axes.drive < 0.0f ? -axes.turn : axes.turn);
        right = -left;
    }
    if (driving) {
        left += axes.drive;
        right += axes.drive;
    }
    return {std::clamp(left, -1.0f, 1.0f), std::clamp(right, -1.0f, 1.0f)};
}

int Sign(float v, float eps = 1e-4f) { return v > eps ? 1 : v < -eps ? -1 : 0; }

TEST(AutoplaySteering, TurnsTheNoseOrTheRearTowardThePoint) {
    struct Case {
        Vector3 local;
        bool reverse;
        int motion;  // +1 forward, -1 backward, 0 on the spot
        int yaw;     // +1 clockwise seen from above (the nose swings right, the rear left)
    };
    const Case cases[] = {
        {{0, 0, 10}, false, 1, 0},   {{1, 0, 10}, false, 1, 1},    {{-1, 0, 10}, false, 1, -1},
        {{10, 0, 1}, false, 0, 1},   {{-10, 0, -5}, false, 0, -1}, {{0, 0, -10}, true, -1, 0},
        {{1, 0, -10}, true, -1, -1}, {{-1, 0, -10}, true, -1, 1},  {{10, 0, -1}, true, 0, -1},
        {{-10, 0, 2}, true, 0, 1},
    };
    for (const Case& c : cases) {
        const auto axes = AutoplayDriver::SteerToward(c.local, c.reverse, 8.0f);
        const Tracks t = Mix(axes);
        SCOPED_TRACE(::testing::Message()
                     << "point (" << c.local.x << ", " << c.local.z << ")" << (c.reverse ? " reversing" : ""));
        EXPECT_EQ(Sign(t.left + t.right, 0.05f), c.motion);
        EXPECT_EQ(Sign(t.left - t.right), c.yaw);
        // Turning on the move, one track must stop (or run against the other).
        if (c.motion != 0 && c.yaw != 0)
            EXPECT_LE(std::min(t.left * float(c.motion), t.right * float(c.motion)), 0.0f) << t.left << ", " << t.right;
    }
}

TEST(AutoplaySteering, AimsAheadOnTheLegNoFurtherThanItsEnd) {
    struct Case {
        Vector3 at;
        Vector3 aim;
    };
    const Vector3 from(0, 0, 0), to(0, 0, 10);
    const Case cases[] = {
        {{0, 0, -2}, {0, 0, 3}},      // short of the leg: its start, moved on
        {{2, 0, 4}, {0, 0, 7}},       // off to the side: back onto the leg, ahead
        {{-1, 5, 8.5f}, {0, 0, 10}},  // near its end: the end itself
    };
    for (const Case& c : cases) {
        const Vector3 aim = AutoplayDriver::AimPoint(from, to, c.at, 3.0f);
        EXPECT_NEAR(aim.x, c.aim.x, 1e-4f) << c.at.x << ", " << c.at.z;
        EXPECT_NEAR(aim.z, c.aim.z, 1e-4f) << c.at.x << ", " << c.at.z;
    }
    const Vector3 diagonal = AutoplayDriver::AimPoint({1, 0, 1}, {4, 0, 5}, {1, 0, 1}, 2.5f);
    EXPECT_NEAR(diagonal.x, 2.5f, 1e-4f);
    EXPECT_NEAR(diagonal.z, 3.0f, 1e-4f);
    const Vector3 point = AutoplayDriver::AimPoint(to, to, from, 3.0f);
    EXPECT_NEAR(point.z, 10.0f, 1e-4f) << "a leg of no length aims at its end";
}

}  // namespace
