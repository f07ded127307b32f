// The interface through the real GL backend: an image and a text show their colours over
// the scene, a faded-out group shows nothing. Coarse pixel checks, not golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Font.h"
#include "engine/render/tests/GlTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiDrawing.h"

using namespace engine;

namespace {

class UiGl : public engine::testing::GlTest {
protected:
    RectTransform* Rect(const char* name, Transform* parent, Vector2 size, Vector2 position) {
        GameObject* object = GameObject::Create(name);
        object->transform()->SetParent(parent, false);
        auto* rect = object->AddComponent<RectTransform>();
        rect->sizeDelta = size;
        rect->SetAnchoredPosition(position);
        return rect;
    }
};

// Share of the pixels in a screen box (top-down rows) for which `test` holds.
template <class F>
float Share(const Texture2D& image, int x0, int y0, int x1, int y1, F test) {
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++total) hits += test(image.GetPixel(x, y));
    return total ? float(hits) / float(total) : 0.0f;
}

TEST_F(UiGl, CanvasImageAndTextShowTheirColours) {
    if (FindFontFile("DejaVuSans.ttf", engine().options().assetsPath).empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    AttachUiRendering(render());
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>();  // 1920 × 1080 reference on a 1280 × 720 window: 2/3
    // A red panel on the left: 600 × 450 units, centred 450 units left of the middle.
    auto* panel = Rect("Panel", root->transform(), {600, 450}, {-450, 0})->gameObject()->AddComponent<Image>();
    panel->color = Color(0.9f, 0.15f, 0.1f);
    // A green word on the right.
    auto* label = Rect("Label", root->transform(), {700, 300}, {450, 0})->gameObject()->AddComponent<Text>();
    label->text = "HELLO";
    label->fontSize = 160;
    label->color = Color(0.1f, 0.85f, 0.2f);
    // A blue panel in a faded-out group over the middle.
    RectTransform* hidden = Rect("Hidden", root->transform(), {300, 300}, {0, 0});
    hidden->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
    hidden->gameObject()->AddComponent<Image>()->color = Color(0.1f, 0.2f, 0.95f);

    const Texture2D image = Frame();
    ASSERT_EQ(image.width(), 1280);
    ASSERT_EQ(image.height(), 720);
    // Panel: (640 - 300 ± 200, 360 ± 150) in pixels.
    auto red = [](Color32 c) { return c.r > 200 && c.g < 70 && c.b < 60; };
    EXPECT_GT(Share(image, 160, 230, 520, 490, red), 0.98f);
    EXPECT_LT(Share(image, 560, 0, 1280, 720, red), 0.001f);
    // Text: green glyph pixels in its box, none outside it; letters leave gaps (not a block).
    auto green = [](Color32 c) { return c.g > 150 && c.r < 90 && c.b < 110; };
    const float inText = Share(image, 790, 320, 1090, 400, green);  // the word, 106 px high, centred at (940, 360)
    EXPECT_GT(inText, 0.15f);
    EXPECT_LT(inText, 0.7f);
    EXPECT_LT(Share(image, 0, 0, 640, 720, green), 0.001f);
    auto blue = [](Color32 c) { return c.b > 200 && c.r < 60; };
    EXPECT_LT(Share(image, 540, 260, 740, 460, blue), 0.001f) << "alpha 0 draws nothing";
    EXPECT_GT(render().lastFrameStats().drawCalls, 0);
    if (const char* out = std::getenv("TESSVALE_UI_SCREENSHOT")) {
        std::string error;
        WritePng(image, out, error);
    }
}

// A font atlas lives on the GPU alone once drawn; a later window (a new GL context) gets
// its pixels made again and draws the same text.
TEST_F(UiGl, AFontAtlasLetGoAfterItsUploadIsMadeAgainForAnotherWindow) {
    if (FindFontFile("DejaVuSans.ttf", engine().options().assetsPath).empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const Texture* atlas = nullptr;
    float shares[2] = {};
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window == 0 ? "first window" : "second window");
        if (window == 1) {
            TearDown();
            SetUp();
        }
        AttachUiRendering(render());
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>();
        auto* label = Rect("Label", root->transform(), {700, 300}, {450, 0})->gameObject()->AddComponent<Text>();
        label->text = "HELLO";
        label->fontSize = 100;
        label->color = Color(0.1f, 0.85f, 0.2f);
        const Texture2D image = Frame();
        auto green = [](Color32 c) { return c.g > 150 && c.r < 90 && c.b < 110; };
        shares[window] = Share(image, 790, 320, 1090, 400, green);
        EXPECT_GT(shares[window], 0.05f);
        // 100 units at 2/3 px a unit: the 67 px text is drawn from the 80 px atlas.
        atlas = Font::Default(engine().options().assetsPath)->Baked(80.0f).atlas().get();
        EXPECT_TRUE(atlas->pixelsReleased());
        EXPECT_GT(atlas->width(), 0);
        EXPECT_GT(atlas->height(), 0);
    }
    EXPECT_NEAR(shares[1], shares[0], 0.005f) << "the second window draws the same glyphs";
}

}  // namespace

namespace {

TEST_F(UiGl, StatisticsLineSharesTheTextPath) {
    if (FindFontFile("DejaVuSansMono.ttf", engine().options().assetsPath).empty())
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    render().SetStatsOverlay(true);
    Frame();
    const Texture2D image = Frame();
    // Light glyphs on a dark panel in the top-left corner, nothing of it further down.
    auto light = [](Color32 c) { return c.r > 180 && c.g > 180 && c.b > 180; };
    const float inLine = Share(image, 0, 0, 420, 40, light);
    EXPECT_GT(inLine, 0.03f);
    EXPECT_LT(inLine, 0.6f);
    EXPECT_LT(Share(image, 0, 60, 1280, 720, light), 0.001f);
}

}  // namespace
