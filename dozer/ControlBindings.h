#pragma once
// Which keys and gamepad buttons do what in play: the driving, blade and game actions, each
// bound to keyboard keys and at most one gamepad button. The player rebinds them on the
// bindings screen; they are kept in the preference store ("KeyBindings") and every place that
// reads one of these actions reads it through here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/KeyCode.h"

enum class ControlAction : uint8_t {
    DriveForward,
    DriveBack,
    TurnLeft,
    TurnRight,
    BladeDown,
    BladeUp,
    TwistLeft,
    TwistRight,
    Reset,
    Pause,
    Help,
    Count
};
inline constexpr size_t kControlActionCount = size_t(ControlAction::Count);

// The action's stored name ("DriveForward"), or none for a name no action has.
const char* ControlActionName(ControlAction action);
std::optional<ControlAction> ControlActionFromName(std::string_view name);

bool IsGamepadButton(engine::KeyCode code);
// A key or button as a player reads it: "W", "Down", "Keypad 2", "1", "Pad Start".
std::string KeyLabel(engine::KeyCode code);

struct ActionBinding {
    std::vector<engine::KeyCode> keys;               // keyboard keys; the first is the one shown first
    engine::KeyCode button = engine::KeyCode::None;  // a gamepad button
    bool Has(engine::KeyCode code) const;
    bool operator==(const ActionBinding&) const = default;
};

// What a rebind did.
struct RebindResult {
    enum class Outcome { Bound, Swapped, Unchanged, Refused };
    Outcome outcome = Outcome::Bound;
    // Swapped: the action that had the code and now has this action's old one (or nothing).
    ControlAction other = ControlAction::Count;
};

class ControlBindings {
public:
    static ControlBindings Defaults();

    const ActionBinding& operator[](ControlAction action) const { return actions_[size_t(action)]; }
    // Held / went down this frame, by any of the action's keys or its button.
    bool Held(ControlAction action) const;
    bool Pressed(ControlAction action) const;
    // The action a key or button is bound to, if any.
    std::optional<ControlAction> ActionOn(engine::KeyCode code) const;

    // Binds `code` (a key replaces the action's keys, a gamepad button its button). A code
    // another action has is swapped: that action gets this one's old key or button. Codes the
    // game keeps for itself (menus' Return, camera views, F-keys, ...) are refused.
    RebindResult Rebind(ControlAction action, engine::KeyCode code);
    static bool IsReserved(engine::KeyCode code);

    // The stored form: a JSON object of action name → list of key names.
    std::string ToText() const;
    // A stored form read back; none, with the reason, for an unreadable value, an unknown key
    // or action, or a code on two actions. Actions it lacks keep their defaults.
    static std::optional<ControlBindings> FromText(std::string_view text, std::string* problem);

    // The stored bindings: the defaults without a preference store or for an unreadable
    // value, which Load() logs (each scene's start loads them once).
    static ControlBindings Load();
    // The same, for reading every frame: parsed again only when the stored text changes.
    static const ControlBindings& Current();
    // Stores these as the player's bindings (written at the end of the frame).
    void Save() const;

    bool operator==(const ControlBindings&) const = default;

private:
    std::array<ActionBinding, kControlActionCount> actions_;
};

// A run's bindings kept in memory instead of the preference store (an engine subsystem): a
// replay plays with the bindings its recording was made with, and a rebinding during it is
// kept here and never stored.
class ControlBindingsSession final : public engine::EngineSubsystem {
public:
    explicit ControlBindingsSession(std::string storedText) : text(std::move(storedText)) {}
    std::string text;  // the stored form; "" for the defaults
};

// The stored form of the bindings in use ("" at the defaults), for a recording's header.
std::string CurrentBindingsText();

// Shorthands for the stored bindings.
inline bool ActionHeld(ControlAction action) { return ControlBindings::Current().Held(action); }
inline bool ActionPressed(ControlAction action) { return ControlBindings::Current().Pressed(action); }
// The action's keys and button for a label: "E / Down / Keypad 2"; "-" when nothing is bound.
std::string BoundKeysLabel(ControlAction action, const ControlBindings& bindings);
inline std::string BoundKeysLabel(ControlAction action) { return BoundKeysLabel(action, ControlBindings::Current()); }

// While the bindings screen waits for a key, and in the frame it took one, nothing else acts
// on keys: the game's keys and the menus' shortcuts ask this first.
void SetTakingKeysForRebinding(bool taking);
bool TakingKeysForRebinding();
