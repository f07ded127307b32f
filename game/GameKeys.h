#pragma once
// Keyboard shortcuts for the game scene's buttons: Escape or P pauses and continues, R
// retries from the pause panel, 1–4 choose the camera view, M toggles the sound, T presses a
// level's "Target view" button (a tile-terrain level brings one), H shows and hides the help
// panel, Backspace puts a stuck dozer back at the level's start (one damage).

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "game/PausePanelController.h"
#include "presentation/CameraController.h"

class GameKeys final : public engine::Behaviour {
    TESSVALE_COMPONENT(GameKeys)
public:
    engine::Ref<PausePanelController> pausePanel;
    engine::Ref<CameraController> cameras;
    engine::Ref<engine::GameObject> helpPanel;

    void Reflect(engine::FieldVisitor& v) override {
        v("pausePanel", pausePanel);
        v("cameras", cameras);
        v("helpPanel", helpPanel);
    }
    void Update() override;

private:
    bool paused_ = false;
};
