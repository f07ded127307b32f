/*
 * Runs the driving lesson as a sequence of stages. Start places the dozer and launches the arrival
 * routine, which ends in the Intro stage; from there Update watches the player's input and starts
 * one coroutine per lesson, and the coroutines play the hints and move the stage on. Once the
 * stage is Done, EndPointHit can end the level and load the main menu. A copy that fails to claim
 * the single instance does none of this on its own.
 */
#include "game/TutorialController.h"

#include "dozer/DozerController.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleInstance.h"
#include "game/AudioManager.h"
#include "game/FloatingInstructions.h"
#include "game/DozerSwitches.h"
#include "game/GlobalData.h"
#include "game/OverlayAccess.h"
#include "game/PausePanelController.h"
#include "game/PlowSound.h"
#include "game/SceneChanger.h"
#include "game/SlowTime.h"
#include "presentation/OrbitCamera.h"
#include "tasks/Task.h"

using namespace engine;

Ref<TutorialController> TutorialController::instance;

namespace {
void CameraInteraction(bool on) {
    if (auto* camera = GameObject::FindObjectOfType<OrbitCamera>()) camera->interactionEnabled = on;
}
}  // namespace

void TutorialController::Reflect(FieldVisitor& v) {
    v("leftStickTween", leftStickTween);
    v("rightStickTween", rightStickTween);
    v("greatTween", greatTween);
    v("leftStickText", leftStickText);
    v("rightStickText", rightStickText);
    v("goDriveText", goDriveText);
    v("gameControlsTween", gameControlsTween);
    v("dozer", dozer);
    v("level", level);
}

void TutorialController::Start() {
    if (!engine::ClaimSingleInstance(instance, this)) return;
    registered_ = true;
    if (dozer && level && level->dozerStartPos) {
        Transform* start = level->dozerStartPos.Get();
        dozer->transform()->SetPositionAndRotation(start->position(), start->rotation());
    } else {
        Log::Warn("TutorialController: no dozer or level start point; the dozer stays where it is");
    }
    CameraInteraction(true);
    currentStep = TutStage::Start;
    // Plays every hint backwards, so that each lesson can bring in its own with PlayForward.
    for (Tween* hint : std::initializer_list<Tween*>{leftStickTween.Get(), rightStickTween.Get(), greatTween.Get(),
                                                     leftStickText.Get(), rightStickText.Get(), goDriveText.Get()})
        if (hint) hint->PlayReverse();
    StartCoroutine(StartSequence());
    HideOverlayMainButton();
}

void TutorialController::OnDestroy() {
    // A rejected copy must not clear the reference to the live controller.
    if (registered_ && instance.Get() == this) instance.Reset();
}

Routine TutorialController::StartSequence() {
    SetCanDrive(dozer.Get(), true);
    if (dozer) SetPlowSound(dozer->plowControl.Get(), false);
    // These waits run in real time, so a pause does not hold up the arrival; the engine sound
    // starts 2.5 seconds after the routine does. The lessons' own waits use scaled time and stop
    // with it.
    co_await WaitForSecondsRealtime(0.5);
    PlaySound("DozerStart");
    co_await WaitForSecondsRealtime(2.0);
    EngineSound(dozer.Get(), true);
    if (dozer) SetPlowSound(dozer->plowControl.Get(), true);
    currentStep = TutStage::Intro;
}

void TutorialController::Update() {
    if (!registered_) return;
    switch (currentStep) {
    case TutStage::Intro:
        // The stage stays at Intro for the second that IntroLesson waits, so without this flag a
        // new lesson would start every frame.
        if (!introStarted_) {
            introStarted_ = true;
            StartCoroutine(IntroLesson());
        }
        break;
    case TutStage::LeftStick:
        // Adds up only time with drive input. Two bursts of 0.6 seconds reach 1.2 and pass, with
        // any pause between them.
        if (dozer && dozer->TotalAccelInput() != 0.0f) timeOfDriving += Time::deltaTime();
        if (timeOfDriving > 1.0f && !leftEndingStarted_) {
            // Needed because the stage remains LeftStick for the three seconds of praise in
            // LeftStickEnding.
            leftEndingStarted_ = true;
            StartCoroutine(LeftStickEnding());
        }
        break;
    case TutStage::RightStick: {
        const bool bladeDown = dozer && dozer->bladeControl && dozer->bladeControl->bladeDown;
        // The blade must be seen down first and raised afterwards; a blade that was up all along
        // does not count.
        if (bladeDown)
            down = true;
        else if (down)
            up = true;
        if (up && down) {
            // Leaving the stage before the coroutine starts means no separate started flag is
            // needed. It also lets the player reach the end point while the closing hints still
            // play.
            currentStep = TutStage::Done;
            StartCoroutine(ClosingLesson());
        }
        break;
    }
    default:
        break;
    }
}

Routine TutorialController::IntroLesson() {
    co_await WaitForSeconds(1.0);
    if (leftStickTween) leftStickTween->PlayForward();
    if (leftStickText) leftStickText->PlayForward();
    currentStep = TutStage::LeftStick;
}

Routine TutorialController::LeftStickEnding() {
    if (leftStickText) leftStickText->PlayReverse();
    if (greatTween) greatTween->PlayForward();
    co_await WaitForSeconds(3.0);
    currentStep = TutStage::RightStick;
    if (rightStickTween) rightStickTween->PlayForward();
    if (rightStickText) rightStickText->PlayForward();
}

Routine TutorialController::ClosingLesson() {
    if (rightStickText) rightStickText->PlayReverse();
    if (greatTween) greatTween->Play(true, true);
    co_await WaitForSeconds(3.0);
    if (goDriveText) goDriveText->PlayForward();
    co_await WaitForSeconds(3.0);
    if (goDriveText) goDriveText->PlayReverse();
    // Kept as references because signs may be destroyed during the waits between them; each is
    // tested before it is shown.
    std::vector<Ref<FloatingInstructions>> signs;
    for (FloatingInstructions* sign : GameObject::FindObjectsOfType<FloatingInstructions>()) signs.emplace_back(sign);
    for (size_t i = 0; i < signs.size(); ++i) {
        // The first sign appears at once and the rest 0.1 seconds apart, so the fifth comes after
        // about 0.4 seconds.
        if (i > 0) co_await WaitForSeconds(0.1);
        if (signs[i]) signs[i]->Show();
    }
}

void TutorialController::EndPointHit() {
    // Ignores the end point until both lessons are done, and ignores repeated hits after the
    // first.
    if (currentStep != TutStage::Done || hitEnd) return;
    hitEnd = true;
    if (gameControlsTween) gameControlsTween->PlayReverse();
    EngineSound(dozer.Get(), false);
    CameraInteraction(false);
    SetCanDrive(dozer.Get(), false);
    // Set before the slow-down: pausing and continuing would put the time scale back to 1 in the
    // middle of it.
    GlobalData::disablePause = true;
    if (auto* panel = GameObject::FindObjectOfType<PausePanelController>(true)) panel->Hide();

    StartCoroutine(SlowTimeToCrawl());
    if (level) level->PlayLevelHide();
    // Only the fade is used here; SceneChanger's own loading waits in scaled time, which is about
    // to drop to a hundredth of normal speed.
    if (SceneChanger* changer = SceneChanger::instance.Get()) changer->FadeIn();
    Task::DeferredCall(2.0f, [] {
        // Restores normal speed before loading, so the menu does not start at the crawl
        // SlowTimeToCrawl leaves behind.
        Time::SetTimeScale(1.0f);
        Engine::Current().scenes().LoadScene("MainMenu");
    });
}
