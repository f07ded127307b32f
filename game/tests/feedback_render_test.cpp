// The "Feedback" scene drawn at 1280 x 720 once its reveal is over: the inspector in the
// scenery at the left, the results panel with its list at the right. With
// SCREENSHOT_DIR set, the frame is also written there as feedback.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Scene.h"
#include "engine/render/tests/GlTestSupport.h"
#include "engine/ui/UiDrawing.h"
#include "game/GlobalData.h"
#include "game/tests/GameTestSupport.h"

namespace {

using namespace engine;

class FeedbackRenderTest : public engine::testing::GlTest {};
using engine::testing::CountNear;

TEST_F(FeedbackRenderTest, ResultsPanelAndInspectorAreOnScreen) {
    RegisterEverything(engine().componentRegistry());
    AttachUiRendering(render());
    GlobalData::Reset();
    const char* names[] = {"EasyStraightPush", "DigTrench",    "EasyCrates", "DigPaintedLane", "EasyTwoPiles",
                           "EasyFillHole",     "HardOpenHole", "HardSlalom", "HardTwoHoles"};
    const Grade grades[] = {Grade::Perfect, Grade::Great, Grade::Good, Grade::Perfect, Grade::Great,
                            Grade::Perfect, Grade::Good,  Grade::OK,   Grade::Great};
    for (int i = 0; i < 9; ++i) GlobalData::levelResults.push_back({names[i], grades[i], i == 2 ? 1 : 0});
    GlobalData::finalGrade = Grade::Great;
    GlobalData::finalDamage = 1;
    GlobalData::perfectScores = 0;  // no offline badge popup over the results
    engine().scenes().LoadBuildList();
    ASSERT_TRUE(engine().scenes().LoadSceneNow("Feedback"));
    Step(300);  // five seconds: the cover has cleared and the reveal is over
    const Texture2D frame = Frame();
    ASSERT_EQ(frame.width(), 1280);
    if (const char* dir = std::getenv("SCREENSHOT_DIR")) {
        std::string error;
        EXPECT_TRUE(WritePng(frame, (std::filesystem::path(dir) / "feedback.png").string(), error)) << error;
    }
    // The off-white panel fills most of the right half; the inspector's orange vest stands at the left.
    const int panelPixels = CountNear(frame, 700, 150, 1100, 550, {247, 247, 242, 255}, 20);
    EXPECT_GT(panelPixels, 400 * 400 / 3);
    EXPECT_GT(CountNear(frame, 100, 200, 450, 600, {250, 115, 46, 255}, 60), 500);
    GlobalData::Reset();
}

}  // namespace
