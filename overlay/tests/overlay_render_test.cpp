// The overlay drawn over the main menu at 1280 x 720: the sign-in form in English and in
// Spanish, the offline bronze badge, the platform menu of a signed-in player. With
// SCREENSHOT_DIR set, the frames are also written there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Scene.h"
#include "engine/render/tests/GlTestSupport.h"
#include "engine/ui/UiDrawing.h"
#include "app/Registration.h"
#include "net/CurrentTrellan.h"
#include "net/WebComms.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/OKVLocalizationManager.h"
#include "overlay/tests/OverlayFixture.h"

namespace Orvane::Kestrava::testing {
namespace {

using engine::Color32;
using engine::Texture2D;

class OverlayRenderTest : public engine::testing::GlTest {
protected:
    // The player's data and the manager instances are static and would reach the next test. They
    // are cleared before the base class takes its own part down.
    void TearDown() override {
        Net::WebComms::accessToken.clear();
        Net::CurrentTrellan::ClearTrellan();
        KestravaUIManager::instance.Reset();
        OKVLocalizationManager::instance.Reset();
        BadgeController::instance.Reset();
        ResetOverlayState();
        GlTest::TearDown();
    }
    void Save(const Texture2D& frame, const char* name) {
        if (const char* dir = std::getenv("SCREENSHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(engine::WritePng(frame, (std::filesystem::path(dir) / name).string(), error)) << error;
        }
    }
};

// The rectangle takes in x0 and y0 but not x1 and y1. A pixel counts when red, green and blue each
// lie within the tolerance; alpha is ignored. For red 33 and tolerance 30, values from 3 to 63
// pass.
int CountNear(const Texture2D& frame, int x0, int y0, int x1, int y1, Color32 colour, int tolerance) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color32 p = frame.GetPixel(x, y);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance)
                ++count;
        }
    return count;
}

// The comparison is exact: a difference of one in a single colour channel counts the pixel. Both
// frames must cover the rectangle.
int CountDifferent(const Texture2D& a, const Texture2D& b, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) ++count;
        }
    return count;
}

TEST_F(OverlayRenderTest, SignInFormInEnglishAndSpanishTheBadgeAndTheMenu) {
    ResetOverlayState();
    // The components are registered before the scene loads, so that they are known when it is
    // built.
    RegisterAllComponents(engine().componentRegistry());
    AttachUiRendering(render());
    engine::PlatformServices::Get().settings().rootUrl = "https://platform.example.test";
    engine().scenes().LoadBuildList();
    ASSERT_TRUE(engine().scenes().LoadSceneNow("MainMenu"));
    Step(100);  // the cover has cleared, the main button has appeared
    KestravaUIManager& overlay = *KestravaUIManager::instance;

    // The region checked in this frame is 110 by 100, or 11000 pixels, and more than 2000 must be
    // near teal.
    const Texture2D idle = Frame();
    Save(idle, "overlay-button.png");
    // The teal main button near the top-right corner.
    EXPECT_GT(CountNear(idle, 980, 10, 1090, 110, {33, 133, 140, 255}, 30), 2000);

    overlay.MainButton_OnTap();
    Step(18);
    // The region checked in this frame is 280 by 320, or 89600 pixels. More than a third, 29866
    // after integer division, must be card colour, which leaves room for fields and texts.
    const Texture2D english = Frame();
    Save(english, "overlay-signin-en.png");
    // The off-white card of the form fills the middle of the screen.
    EXPECT_GT(CountNear(english, 500, 200, 780, 520, {247, 247, 242, 255}, 12), 280 * 320 / 3);

    OKVLocalizationManager::instance->SetGameLanguage(Language::SPANISH);
    Step(2);
    const Texture2D spanish = Frame();
    Save(spanish, "overlay-signin-es.png");
    // Nothing but the language was switched between the two frames, so the differing pixels are
    // put down to the texts.
    EXPECT_GT(CountDifferent(english, spanish, 420, 140, 860, 620), 500) << "the texts changed";

    overlay.ShowOfflineBronzeBadge();
    Step(18);
    const Texture2D badge = Frame();
    Save(badge, "overlay-badge-es.png");
    // The bronze medal in the popup.
    EXPECT_GT(CountNear(badge, 560, 150, 720, 330, {205, 127, 50, 255}, 30), 1000);

    // Continue on the offline badge opens the sign-in prompt, which is hidden next. The overlay is
    // then closed, so that the main button can open it again for a signed-in player.
    overlay.BadgePopupContinueButton_OnTap();
    overlay.HideSignInPrompt();
    overlay.CloseOverlay();
    OKVLocalizationManager::instance->SetGameLanguage(Language::ENGLISH);
    // The sign-in is made by filling the static fields, without a service. The names must be set
    // before GetInitials reads them.
    Net::CurrentTrellan::firstName = "Ana";
    Net::CurrentTrellan::lastName = "Lee";
    Net::CurrentTrellan::trid = "p1";
    Net::WebComms::accessToken = "shown-only-in-memory";
    overlay.kestravaButton->SetInitialsText(Net::CurrentTrellan::GetInitials());
    overlay.kestravaButton->ShowInitials();
    Step(18);
    // The same call that opened the form now opens the menu, since a player is signed in.
    overlay.MainButton_OnTap();
    Step(18);
    const Texture2D menu = Frame();
    Save(menu, "overlay-menu-en.png");
    // The bar is a quarter of the 89600 pixels, 22400, lower than the third asked of the form.
    EXPECT_GT(CountNear(menu, 500, 200, 780, 520, {247, 247, 242, 255}, 12), 280 * 320 / 4);
}

}  // namespace
}  // namespace Orvane::Kestrava::testing
