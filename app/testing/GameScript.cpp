#include "app/testing/GameScript.h"

#include "app/GameSetup.h"
#include "engine/automation/ScriptRunner.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

GameScriptRun RunGameScript(std::string_view text, const GameScriptOptions& options) {
    GameScriptRun run;
    ScriptParseError error;
    auto script = ParseScript(text, "script", error);
    if (!script) {
        run.line = error.line;
        run.message = "script:" + std::to_string(error.line) + ": " + error.reason;
        return run;
    }
    run.parsed = true;
    EngineSetup setup = GameEngineSetup();
    setup.assets = engine::testing::ProjectAssetsPath();
    setup.frameDt = options.frameDt;
    setup.seed = options.seed;
    setup.script = std::move(*script);
    engine::testing::HeadlessEngine headless(std::move(setup));
    Engine& engine = headless.engine();
    if (!LoadFirstScene(engine, options.scene)) {
        run.message = "the scene '" + options.scene + "' did not load";
        return run;
    }
    AddRunHelpers(options.autoplay, false, false);
    while (!engine.quitRequested() && engine.time().frameCount < options.maxFrames) engine.Tick();
    run.frames = engine.time().frameCount;
    run.stateHash = headless.host().StateHashNow();
    const ScriptResult& result = headless.host().script()->result();
    run.passed = result.passed();
    run.line = result.line;
    run.message = result.state == ScriptResult::State::Running
                      ? "the script did not end within " + std::to_string(options.maxFrames) + " frames"
                      : result.message;
    return run;
}
