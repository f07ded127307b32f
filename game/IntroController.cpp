/*
 * Runs the intro as one timed sequence. Start hides the screen button, prepares the text, requests
 * the full-screen ad if none was due yet, and starts IntroSequence, which waits for the ad to
 * close before the greeting, the text and finally the button appear. GlobalData::sawAdThisGame
 * carries the ad's state across scenes.
 */
#include "game/IntroController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/AudioManager.h"
#include "game/GlobalData.h"
#include "game/OverlayAccess.h"
#include "game/SceneChanger.h"

using namespace engine;

void IntroController::Reflect(FieldVisitor& v) {
    v("animator", animator);
    v("intro", intro);
    v("introText", introText);
    v("panel", panel);
    v("bodyText", bodyText);
    v("tapText", tapText);
    v("screenButton", screenButton);
}

std::string IntroController::ConvertIntro(const std::string& text) {
    static const std::string marker = "NEWLINE";
    std::string out;
    size_t from = 0;
    // Copies the text before each marker and continues behind it: "OneNEWLINETwo" becomes "One",
    // an empty line, "Two". Without a marker the loop is skipped and the whole text is copied at
    // the end.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, from)) {
        out.append(text, from, at - from).append("\n\n");
        from = at + marker.size();
    }
    return out.append(text, from, std::string::npos);
}

void IntroController::Start() {
    // Hidden until the end of IntroSequence, so a tap cannot leave the scene before the text is
    // shown.
    if (screenButton) screenButton->gameObject()->SetActive(false);
    std::string text = ConvertIntro(intro);
    PlaySound("AmbientPark");
    if (!GlobalData::sawAdThisGame) {
        if (SponsorAds* ads = FindSponsorAds())
            ads->ShowFullScreenAd("FullScreenAd_A");
        else
            Log::Debug("No sponsor ads in this scene; no full-screen ad to show");
        // Set whether or not ads were found, so a later intro does not ask again.
        GlobalData::sawAdThisGame = true;
    }
    // The intro's own ad slots (after the full-screen ad, which the menu's search found).
    if (SponsorAds* ads = FindSponsorAds()) ads->SearchForAds();
    StartCoroutine(IntroSequence(std::move(text)));
}

// Takes the text by value because the coroutine still needs it after Start has returned.
Routine IntroController::IntroSequence(std::string text) {
    while (true) {
        // Looked up again each frame, so the wait also ends when the ads are no longer found.
        SponsorAds* ads = FindSponsorAds();
        if (!ads || !ads->FullScreenAdIsActive()) break;
        co_await NextFrame();
    }
    co_await WaitForSeconds(0.5);

    if (animator) animator->SetTrigger("Greet");
    PlaySound(Random::Value() < 0.5f ? "GuideGreet1" : "GuideGreet2");
    co_await WaitForSeconds(0.5);

    if (panel) panel->Play(true, true);
    if (bodyText) bodyText->Play(true, true);
    if (introText) introText->SetText(text);
    co_await WaitForSeconds(1.0);

    // The tap hint and the button come two seconds of waiting (0.5 + 0.5 + 1.0) after the ad check
    // ends.
    if (tapText) tapText->Play(true, true);
    if (screenButton) screenButton->gameObject()->SetActive(true);
}

void IntroController::GoToScene(const std::string& scene) { SceneChanger::Change(scene); }
