#pragma once
// Buttons that show, hide or toggle the object this behaviour sits on (a panel).

#include "engine/core/Behaviour.h"

class SetActive final : public engine::Behaviour {
    TESSVALE_COMPONENT(SetActive)
public:
    void True() { gameObject()->SetActive(true); }
    void False() { gameObject()->SetActive(false); }
    // Inverts the object's own flag, not its parents'.
    void Toggle() { gameObject()->SetActive(!gameObject()->activeSelf()); }
};
