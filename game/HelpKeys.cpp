/*
 * Builds the help texts by joining key labels from the current bindings with localized
 * descriptions. Keys turns one action into a label list, and HelpKeysText sets one or two such
 * lists before each description, line by line. Nothing is cached, so a call after a rebind shows
 * the new keys, but text already on screen changes only when it is set again.
 */
#include "game/HelpKeys.h"

#include "dozer/ControlBindings.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/OverlayAccess.h"

namespace {

// The first two of an action's keys and its button: "E / Down", "Escape / P / Pad Start".
std::string Keys(const ControlBindings& bindings, ControlAction action) {
    const ActionBinding& b = bindings[action];
    std::string out;
    auto add = [&](engine::KeyCode k) { out += (out.empty() ? "" : " / ") + KeyLabel(k); };
    // A third key and those after it are left out, but the button is still added, so an action
    // shows at most three labels.
    for (size_t i = 0; i < b.keys.size() && i < 2; ++i) add(b.keys[i]);
    if (b.button != engine::KeyCode::None) add(b.button);
    // An action with neither key nor button shows a dash, so its line still has something in the
    // key column.
    return out.empty() ? "-" : out;
}

std::string Localized(const char* key, const char* english) { return LocalizedOr(key, english); }

}  // namespace

std::string HelpKeysText() {
    const ControlBindings& b = ControlBindings::Current();
    using A = ControlAction;
    // Joins two opposite actions for one line, in the same order as the words of its description.
    auto pair = [&](A first, A second) { return Keys(b, first) + ",  " + Keys(b, second); };
    std::string out;
    auto line = [&](const std::string& keys, const char* key, const char* english) {
        out += keys + "    " + Localized(key, english) + "\n";
    };
    line(pair(A::DriveForward, A::DriveBack), "HelpDrive", "drive forward, back");
    line(pair(A::TurnLeft, A::TurnRight), "HelpTurn", "turn left, right");
    line(pair(A::BladeDown, A::BladeUp), "HelpBlade", "lower, raise the blade");
    line(pair(A::TwistLeft, A::TwistRight), "HelpTwist", "twist the blade");
    // The camera, target view and sound keys are literals and do not come from the bindings, so
    // this text has to follow by hand if those keys change.
    line("1 - 4", "HelpCameras", "camera views");
    line("T", "HelpTargetView", "a dig block's target view");
    line(Keys(b, A::Reset), "HelpReset", "reset a stuck dozer (one damage)");
    line(Keys(b, A::Pause), "HelpPause", "pause");
    line("M", "HelpSound", "sound on / off");
    line(Keys(b, A::Help), "HelpHelp", "show / hide this help");
    out += Localized("HelpControls", "Settings, Controls: keys of your own") + "\n\n";
    out += Localized("HelpSticks",
                     "Or the sticks: left drives, right works the blade\n(push it down to lower, up to raise); a "
                     "gamepad's sticks too.");
    return out;
}

std::string HelpHintText() {
    return Keys(ControlBindings::Current(), ControlAction::Help) + ": " + Localized("HelpHint", "keys and help");
}

std::string HelpTitleText() { return Localized("HelpTitle", "Controls"); }

void ShowHelpKeys(engine::Text* text) {
    if (text) text->SetText(HelpKeysText());
}
