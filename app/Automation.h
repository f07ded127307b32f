#pragma once
// The app's side of scripts, recordings and replays: reading the files before the game
// starts (a bad one is refused with its line and reason), and judging the run at its end.

#include <optional>

#include "app/AppOptions.h"
#include "engine/setup/EngineBuilder.h"

// Reads --script and --replay into the set-up (a replay also sets the starting scene).
// Returns the exit code to stop with when a file is refused.
std::optional<int> PrepareAutomation(AppOptions& options, engine::EngineSetup& setup);

// After the last frame: the script's verdict, the recording saved, the replay compared with
// its recording. Returns the exit code (0 when all is well).
int FinishAutomation(const AppOptions& options, engine::EngineHost& host);
