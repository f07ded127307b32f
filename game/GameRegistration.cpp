#include "game/GameRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/OperationRegistry.h"
#include "game/AudioManager.h"
#include "game/AutoplayDriver.h"
#include "game/BladeHeightIndicator.h"
#include "game/EndPoint.h"
#include "game/FillHole.h"
#include "game/GameController.h"
#include "game/GameKeys.h"
#include "game/GameReport.h"
#include "game/LevelBase.h"
#include "game/LevelCompleteAnimator.h"
#include "game/MusicBox.h"
#include "game/PausePanelController.h"
#include "game/PushTargetArea.h"
#include "game/PushableDirt.h"
#include "game/SceneChanger.h"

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

    // What the game scene's buttons call.
    engine::OperationRegistry& operations = engine::OperationRegistry::Get();
    operations.Add("StartGame_OnClick", &GameController::StartGame_OnClick);
    operations.Add("Pause", &PausePanelController::Pause);
    operations.Add("Continue", &PausePanelController::Continue);
    operations.Add("Hide", &PausePanelController::Hide);
    operations.Add("Retry", &PausePanelController::Retry);
    operations.Add("ResetDozer", &PausePanelController::ResetDozer);
    operations.Add("GoToScene", &PausePanelController::GoToScene);
    operations.Add("ToggleMute", &AudioManager::ToggleMute);
}
