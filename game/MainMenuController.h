#pragma once
// The main menu: at the scene's start it sets the shadow distance, asks the sponsor ads to
// look for their content, shows the overlay's main button, allows landscape rotation and
// fades the music in; its buttons lead to the intro (and the game) and to the tutorial.

#include "engine/core/Behaviour.h"

class MainMenuController final : public engine::Behaviour {
    TESSVALE_COMPONENT(MainMenuController)
public:
    void Start() override;

    void StartButton_OnClick();
    void TutorialButton_OnClick();
};
