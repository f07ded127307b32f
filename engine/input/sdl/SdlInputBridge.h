#pragma once
// Feeds the window's raw SDL events into the InputSystem: keys, the mouse as finger 0,
// touch fingers, and a gamepad's sticks as the virtual axes the controls read.

namespace engine {

class InputSystem;

class SdlInputBridge {
public:
    explicit SdlInputBridge(InputSystem& input);
    ~SdlInputBridge();
    // Handles one SDL_Event (passed as an opaque pointer by the window backend).
    void OnEvent(const void* nativeEvent);

private:
    InputSystem& input_;
    bool mouseDown_ = false;
};

}  // namespace engine
