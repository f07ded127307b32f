/*
 * Opens and closes the pause panel by playing its position tween, and pairs each opening with a
 * time scale of 0 and each way out to play or another scene with 1.
 */
#include "game/PausePanelController.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/AudioManager.h"
#include "game/DozerRescue.h"
#include "game/GlobalData.h"
#include "game/SceneChanger.h"

using namespace engine;

void PausePanelController::Awake() { pauseTween = GetComponent<TweenPosition>(); }

void PausePanelController::Pause() {
    if (GlobalData::disablePause) return;
    shown_ = true;
    PlaySound("Pause Slide");
    Time::SetTimeScale(0.0f);
    if (pauseTween) pauseTween->Play(true, true);
}

void PausePanelController::Continue() {
    shown_ = false;
    PlaySound("Pause Slide");
    if (pauseTween) pauseTween->Play(false, true);
    Time::SetTimeScale(1.0f);
}

// Unlike Continue, leaves the time scale alone, so the tutorial's ending can put the panel away
// while it slows time itself.
void PausePanelController::Hide() {
    shown_ = false;
    PlaySound("Pause Slide");
    if (pauseTween) pauseTween->PlayReverse();
}

void PausePanelController::GoToScene(const std::string& scene) {
    PlaySound("Button Press");
    Time::SetTimeScale(1.0f);
    SceneChanger::Change(scene);
}

void PausePanelController::Retry() {
    PlaySound("Button Press");
    Time::SetTimeScale(1.0f);
    Scene* active = Engine::Current().scenes().activeScene();
    SceneChanger::Change(active ? active->name : std::string("Game"));
}

// Continue comes first, so time runs again before the dozer is moved.
void PausePanelController::ResetDozer() {
    Continue();
    RescueDozer();
}
