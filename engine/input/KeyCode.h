#pragma once
// Keys the game reads. The window backend maps its own key codes onto these.

#include <string_view>

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    Space, Escape, Return, Backspace, Tab,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // A gamepad's buttons read as keys (face buttons by position: South is A on most pads).
    GamepadSouth, GamepadEast, GamepadWest, GamepadNorth, GamepadStart, GamepadBack,
    GamepadLeftShoulder, GamepadRightShoulder,
    Count
};

// The key's name as written above ("W", "Escape", "Alpha1"); "None" for None and Count.
const char* KeyCodeName(KeyCode key);
// The key named `name` (case-insensitive), or None.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace engine
