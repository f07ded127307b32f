// The frame cap a window run gets: the one asked for, else the player's setting, else the
// display's rate, else 60.
#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace {

TEST(FramePacer, TheCapIsTheOneAskedForElseTheSettingElseTheDisplaysRateElseSixty) {
    struct Case {
        double requested;
        int setting;
        int display;
        double cap;
    } cases[] = {{-1.0, -1, 144, 144.0}, {-1.0, -1, 0, 60.0},   {0.0, -1, 144, 0.0}, {30.0, -1, 144, 30.0},
                 {90.0, -1, 0, 90.0},    {-1.0, 30, 144, 30.0}, {-1.0, 0, 144, 0.0}, {90.0, 30, 144, 90.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "asked " << c.requested << ", setting " << c.setting << ", display " << c.display);
        EXPECT_EQ(FramePacer::CapFor(c.requested, c.setting, c.display), c.cap);
    }
    // No cap: returns at once, whenever the frame began.
    FramePacer(0.0).Wait(std::chrono::steady_clock::now() + std::chrono::hours(1));
}

}  // namespace
