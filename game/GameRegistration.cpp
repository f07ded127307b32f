/*
 * Makes the game's component types known to the engine and binds operation names to the methods
 * that buttons call. Component types go into the registry the caller passes in, while operations
 * go into the shared one from OperationRegistry::Get. A new component or button method of the game
 * needs its own entry in the matching half.
 */
#include "game/GameRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "game/AudioManager.h"
#include "game/AutoplayDriver.h"
#include "game/BindingsPanel.h"
#include "game/BladeHeightIndicator.h"
#include "game/EndPoint.h"
#include "game/FeedbackController.h"
#include "game/FillHole.h"
#include "game/FloatingInstructions.h"
#include "game/GameController.h"
#include "game/GameKeys.h"
#include "game/GameReport.h"
#include "game/IntroController.h"
#include "game/LevelBase.h"
#include "game/LevelCompleteAnimator.h"
#include "game/MainMenuController.h"
#include "game/MapTester.h"
#include "game/MusicBox.h"
#include "game/PausePanelController.h"
#include "game/PushTargetArea.h"
#include "game/PushableDirt.h"
#include "game/ReloadScene.h"
#include "game/SceneChanger.h"
#include "game/SettingsPanel.h"
#include "game/TutorialController.h"

// Only the component registry belongs to the caller: a second call with a different one would add
// all the operations to the shared registry again.
void RegisterGameComponents(engine::ComponentRegistry& registry) {
    registry.Register<GameController>();
    registry.Register<LevelBase>();
    registry.Register<LevelCompleteAnimator>();
    registry.Register<FillHole>();
    registry.Register<PushTargetArea>();
    registry.Register<PushableDirt>();
    registry.Register<EndPoint>();
    registry.Register<AudioManager>();
    registry.Register<MusicBox>();
    registry.Register<SceneChanger>();
    registry.Register<PausePanelController>();
    registry.Register<GameKeys>();
    registry.Register<BladeHeightIndicator>();
    registry.Register<AutoplayDriver>();
    registry.Register<GameReportRecorder>();
    registry.Register<MainMenuController>();
    registry.Register<SettingsPanel>();
    registry.Register<BindingsPanel>();
    registry.Register<IntroController>();
    registry.Register<ReloadScene>();
    registry.Register<TutorialController>();
    registry.Register<FloatingInstructions>();
    registry.Register<MapTester>();
    registry.Register<FeedbackController>();

    // What the game scene's buttons call.
    engine::OperationRegistry& operations = engine::OperationRegistry::Get();
    // The string is the key and the member pointer the target. Nothing ties the two together, so
    // renaming a method leaves its key as it was, and whatever refers to that key keeps its
    // spelling.
    operations.Add("StartGame_OnClick", &GameController::StartGame_OnClick);
    operations.Add("Pause", &PausePanelController::Pause);
    operations.Add("Continue", &PausePanelController::Continue);
    // This name is added again below for FloatingInstructions, as "GoToScene" is for
    // IntroController, so an operation name alone does not identify one method; the class belongs
    // to it.
    operations.Add("Hide", &PausePanelController::Hide);
    operations.Add("Retry", &PausePanelController::Retry);
    operations.Add("ResetDozer", &PausePanelController::ResetDozer);
    operations.Add("GoToScene", &PausePanelController::GoToScene);
    operations.Add("ToggleMute", &AudioManager::ToggleMute);
    operations.Add("Change", &SettingsPanel::Change);
    operations.Add("Listen", &BindingsPanel::Listen);
    operations.Add("ResetBindings", &BindingsPanel::ResetBindings);
    // The menus, the intro, the reload button, the tutorial's signs, the map tester.
    operations.Add("StartButton_OnClick", &MainMenuController::StartButton_OnClick);
    operations.Add("TutorialButton_OnClick", &MainMenuController::TutorialButton_OnClick);
    operations.Add("GoToScene", &IntroController::GoToScene);
    // The cast names the exact signature, the one taking a single string, so that the right
    // LoadScene is chosen should the class have overloads.
    operations.Add("LoadScene", static_cast<void (SceneChanger::*)(const std::string&)>(&SceneChanger::LoadScene));
    operations.Add("Reload", &ReloadScene::Reload);
    operations.Add("Show", &FloatingInstructions::Show);
    operations.Add("Hide", &FloatingInstructions::Hide);
    operations.Add("GradeFirstTask", &MapTester::GradeFirstTask);
    operations.Add("HomeButton_OnClick", &FeedbackController::HomeButton_OnClick);
    operations.Add("RetryButton_OnClick", &FeedbackController::RetryButton_OnClick);
}
