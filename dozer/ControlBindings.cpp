/*
 * Maps each action to its keys and gamepad button, and keeps that map as JSON text. The text lives
 * in the run's session if there is one, else in PlayerPrefs, and empty text stands for the
 * defaults. FromText accepts a text whole or not at all, and Rebind hands the old code to the
 * action that loses the new one, so a code stays on one action. Rebind changes only its own
 * object: play follows it after Save, when Current finds different text.
 */
#include "dozer/ControlBindings.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

using engine::KeyCode;

namespace {

constexpr const char* kPreferenceKey = "KeyBindings";

// Indexed by ControlAction, so the order must match the enum. These strings are also the keys of
// the stored JSON, and FromText rejects a whole text over a name that is not here.
constexpr std::array<const char*, kControlActionCount> kActionNames = {
    "DriveForward", "DriveBack",  "TurnLeft", "TurnRight", "BladeDown", "BladeUp",
    "TwistLeft",    "TwistRight", "Reset",    "Pause",     "Help"};

// Both ends count. Callers rely on KeyCode keeping each group of keys in one unbroken run.
bool InRange(KeyCode code, KeyCode first, KeyCode last) { return code >= first && code <= last; }

}  // namespace

// The bounds check turns Count, which RebindResult holds when nothing was swapped, into "None"
// instead of reading past the table.
const char* ControlActionName(ControlAction action) {
    return size_t(action) < kControlActionCount ? kActionNames[size_t(action)] : "None";
}

std::optional<ControlAction> ControlActionFromName(std::string_view name) {
    for (size_t i = 0; i < kControlActionCount; ++i)
        if (name == kActionNames[i]) return ControlAction(i);
    return std::nullopt;
}

bool IsGamepadButton(KeyCode code) { return InRange(code, KeyCode::GamepadSouth, KeyCode::GamepadRightShoulder); }

// Cuts the group's prefix off the KeyCode name: "Alpha" has 5 letters, "Keypad" 6 and "Gamepad" 7,
// so Keypad2 becomes "Keypad 2".
std::string KeyLabel(KeyCode code) {
    const std::string name = engine::KeyCodeName(code);
    if (InRange(code, KeyCode::Alpha0, KeyCode::Alpha9)) return name.substr(5);
    if (InRange(code, KeyCode::Keypad0, KeyCode::Keypad9)) return "Keypad " + name.substr(6);
    if (IsGamepadButton(code)) return "Pad " + name.substr(7);
    switch (code) {
        case KeyCode::UpArrow:
            return "Up";
        case KeyCode::DownArrow:
            return "Down";
        case KeyCode::LeftArrow:
            return "Left";
        case KeyCode::RightArrow:
            return "Right";
        case KeyCode::LeftShift:
            return "Left Shift";
        case KeyCode::RightShift:
            return "Right Shift";
        case KeyCode::LeftControl:
            return "Left Ctrl";
        case KeyCode::RightControl:
            return "Right Ctrl";
        default:
            return name;
    }
}

// None never matches, although an unset button holds it; otherwise two actions without a button
// would seem to share one.
bool ActionBinding::Has(KeyCode code) const {
    return code != KeyCode::None && (button == code || std::find(keys.begin(), keys.end(), code) != keys.end());
}

// FromText starts from this table, so a code must not stand on two actions here: a text that
// leaves both out would then be rejected.
ControlBindings ControlBindings::Defaults() {
    ControlBindings b;
    auto set = [&](ControlAction a, std::vector<KeyCode> keys, KeyCode button = KeyCode::None) {
        b.actions_[size_t(a)] = {std::move(keys), button};
    };
    set(ControlAction::DriveForward, {KeyCode::W});
    set(ControlAction::DriveBack, {KeyCode::S});
    set(ControlAction::TurnLeft, {KeyCode::A});
    set(ControlAction::TurnRight, {KeyCode::D});
    set(ControlAction::BladeDown, {KeyCode::E, KeyCode::DownArrow, KeyCode::Keypad2});
    set(ControlAction::BladeUp, {KeyCode::Q, KeyCode::UpArrow, KeyCode::Keypad8});
    set(ControlAction::TwistLeft, {KeyCode::Z, KeyCode::Keypad4});
    set(ControlAction::TwistRight, {KeyCode::C, KeyCode::Keypad6});
    set(ControlAction::Reset, {KeyCode::Backspace});
    set(ControlAction::Pause, {KeyCode::Escape, KeyCode::P}, KeyCode::GamepadStart);
    set(ControlAction::Help, {KeyCode::H});
    return b;
}

bool ControlBindings::Held(ControlAction action) const {
    const ActionBinding& b = (*this)[action];
    return std::any_of(b.keys.begin(), b.keys.end(), [](KeyCode k) { return engine::Input::GetKey(k); }) ||
           (b.button != KeyCode::None && engine::Input::GetKey(b.button));
}

bool ControlBindings::Pressed(ControlAction action) const {
    const ActionBinding& b = (*this)[action];
    return std::any_of(b.keys.begin(), b.keys.end(), [](KeyCode k) { return engine::Input::GetKeyDown(k); }) ||
           (b.button != KeyCode::None && engine::Input::GetKeyDown(b.button));
}

std::optional<ControlAction> ControlBindings::ActionOn(KeyCode code) const {
    for (size_t i = 0; i < kControlActionCount; ++i)
        if (actions_[i].Has(code)) return ControlAction(i);
    return std::nullopt;
}

// Rebind and FromText both ask this, so stored text cannot bring in a code that rebinding refuses.
// Alpha0 and Alpha5 to Alpha9 stay free to bind.
bool ControlBindings::IsReserved(KeyCode code) {
    // Menus confirm with Return, Space brakes, 1-4 pick the camera, T the target view, M the
    // sound, G grades painted ground, and the F-keys belong to the window and the editor.
    return code == KeyCode::None || code == KeyCode::Count || code == KeyCode::Return || code == KeyCode::Space ||
           InRange(code, KeyCode::Alpha1, KeyCode::Alpha4) || code == KeyCode::T || code == KeyCode::M ||
           code == KeyCode::G || InRange(code, KeyCode::F1, KeyCode::F12);
}

// From the defaults, binding BladeDown to Q leaves BladeUp with E, UpArrow and Keypad8. BladeDown
// then has Q alone, and its DownArrow and Keypad2 become free.
RebindResult ControlBindings::Rebind(ControlAction action, KeyCode code) {
    if (size_t(action) >= kControlActionCount || IsReserved(code)) return {RebindResult::Outcome::Refused};
    ActionBinding& mine = actions_[size_t(action)];
    const bool button = IsGamepadButton(code);
    // An action with several keys counts as changed even if it has the code already, since binding
    // it drops the other keys.
    if (button ? mine.button == code : mine.keys.size() == 1 && mine.keys[0] == code)
        return {RebindResult::Outcome::Unchanged};
    // What this action gives up, for the action that had the code.
    const KeyCode given = button ? mine.button : (mine.keys.empty() ? KeyCode::None : mine.keys[0]);
    RebindResult result{RebindResult::Outcome::Bound};
    for (size_t i = 0; i < kControlActionCount; ++i) {
        ActionBinding& theirs = actions_[i];
        if (i == size_t(action) || !theirs.Has(code)) continue;
        if (button) {
            // This may be None, which leaves the other action without a button.
            theirs.button = given;
        } else {
            // Has() matched and the code is no button, so the search finds it. The old key takes
            // the same place in the list, which keeps the label's order; with nothing to give, the
            // entry goes and the list may end up empty.
            auto at = std::find(theirs.keys.begin(), theirs.keys.end(), code);
            if (given != KeyCode::None && !theirs.Has(given))
                *at = given;
            else
                theirs.keys.erase(at);
        }
        result = {RebindResult::Outcome::Swapped, ControlAction(i)};
    }
    if (button)
        mine.button = code;
    else
        mine.keys = {code};
    return result;
}

// An action with nothing bound is still written, as an empty list, because FromText gives an
// action missing from the text its defaults.
std::string ControlBindings::ToText() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (size_t i = 0; i < kControlActionCount; ++i) {
        nlohmann::ordered_json codes = nlohmann::ordered_json::array();
        for (KeyCode k : actions_[i].keys) codes.push_back(engine::KeyCodeName(k));
        if (actions_[i].button != KeyCode::None) codes.push_back(engine::KeyCodeName(actions_[i].button));
        out[kActionNames[i]] = std::move(codes);
    }
    return out.dump();
}

std::optional<ControlBindings> ControlBindings::FromText(std::string_view text, std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<ControlBindings> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    std::string why;
    const nlohmann::json json = engine::ParseJson(text, &why);
    if (json.is_discarded()) return fail(why);
    if (!json.is_object()) return fail("not a JSON object");
    ControlBindings out = Defaults();
    for (const auto& [name, codes] : json.items()) {
        const auto action = ControlActionFromName(name);
        if (!action) return fail("no action called \"" + name + "\"");
        if (!codes.is_array()) return fail(name + " is not a list of keys");
        ActionBinding binding;
        for (const auto& entry : codes) {
            const KeyCode code = entry.is_string() ? engine::KeyCodeFromName(entry.get<std::string>()) : KeyCode::None;
            if (code == KeyCode::None || IsReserved(code)) return fail(name + " has a key that cannot be bound");
            // A code repeated within one list is kept once and is no error.
            if (binding.Has(code)) continue;
            if (IsGamepadButton(code)) {
                if (binding.button != KeyCode::None) return fail(name + " has two gamepad buttons");
                binding.button = code;
            } else {
                binding.keys.push_back(code);
            }
        }
        // Replaces the default binding outright: "Pause": ["P"] also drops Escape and the
        // gamepad's Start button.
        out.actions_[size_t(*action)] = std::move(binding);
    }
    // Runs after all entries are read, because the defaults kept for missing actions take part:
    // {"DriveForward": ["S"]} fails, as DriveBack still has S.
    for (size_t i = 0; i < kControlActionCount; ++i)
        for (size_t j = i + 1; j < kControlActionCount; ++j) {
            const ActionBinding& a = out.actions_[i];
            for (KeyCode k : a.keys)
                if (out.actions_[j].Has(k)) return fail(std::string(engine::KeyCodeName(k)) + " is on two actions");
            if (out.actions_[j].Has(a.button))
                return fail(std::string(engine::KeyCodeName(a.button)) + " is on two actions");
        }
    return out;
}

namespace {

bool HasPreferenceStore() {
    return engine::Engine::HasCurrent() && engine::Engine::Current().GetSubsystem<engine::PlatformServices>();
}

ControlBindingsSession* Session() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSubsystem<ControlBindingsSession>() : nullptr;
}

// Where the bindings are kept: the run's session when it has one, else the preference store
// (nothing without either).
bool HasStore() { return Session() || HasPreferenceStore(); }
// A session's text wins even when empty, so a run on the defaults does not pick up the player's
// stored keys. Callers check HasStore() first.
std::string StoredText() {
    if (ControlBindingsSession* session = Session()) return session->text;
    return engine::PlayerPrefs::GetString(kPreferenceKey, "");
}

}  // namespace

ControlBindings ControlBindings::Load() {
    if (!HasStore()) return Defaults();
    const std::string text = StoredText();
    if (text.empty()) return Defaults();
    std::string problem;
    if (auto read = FromText(text, &problem)) return *read;
    engine::Log::Warn("Key bindings: the stored \"{}\" cannot be used ({}); playing with the default keys",
                      kPreferenceKey, problem);
    return Defaults();
}

// The result refers to a static object, so a reference kept by a caller shows the new bindings
// once a later call has parsed a changed text.
const ControlBindings& ControlBindings::Current() {
    static const ControlBindings defaults = Defaults();
    if (!HasStore()) return defaults;
    // One parse per distinct stored text: the record is read every frame by several behaviours.
    // Load() is the one that reports an unreadable value.
    static std::string cachedText;
    static ControlBindings cached = Defaults();
    const std::string text = StoredText();
    if (text.empty()) return defaults;
    // The text is remembered even when it cannot be read, so a bad value costs one failed parse
    // and not one per frame.
    if (text != cachedText) {
        cachedText = text;
        cached = FromText(text, nullptr).value_or(Defaults());
    }
    return cached;
}

// Bindings equal to the defaults are stored as no text at all, so they follow a later change to
// Defaults(). With a session the preference store is left untouched.
void ControlBindings::Save() const {
    if (ControlBindingsSession* session = Session()) {
        session->text = *this == Defaults() ? std::string() : ToText();
        return;
    }
    if (!HasPreferenceStore()) return;
    if (*this == Defaults())
        engine::PlayerPrefs::DeleteKey(kPreferenceKey);
    else
        engine::PlayerPrefs::SetString(kPreferenceKey, ToText());
    engine::PlayerPrefs::Save();
}

// Uses the same convention as Save(), so the result can be handed to a ControlBindingsSession as
// it is.
std::string CurrentBindingsText() {
    const ControlBindings& current = ControlBindings::Current();
    return current == ControlBindings::Defaults() ? std::string() : current.ToText();
}

std::string BoundKeysLabel(ControlAction action, const ControlBindings& bindings) {
    const ActionBinding& b = bindings[action];
    std::string out;
    auto add = [&](KeyCode k) { out += (out.empty() ? "" : " / ") + KeyLabel(k); };
    for (KeyCode k : b.keys) add(k);
    if (b.button != KeyCode::None) add(b.button);
    return out.empty() ? "-" : out;
}

// The flag lives in the input system; without one, setting it does nothing and asking gives false.
void SetTakingKeysForRebinding(bool taking) {
    if (engine::InputSystem* input = engine::InputSystem::Get()) input->SetKeysCaptured(taking);
}

bool TakingKeysForRebinding() {
    const engine::InputSystem* input = engine::InputSystem::Get();
    return input && input->keysCaptured();
}
