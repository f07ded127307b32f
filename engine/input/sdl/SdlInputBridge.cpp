/*
 * Translates SDL events into InputSystem calls, converting key codes, window coordinates and stick
 * ranges on the way. The constructor ties SDL's text input to the InputSystem's text state and the
 * destructor unties it, while OnEvent handles one event at a time in between. The bridge keeps a
 * reference and writes to it when destroyed, so the InputSystem must outlive it.
 */
#include "engine/input/sdl/SdlInputBridge.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// The ranges rely on SDL and KeyCode both listing these keys consecutively. SDL_SCANCODE_3 is 2
// past SDL_SCANCODE_1, which gives Alpha1 + 2 = Alpha3. SDL places 0 after 9, while KeyCode has it
// before 1, so both zeros are handled in the switch. Unmapped keys become None, which the input
// queue discards.
KeyCode MapKey(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return KeyCode(int(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9)
        return KeyCode(int(KeyCode::Keypad1) + (code - SDL_SCANCODE_KP_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return KeyCode(int(KeyCode::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0:
            return KeyCode::Keypad0;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        default:
            return KeyCode::None;
    }
}

KeyCode MapButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::GamepadSouth;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::GamepadEast;
        case SDL_CONTROLLER_BUTTON_X:
            return KeyCode::GamepadWest;
        case SDL_CONTROLLER_BUTTON_Y:
            return KeyCode::GamepadNorth;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::GamepadStart;
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyCode::GamepadBack;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return KeyCode::GamepadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return KeyCode::GamepadRightShoulder;
        default:
            return KeyCode::None;
    }
}

// Window height in pixels, for flipping SDL's top-left origin to the engine's bottom-left.
int WindowHeight(Uint32 windowId) {
    int w = 0, h = 0;
    // The height stays 0 when the id matches no window.
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    return h;
}

// Stick values with a small dead zone, as [-1, 1].
float StickValue(Sint16 raw) {
    // A raw -32768 comes out slightly below -1, and the input queue clamps it. Values outside the
    // dead zone are not rescaled: 3000 gives about 0.092 and reads as 0, while 3300 gives about
    // 0.101 and passes unchanged.
    const float value = float(raw) / 32767.0f;
    return value > -0.1f && value < 0.1f ? 0.0f : value;
}

}  // namespace

SdlInputBridge::SdlInputBridge(InputSystem& input) : input_(input) {
    // A failure here is only logged; keyboard, mouse and touch don't depend on this subsystem.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Warn("Gamepads unavailable: {}", SDL_GetError());
    // Text events only while a field has the focus (a phone then shows its keyboard).
    input_.onTextInputChanged = [](bool active) {
        if (active)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    };
    // The hook reports changes only, so a state set before this bridge existed has to be applied
    // here once.
    if (input_.textInputActive())
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

SdlInputBridge::~SdlInputBridge() {
    // Cleared so that later text input changes no longer call into SDL through this hook.
    input_.onTextInputChanged = nullptr;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputBridge::OnEvent(const void* nativeEvent) {
    // The pointer is cast unchecked, so the caller must pass a real SDL_Event.
    const SDL_Event& e = *static_cast<const SDL_Event*>(nativeEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats are skipped for key state, since the key is already held. An unmapped key
            // passes None, which the queue drops.
            if (!e.key.repeat) input_.InjectKey(MapKey(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            // Editing keys join the typed text, held-key repeats included.
            if (e.type == SDL_KEYDOWN && input_.textInputActive()) {
                // SDL doesn't deliver these keys as SDL_TEXTINPUT, so they are added as
                // characters. Keypad Enter has no KeyCode of its own but still ends up in the text
                // as a newline.
                if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) input_.InjectText("\b");
                if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
                    input_.InjectText("\n");
            }
            break;
        case SDL_TEXTINPUT:
            if (input_.textInputActive()) input_.InjectText(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can synthesize mouse events from touches. Without this check one finger would
            // show up twice, as finger 0 and under its own id.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Remembered so that motion counts only during a drag. Motion is injected with down =
            // true, so plain hovering would otherwise read as a press.
            mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            // In a window 600 high, a click at y = 100 from the top becomes 500 from the bottom.
            input_.InjectTouch(0, {float(e.button.x), float(WindowHeight(e.button.windowID) - e.button.y)}, mouseDown_);
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                input_.InjectTouch(0, {float(e.motion.x), float(WindowHeight(e.motion.windowID) - e.motion.y)}, true);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            // SDL reports finger positions as fractions of the window, so its size is needed to
            // get pixels. In an 800 by 600 window, (0.25, 0.25) becomes (200, 450).
            if (SDL_Window* window = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(window, &w, &h);
            // Finger ids start after the mouse's 0.
            const int id = 1 + int(e.tfinger.fingerId & 0xFFFF);
            // Down and motion both count as a finger on the screen; InputSystem tells a press from
            // a move by the state it holds.
            input_.InjectTouch(id, {e.tfinger.x * float(w), (1.0f - e.tfinger.y) * float(h)}, e.type != SDL_FINGERUP);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // SDL sends axis and button events only for controllers that have been opened.
            if (SDL_GameControllerOpen(e.cdevice.which)) Log::Info("Gamepad connected");
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const float v = StickValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    input_.InjectGamepadAxis(kLeftStickAxes.x, v);
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // SDL's stick y grows downwards, so it is negated to make up positive: a raw
                    // -32767 is sent as 1. The right stick does the same.
                    input_.InjectGamepadAxis(kLeftStickAxes.y, -v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    input_.InjectGamepadAxis(kRightStickAxes.x, v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    input_.InjectGamepadAxis(kRightStickAxes.y, -v);
                    break;
                // The other axes, such as the triggers, are ignored.
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const KeyCode key = MapButton(e.cbutton.button); key != KeyCode::None)
                input_.InjectKey(key, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

}  // namespace engine
