/*
 * Plays one game from start to finish without a window and gathers what came of it. A script or
 * recording is parsed first, so bad text returns before the engine is built. Then the first scene
 * is loaded and frames are ticked until the game quits, the frame limit is reached or enough
 * levels are logged. The results are read while the engine still lives, since the state hash,
 * recorder, replayer and script runner all belong to its host. RunGameScript only puts its text
 * into the options and takes the same path.
 */
#include "app/testing/GameScript.h"

#include "app/GameSetup.h"
#include "app/GameStateHash.h"
#include "app/RecordedBindings.h"
#include "engine/automation/ScriptRunner.h"
#include "engine/core/AtomicFile.h"
#include "engine/testing/EngineFixture.h"
#include "game/GameController.h"
#include "terrain/CubeTerrainGenerator.h"

using namespace engine;

GameRun RunGame(const GameRunOptions& options) {
    GameRun run;
    EngineSetup setup = GameEngineSetup();
    setup.assets = engine::testing::ProjectAssetsPath();
    setup.frameDt = options.frameDt;
    setup.seed = options.seed;
    if (!options.dataDir.empty())
        setup.folders = engine::AppFolderOverrides{options.dataDir, std::filesystem::path(options.dataDir) / "config"};
    std::string scene = options.scene;
    std::string level = options.level;
    if (!options.script.empty()) {
        ScriptParseError error;
        auto script = ParseScript(options.script, "script", error);
        if (!script) {
            run.parsed = false;
            run.line = error.line;
            run.message = "script:" + std::to_string(error.line) + ": " + error.reason;
            return run;
        }
        setup.script = std::move(*script);
    }
    if (!options.replayFile.empty()) {
        std::string error;
        auto text = ReadTextFile(options.replayFile, &error);
        // An unreadable file and an unparsable one both leave recording empty and their reason in
        // error, so one branch handles both.
        auto recording = text ? InputRecording::Parse(*text, error) : std::nullopt;
        if (!recording) {
            run.parsed = false;
            run.message = error;
            return run;
        }
        scene = recording->scene;
        if (!recording->level.empty()) level = recording->level;
        // Moved only after scene and level are copied out. A recording without a level leaves
        // options.level in force.
        setup.replay = std::move(*recording);
        // The options' frame length and seed were copied in above; they are cleared so they do not
        // compete with the recording's own.
        setup.frameDt.reset();
        setup.seed.reset();
    }
    setup.recordFile = options.recordFile;
    setup.version = "test";
    setup.startScene = scene;
    setup.level = level;
    GameController::onlyLevel = level;  // a process-wide setting: each run sets its own
    engine::testing::HeadlessEngine headless(std::move(setup));
    EngineHost& host = headless.host();
    Engine& engine = headless.engine();
    PrepareRecordedBindings(host);
    if (!LoadFirstScene(engine, scene)) {
        run.message = "the scene '" + scene + "' did not load";
        return run;
    }
    const RunHelpers helpers = AddRunHelpers(options.autoplay, false, true);
    while (!engine.quitRequested() && engine.time().frameCount < options.maxFrames) {
        engine.Tick();
        // While no controller exists, the values from the last frame that had one are kept.
        if (GameController* controller = GameController::instance.Get()) {
            run.levelNames = controller->levelNames;
            // The grades are appended one by one, so without this every frame would add them
            // again.
            run.levelGrades.clear();
            for (Grade grade : controller->levelGrades) run.levelGrades.push_back(int(grade));
            run.levelDamages = controller->levelDamages;
        }
        if (options.stopAfterLevels > 0 && int(helpers.levelLog->hashes.size()) >= options.stopAfterLevels) break;
    }
    run.frames = engine.time().frameCount;
    run.stateHash = host.StateHashNow();
    if (const CubeTerrainGenerator* block = CubeTerrainGenerator::instance.Get()) {
        // A block with nothing dug reports 0, which keeps it apart from the -1 of a level without
        // a block.
        run.cubeVoxelsDug = 0;
        for (int n = 0; n < block->playVoxelCount(); ++n) run.cubeVoxelsDug += block->IsPlayVoxelDug(n) ? 1 : 0;
    }
    run.levelHashes = helpers.levelLog->hashes;
    run.passed = engine.quitRequested() || options.stopAfterLevels > 0;
    if (InputRecorder* recorder = host.recorder()) {
        std::string error;
        if (!recorder->Save(run.frames, run.stateHash, error)) {
            run.passed = false;
            run.message = "recording not saved: " + error;
        }
    }
    if (InputReplayer* replayer = host.replayer()) {
        // For a replay, how the run ended does not count: both the frame count and the final hash
        // must match the recording's.
        run.passed = run.frames == replayer->recording().frames && run.stateHash == replayer->recording().stateHash;
        if (!run.passed)
            run.message = "the replay did not reproduce: state " + run.stateHash + ", recorded " +
                          replayer->recording().stateHash;
    }
    if (ScriptRunner* runner = host.script()) {
        const ScriptResult& result = runner->result();
        run.passed = result.passed();
        run.line = result.line;
        run.message = result.state == ScriptResult::State::Running
                          ? "the script did not end within " + std::to_string(options.maxFrames) + " frames"
                          : result.message;
    }
    return run;
}

// The options are taken by value, so the caller's copy keeps its own script text.
GameRun RunGameScript(std::string_view script, GameRunOptions options) {
    options.script = std::string(script);
    return RunGame(options);
}
