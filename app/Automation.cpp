/*
 * Moves the script, recording and replay options into the engine set-up before the engine is
 * built, and after the last frame turns what the script runner, recorder and replayer hold into
 * one exit code. A file that cannot be used gives 2, a run that failed its checks gives 1.
 * PrepareAutomation has to run before the scene and level options are used, because a replay
 * overwrites them.
 */
#include "app/Automation.h"

#include <fmt/format.h>
#include <cstdio>

#include "engine/automation/ScriptRunner.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

using namespace engine;

std::optional<int> PrepareAutomation(AppOptions& options, EngineSetup& setup) {
    setup.version = TESSVALE_VERSION;
    setup.recordFile = options.record;
    setup.level = options.level;
    if (!options.script.empty()) {
        std::string error;
        auto text = ReadTextFile(options.script, &error);
        if (!text) {
            std::fprintf(stderr, "tessvale: script %s not read: %s\n", options.script.c_str(), error.c_str());
            return 2;
        }
        ScriptParseError parseError;
        const std::string name = std::filesystem::path(options.script).filename().string();
        auto script = ParseScript(*text, name, parseError);
        if (!script) {
            std::fprintf(stderr, "tessvale: script %s refused: line %d: %s\n", options.script.c_str(), parseError.line,
                         parseError.reason.c_str());
            return 2;
        }
        setup.script = std::move(*script);
    }
    if (!options.replay.empty()) {
        std::string error;
        auto text = ReadTextFile(options.replay, &error);
        // When the read failed the parse is skipped and error still holds the reader's reason, so
        // the message below serves both kinds of failure.
        auto recording = text ? InputRecording::Parse(*text, error) : std::nullopt;
        if (!recording) {
            std::fprintf(stderr, "tessvale: recording %s refused: %s\n", options.replay.c_str(), error.c_str());
            return 2;
        }
        // A different version is no reason to stop here: FinishAutomation judges the replay by its
        // frame count and state hash.
        if (recording->version != TESSVALE_VERSION)
            Log::Warn("The recording {} was made by version {}, this is {}: it counts only if it still reproduces",
                      options.replay, recording->version, TESSVALE_VERSION);
        // This replaces --scene even when the recorded scene is empty; main then picks a scene
        // from the other options.
        options.scene = recording->scene;
        // A recording of one level plays that level whatever --level says.
        if (!recording->level.empty()) {
            if (!options.level.empty() && options.level != recording->level)
                Log::Warn("The recording {} plays the level {}; --level {} is ignored", options.replay,
                          recording->level, options.level);
            options.level = recording->level;
        }
        // The move comes last, since the version, scene and level are read from the recording
        // above.
        setup.replay = std::move(*recording);
    }
    return std::nullopt;
}

int FinishAutomation(const AppOptions& options, EngineHost& host) {
    int exitCode = 0;
    // The same count is saved with a recording and compared with a replay's, so both runs are
    // measured on the engine's clock.
    const uint64_t frames = host.engine().time().frameCount;
    // The three checks below are independent. One that fails sets exitCode to 1 and the next still
    // runs, so a failed script does not stop the recording from being saved.
    if (ScriptRunner* script = host.script()) {
        const ScriptResult& result = script->result();
        if (result.state == ScriptResult::State::Failed) {
            std::fprintf(stderr, "tessvale: script failed at %s\n", result.message.c_str());
            // A script still running here was cut short by the loop's end, for example --frames
            // 100 with a script that needs 200. That counts as a failure, as its remaining steps
            // were never tried.
            exitCode = 1;
        } else if (result.state == ScriptResult::State::Running) {
            std::fprintf(stderr, "tessvale: the run stopped before the script %s ended\n",
                         script->script().name.c_str());
            exitCode = 1;
        }
    }
    if (InputRecorder* recorder = host.recorder()) {
        std::string error;
        if (!recorder->Save(frames, host.StateHashNow(), error)) {
            Log::Error("Input recording not written: {}", error);
            exitCode = 1;
        }
    }
    if (InputReplayer* replayer = host.replayer()) {
        const InputRecording& recorded = replayer->recording();
        const std::string state = host.StateHashNow();
        const bool sameVersion = recorded.version == TESSVALE_VERSION;
        // Both values must match: a recording of 600 frames replayed for 599 fails even if the
        // hashes agree.
        if (frames != recorded.frames || state != recorded.stateHash) {
            const std::string what =
                sameVersion ? fmt::format("the replay of {} did not reproduce", options.replay)
                            : fmt::format(
                                  "the replay of {} is refused: it was recorded by version {} and does not "
                                  "reproduce on {}",
                                  options.replay, recorded.version, TESSVALE_VERSION);
            std::fprintf(stderr, "tessvale: %s (state %s after %llu frames; recorded %s after %llu)\n", what.c_str(),
                         state.c_str(), static_cast<unsigned long long>(frames), recorded.stateHash.c_str(),
                         static_cast<unsigned long long>(recorded.frames));
            exitCode = 1;
        } else {
            Log::Info("Replay {} reproduced: {} frames, state hash {}", options.replay, frames, state);
        }
    }
    return exitCode;
}
