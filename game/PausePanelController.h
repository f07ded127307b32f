#pragma once
// The game scene's pause panel: slides in and freezes time, slides out and restores it,
// and leads to other scenes (setting the time scale to 1 first, since the scene changer's
// fade waits in scaled time).

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Tween.h"

class PausePanelController final : public engine::Behaviour {
    TESSVALE_COMPONENT(PausePanelController)
public:
    engine::Ref<engine::TweenPosition> pauseTween;

    void Awake() override;

    void Pause();
    void Continue();
    void Hide();
    void GoToScene(const std::string& scene);
    void Retry();
    // Continues and puts the dozer back on its tracks at the level's start (one damage).
    void ResetDozer();

    // Whether the panel is out (paused) rather than hidden.
    bool shown() const { return shown_; }

private:
    bool shown_ = false;
};
