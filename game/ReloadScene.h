#pragma once
// A button that starts the game over: the build's first scene, loaded at once, no fade.

#include "engine/core/Behaviour.h"

class ReloadScene final : public engine::Behaviour {
    TESSVALE_COMPONENT(ReloadScene)
public:
    void Reload();
};
