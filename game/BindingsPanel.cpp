/*
 * Rebinds controls through one piece of state, listening_: tapping a row sets it, Update polls for
 * the next code to go down, and Take rebinds, saves and ends the wait. While a wait lasts, the
 * flag set by SetTakingKeysForRebinding stays on, so Listen, Take, ResetBindings and OnDisable
 * each turn it off when they end one. ShowValues redraws the texts from listening_, message_ and
 * the bindings after each change.
 */
#include "game/BindingsPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/AudioManager.h"
#include "game/OverlayAccess.h"

using namespace engine;

namespace {

std::string Label(const std::string& key, const char* english) { return LocalizedOr(key, english); }

// Indexed by the number of the ControlAction, so the order must match the enum. A list that is too
// short still compiles and leaves null pointers at its end.
constexpr std::array<const char*, kControlActionCount> kEnglish = {
    "Drive forward", "Drive back",  "Turn left",   "Turn right", "Blade down", "Blade up",
    "Twist left",    "Twist right", "Reset dozer", "Pause",      "Help"};

}  // namespace

std::string ActionLabel(ControlAction action) {
    if (size_t(action) >= kControlActionCount) return "";
    return Label(std::string("Action") + ControlActionName(action), kEnglish[size_t(action)]);
}

void BindingsPanel::Reflect(FieldVisitor& v) {
    v("rows", rows);
    v("messageText", messageText);
    v("titleText", titleText);
    v("defaultsText", defaultsText);
    v("backText", backText);
}

void BindingsPanel::OnEnable() {
    listening_.reset();
    message_.clear();
    ShowValues();
}

// The flag lives outside this object, so closing the panel in the middle of a wait has to clear it
// here.
void BindingsPanel::OnDisable() {
    if (listening_) SetTakingKeysForRebinding(false);
    listening_.reset();
}

void BindingsPanel::Update() {
    if (!listening_) return;
    // The scan stops at the first code that went down this frame, so of two pressed together the
    // lower-numbered one is taken.
    for (int code = int(KeyCode::None) + 1; code < int(KeyCode::Count); ++code)
        if (Input::GetKeyDown(KeyCode(code))) {
            Take(KeyCode(code));
            return;
        }
}

void BindingsPanel::Listen(const std::string& actionName) {
    const auto action = ControlActionFromName(actionName);
    if (!action) {
        Log::Warn("Bindings: no action called \"{}\"", actionName);
        return;
    }
    PlaySound("Button Press");
    // An empty listening_ never equals an action, so this holds only for a second tap on the
    // waiting row. Tapping a different row moves the wait there and leaves the flag on.
    if (listening_ == action) {  // the same row again: keep what it had
        listening_.reset();
        SetTakingKeysForRebinding(false);
        message_.clear();
    } else {
        listening_ = action;
        SetTakingKeysForRebinding(true);
        message_ = ActionLabel(*action) + ": " + Label("BindingsPress", "press a key or a gamepad button");
    }
    ShowValues();
}

void BindingsPanel::Take(KeyCode code) {
    if (!listening_) return;
    const ControlAction action = *listening_;
    // The wait ends whatever the outcome, so after a refused key the row must be tapped again. The
    // action is copied out first because reset() empties the optional.
    listening_.reset();
    SetTakingKeysForRebinding(false);
    // Rebind works on a local copy, and only the swapped and bound outcomes reach Save().
    ControlBindings bindings = ControlBindings::Current();
    const RebindResult result = bindings.Rebind(action, code);
    const std::string key = KeyLabel(code);
    switch (result.outcome) {
        case RebindResult::Outcome::Refused:
            message_ = key + ": " + Label("BindingsKept", "kept for the game's own use; nothing changed");
            Log::Info("Bindings: {} refused for {}", KeyCodeName(code), ControlActionName(action));
            break;
        case RebindResult::Outcome::Unchanged:
            message_.clear();
            break;
        case RebindResult::Outcome::Swapped:
            // The swap is not saved yet, so the local copy is passed in to name the keys the other
            // action has now.
            message_ = key + " " + Label("BindingsMovedFrom", "moved here from") + " " + ActionLabel(result.other) +
                       ", " + Label("BindingsWhichNowHas", "which now has") + " " +
                       BoundKeysLabel(result.other, bindings);
            // A swap is saved and logged like a plain binding; the outcome check below keeps its
            // message from being cleared.
            [[fallthrough]];
        case RebindResult::Outcome::Bound:
            if (result.outcome == RebindResult::Outcome::Bound) message_.clear();
            bindings.Save();
            Log::Info("Bindings: {} now on {}", KeyCodeName(code), ControlActionName(action));
            break;
    }
    ShowValues();
}

void BindingsPanel::ResetBindings() {
    PlaySound("Button Press");
    if (listening_) SetTakingKeysForRebinding(false);
    listening_.reset();
    ControlBindings::Defaults().Save();
    message_ = Label("BindingsWereReset", "The default keys are back");
    ShowValues();
}

void BindingsPanel::SetMessage(std::string message) {
    if (Text* text = messageText.Get()) text->SetText(std::move(message));
}

void BindingsPanel::ShowValues() {
    if (Text* t = titleText.Get()) t->SetText(Label("BindingsTitle", "Controls"));
    if (Text* t = defaultsText.Get()) t->SetText(Label("BindingsDefaults", "Default keys"));
    if (Text* t = backText.Get()) t->SetText(Label("BindingsBack", "Back"));
    SetMessage(message_);
    GameObject* list = rows.Get();
    if (!list) return;
    for (size_t i = 0; i < kControlActionCount; ++i) {
        const auto action = ControlAction(i);
        // Rows are found by path, such as "DriveForward/Label"; an action without a row or a Text
        // is skipped.
        Transform* label = list->transform()->Find(std::string(ControlActionName(action)) + "/Label");
        Text* text = label ? label->GetComponent<Text>() : nullptr;
        if (!text) continue;
        const std::string keys = listening_ == action ? "..." : BoundKeysLabel(action);
        text->SetText(ActionLabel(action) + ":  " + keys);
    }
}
