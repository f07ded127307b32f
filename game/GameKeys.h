#pragma once
// Keyboard and gamepad shortcuts for the game scene's buttons. The bound keys of the pause,
// reset and help actions (Escape, P or the gamepad's Start; Backspace; H by default) pause and
// continue, put a stuck dozer back at the level's start (one damage; on the pause panel too)
// and show the help panel with the bound keys; on the pause panel Return continues, R retries,
// Q goes to the main menu (gamepad South, West, Back); 1–4 choose the camera view, M toggles
// the sound, T presses a level's "Target view" button (a tile-terrain level brings one). The
// game pauses when its window loses the focus.

#include <optional>

#include "dozer/ControlBindings.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Graphic.h"
#include "game/PausePanelController.h"
#include "presentation/CameraController.h"

class GameKeys final : public engine::Behaviour {
    TESSVALE_COMPONENT(GameKeys)
public:
    engine::Ref<PausePanelController> pausePanel;
    engine::Ref<CameraController> cameras;
    engine::Ref<engine::GameObject> helpPanel;
    engine::Ref<engine::Text> helpText;  // rewritten with the bound keys whenever the help opens
    engine::Ref<engine::Text> helpHint;  // "H: keys and help", with the bound key
    engine::Ref<engine::Text> helpTitle;

    void Reflect(engine::FieldVisitor& v) override {
        v("pausePanel", pausePanel);
        v("cameras", cameras);
        v("helpPanel", helpPanel);
        v("helpText", helpText);
        v("helpHint", helpHint);
        v("helpTitle", helpTitle);
    }
    void Update() override;

private:
    bool focused_ = true;
    std::optional<ControlBindings> shownBindings_;  // what the hint shows
    bool wasPaused_ = false;
};
