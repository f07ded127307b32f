#pragma once
// Keeps the developer's own settings away from tests: every test binary's main clears the
// TESSVALE_* variables (service host, API key, ...) and points the XDG config and data
// folders at a private temporary folder, so no test reads the real settings.json or
// prefs.json, nor sends a real key to a real host.

#include <filesystem>

namespace engine::testing {

// Call once, first thing in main. The folder is removed when the process exits.
void IsolateFromUserEnvironment();

// The private folder the XDG variables point into (empty before the call).
const std::filesystem::path& IsolatedHome();

}  // namespace engine::testing
