/*
 * Converts between KeyCode values and their text names through one table indexed by the enum
 * value. Both directions read the same table, so a name produced by KeyCodeName is found again by
 * KeyCodeFromName.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace engine {

namespace {

// Entries are matched by position, so a key added to the enum needs its name at the same place
// here. Too few entries would still compile and leave null pointers at the end.
constexpr std::array<const char*, size_t(KeyCode::Count)> kNames = {
    "None",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Alpha0",
    "Alpha1",
    "Alpha2",
    "Alpha3",
    "Alpha4",
    "Alpha5",
    "Alpha6",
    "Alpha7",
    "Alpha8",
    "Alpha9",
    "Keypad0",
    "Keypad1",
    "Keypad2",
    "Keypad3",
    "Keypad4",
    "Keypad5",
    "Keypad6",
    "Keypad7",
    "Keypad8",
    "Keypad9",
    "Space",
    "Escape",
    "Return",
    "Backspace",
    "Tab",
    "UpArrow",
    "DownArrow",
    "LeftArrow",
    "RightArrow",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "GamepadSouth",
    "GamepadEast",
    "GamepadWest",
    "GamepadNorth",
    "GamepadStart",
    "GamepadBack",
    "GamepadLeftShoulder",
    "GamepadRightShoulder",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const char* KeyCodeName(KeyCode key) {
    const auto index = size_t(key);
    return index < kNames.size() ? kNames[index] : "None";
}

KeyCode KeyCodeFromName(std::string_view name) {
    // Starts at 1 because "None" and an unknown name give the same result.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (SameIgnoringCase(name, kNames[i])) return KeyCode(i);
    return KeyCode::None;
}

}  // namespace engine
