#pragma once
// Presses the button on its object when one of its keys goes down (keyboard keys or a
// gamepad's buttons, by name: "Return", "Space", "GamepadSouth"), so menus work without a
// pointer. Only while the button could take a tap: shown, interactable, not under a faded group.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class KeyPress final : public engine::Behaviour {
    TESSVALE_COMPONENT(KeyPress)
public:
    std::vector<std::string> keys;

    void Reflect(engine::FieldVisitor& v) override { v("keys", keys); }
    void Update() override;
};
