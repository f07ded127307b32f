// The canvas draw list: what a hidden element leaves out.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/UiDrawing.h"
#include "engine/ui/tests/UiTestSupport.h"

using namespace engine;

namespace {

class UiDrawingTest : public engine::testing::UiTest {};

TEST_F(UiDrawingTest, ASubtreeScaledToNothingDrawsNothing) {
    Canvas* canvas = MakeCanvas();
    RectTransform* button = MakeRect("Button", canvas, {120, 120});
    button->gameObject()->AddComponent<Image>();
    // The text renderer keeps a smallest glyph size, so a mark at scale 0 would still leave a dot.
    RectTransform* mark = MakeRect("Mark", button, {100, 100});
    mark->gameObject()->AddComponent<Text>()->text = "K";
    Step();

    UiDrawList shown;
    BuildUiDrawList(shown);
    EXPECT_FALSE(shown.empty());

    button->gameObject()->transform()->SetLocalScale({0, 0, 1});  // parked, as before an appear animation
    Step();
    UiDrawList parked;
    BuildUiDrawList(parked);
    EXPECT_TRUE(parked.empty());
}

}  // namespace
