/*
 * Polls the key names each frame and presses the button for the first one that just went down,
 * unless keys are being rebound.
 */
#include "presentation/KeyPress.h"

#include <algorithm>

#include "dozer/ControlBindings.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

using namespace engine;

void KeyPress::Update() {
    auto* button = GetComponent<Button>();
    if (!button || !button->interactable || !GroupsAllowInput(gameObject()) || TakingKeysForRebinding()) return;
    for (const std::string& name : keys) {
        const KeyCode key = KeyCodeFromName(name);
        if (key == KeyCode::None) {
            Log::Warn("KeyPress on '{}': no key named '{}'", gameObject()->name(), name);
            // Erasing invalidates `name` and the loop, hence the return; the other keys are
            // checked again next frame.
            keys.erase(std::find(keys.begin(), keys.end(), name));
            return;
        }
        if (Input::GetKeyDown(key)) {
            button->Press();
            return;
        }
    }
}
