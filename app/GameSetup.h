#pragma once
// The game's own part of an engine set-up, shared by the app and the tests: its component
// types and its state hash, and the objects a run adds after its first scene is loaded.

#include <string>

#include "engine/setup/EngineBuilder.h"

class GameReportRecorder;
class LevelStateLog;

// An engine set-up with the game's component types and state hash (folders, window, clock
// and automation are the caller's).
engine::EngineSetup GameEngineSetup();

// Loads the build list and the first scene. False (logged) when it cannot.
bool LoadFirstScene(engine::Engine& engine, const std::string& scene);

// Objects of a run that survive scene loads.
struct RunHelpers {
    GameReportRecorder* report = nullptr;  // with a report file
    LevelStateLog* levelLog = nullptr;     // with a state hash
};
// The autoplay bot (quits a second into "Feedback" of its last game), the report's recorder and
// the level hash log.
RunHelpers AddRunHelpers(bool autoplay, bool report, bool levelLog, int games = 1);
