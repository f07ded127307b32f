// Scroll views: drags move the content within limits; a flick slows down and stops.
#include <gtest/gtest.h>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/tests/UiTestSupport.h"

using namespace engine;

namespace {

class ScrollTest : public engine::testing::UiTest {
protected:
    ScrollTest() {
        Canvas* canvas = MakeCanvas();  // 1280 × 720: 2/3 of a pixel per unit
        // A 600-unit-high viewport (400 px) over a 1500-unit list (1000 px), anchored at the top.
        RectTransform* view = MakeRect("List", canvas, {600, 600});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        content = MakeRect("Content", view, {0, 1500}, {}, {0, 1}, {1, 1});
        content->pivot = {0.5f, 1.0f};
        RectTransform* row = MakeRect("Row", content, {500, 100}, {0, -50}, {0.5f, 1}, {0.5f, 1});  // the first row
        row->gameObject()->AddComponent<Image>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        Step();
    }
    float ContentTop() const { return content->GetScreenRect().yMax; }
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, DragsMoveTheContentWithinItsLimits) {
    const float viewTop = 360 + 200, viewBottom = 360 - 200;
    EXPECT_FLOAT_EQ(ContentTop(), viewTop);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);

    Finger(1, {640, 300});
    Finger(1, {640, 320});  // the drag begins here, past the threshold
    Finger(1, {640, 500});  // 180 px further up: the list follows the finger
    EXPECT_NEAR(ContentTop(), viewTop + 180, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 180.0f / 600.0f, 1e-4f);
    Finger(1, {640, 1400});  // far beyond the end: the bottom meets the view's bottom
    EXPECT_NEAR(content->GetScreenRect().yMin, viewBottom, 1e-3f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
    Finger(1, {640, 1400}, false);
    Finger(2, {640, 300});
    Finger(2, {640, 0});
    Finger(2, {640, -2000});  // and back past the top
    EXPECT_NEAR(ContentTop(), viewTop, 1e-3f);
    Finger(2, {640, -2000}, false);

    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentTop(), viewTop + 300, 1e-3f);
    EXPECT_NEAR(content->anchoredPosition().y, 450.0f, 1e-2f) << "canvas units: 300 px at 2/3 px per unit";
    // The first row scrolled out above the viewport is clipped: neither drawn there nor hit.
    content->SetAnchoredPosition({0, 150});  // 100 px up
    const ScreenRect row = GameObject::Find("Row")->GetComponent<RectTransform>()->GetScreenRect();
    ASSERT_GT(row.yMin, viewTop);
    EXPECT_EQ(EventSystem::Raycast({640, row.yMin + 10}), nullptr);
    EXPECT_EQ(EventSystem::Raycast({640, viewTop - 10}), GameObject::Find("List"));
    content->SetAnchoredPosition({0, 5000});
    Step();
    EXPECT_NEAR(content->GetScreenRect().yMin, viewBottom, 1e-3f) << "moved out by code, pulled back in";
}

TEST_F(ScrollTest, AFlickKeepsGoingSlowerUntilItStopsOrMeetsTheEnd) {
    Finger(1, {640, 300});
    Finger(1, {640, 315});
    for (int i = 0; i < 4; ++i) Finger(1, {640, 330.0f + 15.0f * float(i)});  // 15 px a frame: 900 px/s
    Finger(1, {640, 375}, false);
    ASSERT_GT(scroll->velocity().y, 300.0f);

    std::vector<float> steps;
    float last = ContentTop();
    for (int i = 0; i < 240 && scroll->velocity().y != 0.0f; ++i) {
        Step();
        steps.push_back(ContentTop() - last);
        last = ContentTop();
    }
    EXPECT_EQ(scroll->velocity().y, 0.0f) << "it comes to rest";
    ASSERT_GT(steps.size(), 10u);
    for (size_t i = 1; i < 10; ++i) EXPECT_LT(steps[i], steps[i - 1]) << "slower every frame, frame " << i;
    EXPECT_GT(ContentTop(), 560 + 75 + 100) << "it went on after the finger let go";
    EXPECT_LE(content->GetScreenRect().yMin, 160 + 1e-3f);

    // A hard flick towards the end stops there.
    scroll->SetVelocity({0, 50000});
    Step(30);
    EXPECT_NEAR(content->GetScreenRect().yMin, 160, 1e-3f);
    EXPECT_EQ(scroll->velocity().y, 0.0f);
}

}  // namespace
