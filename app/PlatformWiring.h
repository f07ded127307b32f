#pragma once
// Connects the game to the platform's service and the desktop: the credential store for the
// sign-in, the browser and the in-app web view, and the backend client's start-up.

namespace engine {
class Engine;
}

// Call once the first scene is loaded, before the first frame.
void WirePlatform(engine::Engine& engine, bool headless, const char* argv0);
