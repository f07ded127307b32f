#pragma once
// A script of player input: one step a line, read before the game starts. The format is
// documented in README.md ("Scripted input"); in short:
//
//   # a comment (also after a step)
//   wait 2s | wait 30f                      game-clock seconds (unscaled) or frames
//   wait scene Game [timeout 10s]           until the active scene is Game
//   wait load Game [timeout 10s]            until Game is loaded anew (after this step began)
//   wait active PATH [timeout 10s]          until the object is active in the hierarchy
//   wait text PATH "words" [timeout 10s]    until its text contains "words"
//   wait tappable PATH [timeout 10s]        until a tap on the element would land
//   tap PATH                                press and release on the element's rectangle
//   type PATH "text"                        tap an input field, then type into it
//   key press|down|up KEY                   KeyCode names: W, Escape, Alpha1, GamepadStart
//   key hold KEY DURATION
//   axis NAME VALUE [for DURATION]          a gamepad axis by name (back to 0 after it)
//   stick left|right X Y [for DURATION]     a gamepad stick (left: Turn/Drive)
//   touch X Y                               a tap at screen pixels (bottom left origin)
//   drag X1 Y1 X2 Y2 DURATION               one finger
//   pinch X Y FROM TO DURATION              two fingers about (X, Y), FROM apart to TO apart
//   expect text PATH "words" | expect scene NAME | expect object PATH | expect no object PATH
//   screenshot FILE
//   quit
//
// PATH names an object from its root: Canvas/PausePanel/Retry; quote it when a name holds a
// space ("Canvas/Target View/Toggle").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Vector2.h"
#include "engine/input/KeyCode.h"

namespace engine {

// A length of time in seconds of the game clock (unscaled) or in frames.
struct ScriptDuration {
    double amount = 0.0;
    bool frames = false;
};

struct ScriptStep {
    enum class Kind {
        Wait,
        WaitScene,
        WaitLoad,
        WaitActive,
        WaitText,
        WaitTappable,
        Tap,
        Type,
        KeyPress,
        KeyDown,
        KeyUp,
        KeyHold,
        Axis,
        Stick,
        Touch,
        Drag,
        Pinch,
        ExpectText,
        ExpectScene,
        ExpectObject,
        ExpectNoObject,
        Screenshot,
        Quit
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string source;  // the line as written, for messages
    std::string target;  // object path, scene name, axis name, file
    std::string text;    // text to type or look for
    KeyCode key = KeyCode::None;
    bool rightStick = false;
    Vector2 from, to;     // points (touch, drag); pinch: the centre in `from`
    float value = 0.0f;   // axis value; pinch: start spread
    float value2 = 0.0f;  // pinch: end spread
    std::optional<ScriptDuration> duration;
    ScriptDuration timeout{10.0, false};
};

struct Script {
    std::string name;  // file name, for messages
    std::vector<ScriptStep> steps;
};

struct ScriptParseError {
    int line = 0;
    std::string reason;
};

// Parses a script. On failure returns nothing and sets `error` to the first bad line.
std::optional<Script> ParseScript(std::string_view text, std::string name, ScriptParseError& error);

}  // namespace engine
