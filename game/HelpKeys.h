#pragma once
// The help panel's list of keys, written from the player's bindings, so a rebound key shows
// where the player looks for it; in the overlay's language.

#include <string>

namespace engine {
class Text;
}

// The help's lines for the stored bindings (at most two keys shown per action).
std::string HelpKeysText();
// The hint in the corner of the game's screen ("H: keys and help" with the bound key).
std::string HelpHintText();
// The help panel's title.
std::string HelpTitleText();
// Writes HelpKeysText() into `text` (nothing without one).
void ShowHelpKeys(engine::Text* text);
