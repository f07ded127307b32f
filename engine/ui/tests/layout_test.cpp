// Rectangles from anchors, pivots and sizes on two screens, with the canvas scale factor.
#include <gtest/gtest.h>

#include "engine/ui/tests/UiTestSupport.h"

using namespace engine;

namespace {

// Checks the canvas scale factor as plain arithmetic first, then the rectangles that depend on it.
// The layout tests build a small tree under a canvas, change the screen or a scale, and read the
// results back in screen pixels, with y growing upwards. They step no frame between a change and a
// read, so the rectangles have to follow the current values at once.
TEST(CanvasScaler, BlendsWidthAndHeightRatiosInLogSpace) {
    CanvasScaler scaler;  // 1920 × 1080 reference
    struct Case {
        Vector2 screen;
        float match;
        float expected;
    };
    // At 1280 × 720 both ratios are 2/3. At 960 × 1080 the width ratio is 0.5 and the height ratio
    // is 1, so a match of 0.5 gives 2^((-1 + 0) / 2) = 0.7071 and not the plain mean, 0.75.
    const Case cases[] = {
        {{1920, 1080}, 0.0f, 1.0f}, {{1280, 720}, 0.0f, 2.0f / 3.0f}, {{960, 1080}, 0.0f, 0.5f},
        {{960, 1080}, 1.0f, 1.0f},  {{960, 1080}, 0.5f, 0.70710678f},  // halfway between 0.5 and 1 in log2
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.ScaleFor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 2.0f;
    EXPECT_FLOAT_EQ(scaler.ScaleFor({640, 480}), 2.0f);
}

class Layout : public engine::testing::UiTest {};

TEST_F(Layout, AnchorsPivotsAndSizesFollowTheScreenAndScale) {
    Canvas* canvas = MakeCanvas();
    // A bar along the top, 100 units high; a button 200 × 80 near the bottom-right corner; a
    // label inside the button, stretched with 10-unit margins.
    RectTransform* bar = MakeRect("Bar", canvas, {0, 100}, {0, 0}, {0, 1}, {1, 1});
    // With anchors and pivot all on the top edge, position zero hangs the bar down from the top of
    // the screen, from h to h - 100k.
    bar->pivot = {0.5f, 1.0f};
    RectTransform* button = MakeRect("Button", canvas, {200, 80}, {-40, 40}, {1, 0}, {1, 0});
    // Anchor and pivot share the bottom-right corner, so (-40, 40) is the gap to that corner: at
    // scale 1 the button spans x 1680 to 1880 and y 40 to 120.
    button->pivot = {1.0f, 0.0f};
    // Between stretched anchors the size is added to the parent's: 200 - 20 = 180 units wide,
    // centred, which leaves 10 on either side.
    RectTransform* label = MakeRect("Label", button, {-20, -20}, {}, {0, 0}, {1, 1});
    struct Screen {
        int width, height;
        float scale;
    };
    for (const Screen s : {Screen{1920, 1080, 1.0f}, Screen{1280, 720, 2.0f / 3.0f}}) {
        SetScreen(s.width, s.height);
        SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
        const float k = s.scale, w = float(s.width), h = float(s.height);
        EXPECT_NEAR(canvas->scaleFactor(), k, 1e-5f);
        EXPECT_NEAR(canvas->size().x, 1920.0f, 1e-2f);
        EXPECT_NEAR(canvas->pixelSize(), 1.0f / k, 1e-5f);
        const ScreenRect b = bar->GetScreenRect();
        EXPECT_NEAR(b.xMin, 0, 1e-3f);
        EXPECT_NEAR(b.xMax, w, 1e-3f);
        EXPECT_NEAR(b.yMax, h, 1e-3f);
        EXPECT_NEAR(b.yMin, h - 100 * k, 1e-3f);
        const ScreenRect btn = button->GetScreenRect();
        EXPECT_NEAR(btn.xMax, w - 40 * k, 1e-3f);
        EXPECT_NEAR(btn.xMin, w - 240 * k, 1e-3f);
        EXPECT_NEAR(btn.yMin, 40 * k, 1e-3f);
        EXPECT_NEAR(btn.yMax, 120 * k, 1e-3f);
        const ScreenRect l = label->GetScreenRect();
        EXPECT_NEAR(l.xMin, btn.xMin + 10 * k, 1e-3f);
        EXPECT_NEAR(l.xMax, btn.xMax - 10 * k, 1e-3f);
        EXPECT_NEAR(l.yMin, btn.yMin + 10 * k, 1e-3f);
        EXPECT_NEAR(l.yMax, btn.yMax - 10 * k, 1e-3f);
    }
}

TEST_F(Layout, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
    Canvas* canvas = MakeCanvas();
    canvas->GetComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    RectTransform* badge = MakeRect("Badge", canvas, {100, 100}, {50, 0});
    RectTransform* star = MakeRect("Star", badge, {20, 20}, {40, 0});
    badge->transform()->SetLocalScale({2, 2, 1});
    const ScreenRect b = badge->GetScreenRect();  // pivot at (640 + 50, 360)
    // The pivot stays at x = 690 while the half-width of 50 doubles to 100, hence 590 to 790.
    EXPECT_FLOAT_EQ(b.xMin, 590);
    EXPECT_FLOAT_EQ(b.xMax, 790);
    EXPECT_FLOAT_EQ(b.yMin, 260);
    const ScreenRect s = star->GetScreenRect();  // 40 units right of the badge's centre, doubled
    EXPECT_FLOAT_EQ(s.xMin + s.width() / 2, 690 + 80);
    EXPECT_FLOAT_EQ(s.width(), 40);
    EXPECT_FLOAT_EQ(star->ScreenPivot().y, 360);
}

}  // namespace
