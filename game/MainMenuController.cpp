/*
 * Prepares application-wide display settings, ads, overlay and music when the menu scene starts,
 * then waits for its buttons, which change the scene by name.
 */
#include "game/MainMenuController.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/MusicBox.h"
#include "game/OverlayAccess.h"
#include "game/SceneChanger.h"

using namespace engine;

void MainMenuController::Start() {
    Application::quality().shadowDistance = 120.0f;
    if (SponsorAds* ads = FindSponsorAds())
        ads->SearchForAds();
    else
        Log::Debug("No sponsor ads in this scene; none to look for");
    ShowOverlayMainButton();
    ScreenSettings& screen = Application::screen();
    // Both landscape sides are allowed before automatic rotation is switched on; the portrait
    // settings are not touched here.
    screen.autorotateToLandscapeLeft = true;
    screen.autorotateToLandscapeRight = true;
    screen.orientation = ScreenOrientation::AutoRotation;
    if (MusicBox* music = MusicBox::instance.Get()) music->FadeIn();
}

void MainMenuController::StartButton_OnClick() { SceneChanger::Change("Intro"); }

void MainMenuController::TutorialButton_OnClick() { SceneChanger::Change("Tutorial"); }
