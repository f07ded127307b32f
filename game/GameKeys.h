#pragma once
// Keyboard and gamepad shortcuts for the game scene's buttons: Escape, P or the gamepad's Start
// pause and continue; on the pause panel Return continues, R retries, Q goes to the main
// menu (gamepad South, West, Back) and Backspace resets the dozer; 1–4 choose the camera view,
// M toggles the sound, T presses a level's "Target view" button (a tile-terrain level brings
// one), H shows and hides the help panel, and Backspace while driving puts a stuck dozer back
// at the level's start (one damage). The game pauses when its window loses the focus.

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
    bool focused_ = true;
};
