#include "game/HelpKeys.h"

#include "dozer/ControlBindings.h"
#include "engine/ui/Graphic.h"

namespace {

// The first two of an action's keys and its button: "E / Down", "Escape / P / Pad Start".
std::string Keys(const ControlBindings& bindings, ControlAction action) {
    const ActionBinding& b = bindings[action];
    std::string out;
    auto add = [&](engine::KeyCode k) { out += (out.empty() ? "" : " / ") + KeyLabel(k); };
    for (size_t i = 0; i < b.keys.size() && i < 2; ++i) add(b.keys[i]);
    if (b.button != engine::KeyCode::None) add(b.button);
    return out.empty() ? "-" : out;
}

}  // namespace

std::string HelpKeysText() {
    const ControlBindings& b = ControlBindings::Current();
    using A = ControlAction;
    auto pair = [&](A first, A second) { return Keys(b, first) + ",  " + Keys(b, second); };
    std::string out;
    auto line = [&](const std::string& keys, const char* does) { out += keys + "    " + does + "\n"; };
    line(pair(A::DriveForward, A::DriveBack), "drive forward, back");
    line(pair(A::TurnLeft, A::TurnRight), "turn left, right");
    line(pair(A::BladeDown, A::BladeUp), "lower, raise the blade");
    line(pair(A::TwistLeft, A::TwistRight), "twist the blade");
    line("1 - 4", "camera views");
    line("T", "a dig block's target view");
    line(Keys(b, A::Reset), "reset a stuck dozer (one damage)");
    line(Keys(b, A::Pause), "pause        M    sound on / off");
    line(Keys(b, A::Help), "show / hide this help");
    out += "Settings, Controls: keys of your own\n";
    out += "\nOr the sticks: left drives, right works the blade\n";
    out += "(push it down to lower, up to raise); a gamepad's sticks too.";
    return out;
}

std::string HelpHintText() { return Keys(ControlBindings::Current(), ControlAction::Help) + ": keys and help"; }

void ShowHelpKeys(engine::Text* text) {
    if (text) text->SetText(HelpKeysText());
}
