#pragma once
// Player input as the game reads it: keys held / pressed / released this frame, touches
// (the mouse acts as one touch on the desktop), and named virtual axes that on-screen
// sticks and gamepads write and the controls read.
//
// Backends (the window, tests, scripts, replays) feed raw events into the InputSystem's
// queue; BeginFrame turns them into this frame's state, so every behaviour sees the same
// input all frame. Nothing is lost between frames: a key, button or finger changes at most
// once per frame, and a later change of the same one waits for the next frame (a press and
// release between two frames reads as down this frame and up the next).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger, in screen pixels with the origin at the bottom left.
struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// A named axis in [-1, 1] that one writer owns (a stick) and anyone reads.
class VirtualAxis {
public:
    explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    float GetValue() const { return value_; }
    void Update(float value);

private:
    std::string name_;
    float value_ = 0.0f;
};

// One raw event as a backend delivers it.
struct InputEvent {
    enum class Kind : uint8_t { Key, Touch, Axis, Text };
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;  // Key
    bool down = false;            // Key; Touch (false lifts the finger)
    int finger = 0;               // Touch
    Vector2 position;             // Touch, screen pixels
    std::string name;             // Axis: the gamepad axis; Text: the typed UTF-8
    float value = 0.0f;           // Axis
    bool operator==(const InputEvent&) const = default;
};

class InputSystem final : public EngineSubsystem {
public:
    static InputSystem* Get();

    // Raw events from a backend; they take effect at the next frame.
    void Inject(InputEvent event);
    void InjectKey(KeyCode key, bool down);
    void InjectTouch(int fingerId, Vector2 position, bool down);  // down=false lifts the finger
    void InjectGamepadAxis(std::string_view axisName, float value);
    // Typed text (UTF-8). Backspace arrives as "\b" and Return as "\n", so one string
    // carries a frame's editing in the order it was typed.
    void InjectText(std::string_view utf8);

    void BeginFrame() override;
    // How many frames the input system has begun; an event injected now belongs to frame
    // framesBegun() + 1.
    uint64_t framesBegun() const { return framesBegun_; }

    // Recording: called with every event accepted into the queue and the frame it belongs to.
    std::function<void(uint64_t frame, const InputEvent& event)> onEventQueued;
    // Replaying: while a feed is set, live events (Inject) are ignored and the feed is asked
    // at the start of every frame to queue that frame's events through InjectFromFeed.
    void SetFeed(std::function<void(uint64_t frame, InputSystem& input)> feed) { feed_ = std::move(feed); }
    void InjectFromFeed(InputEvent event);

    // This frame's state.
    bool GetKey(KeyCode key) const { return held_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return held_[Index(key)] && !previous_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return !held_[Index(key)] && previous_[Index(key)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    // The text typed since the last frame ("\b" backspace, "\n" Return).
    const std::string& inputString() const { return inputString_; }

    // Text entry: a focused field asks for it (a phone shows its keyboard); the window
    // backend follows through `onTextInputChanged`.
    void StartTextInput();
    void StopTextInput();
    bool textInputActive() const { return textInputActive_; }

    // A screen taking the next key for itself (a rebinding): shortcuts stand aside while it
    // waits and for the frame it took the key in.
    void SetKeysCaptured(bool captured) {
        if (keysCaptured_ && !captured) releasedInFrame_ = framesBegun_;
        keysCaptured_ = captured;
    }
    bool keysCaptured() const { return keysCaptured_ || releasedInFrame_ == framesBegun_; }
    std::function<void(bool active)> onTextInputChanged;

    // Virtual axes. Registering a name that exists replaces nothing and logs an error.
    std::shared_ptr<VirtualAxis> RegisterVirtualAxis(std::string name);
    void UnRegisterVirtualAxis(std::string_view name);
    bool AxisExists(std::string_view name) const;
    // The axis value, or the gamepad's value for that name when larger; 0 when neither exists.
    float GetAxis(std::string_view name) const;

private:
    static size_t Index(KeyCode key) { return size_t(key); }
    struct Finger {
        Vector2 position;
        bool down = false;
    };

    void Queue(InputEvent event);
    void ApplyQueue();

    std::vector<InputEvent> queue_;  // in arrival order; what waits for a later frame stays
    uint64_t framesBegun_ = 0;
    std::function<void(uint64_t, InputSystem&)> feed_;
    std::array<bool, size_t(KeyCode::Count)> held_{};
    std::array<bool, size_t(KeyCode::Count)> previous_{};
    std::map<int, Finger> fingers_;         // raw finger state, as of the events applied
    std::map<int, Vector2> lastPositions_;  // positions at the previous frame
    std::vector<Touch> touches_;
    std::string inputString_;
    bool textInputActive_ = false;
    bool keysCaptured_ = false;
    uint64_t releasedInFrame_ = UINT64_MAX;
    std::map<std::string, std::shared_ptr<VirtualAxis>, std::less<>> axes_;
    std::map<std::string, float, std::less<>> gamepadAxes_;
};

// The virtual axes a gamepad's sticks drive: x, then y (up positive). The window's gamepad
// and scripted sticks both go through these names.
struct GamepadStickAxes {
    const char* x;
    const char* y;
};
inline constexpr GamepadStickAxes kLeftStickAxes{"Turn", "Drive"};
inline constexpr GamepadStickAxes kRightStickAxes{"PlowTwist", "PlowControl"};

// Static facade over the running engine's InputSystem; reads as "no input" without one.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static int touchCount();
    static Touch GetTouch(int index);
    static std::string inputString();
};

// The registry of named virtual axes.
class CrossPlatformInput {
public:
    static std::shared_ptr<VirtualAxis> RegisterVirtualAxis(std::string name);
    static void UnRegisterVirtualAxis(std::string_view name);
    static bool AxisExists(std::string_view name);
    static float GetAxis(std::string_view name);
};

}  // namespace engine
