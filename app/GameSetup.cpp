/*
 * Builds the game's share of an engine set-up, loads the first scene and then adds the objects
 * that play, report on or log a run. The helpers come after the scene, and their pointers stay
 * null for parts that were not asked for.
 */
#include "app/GameSetup.h"

#include "app/GameStateHash.h"
#include "app/Registration.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/AutoplayDriver.h"
#include "game/GameReport.h"

using namespace engine;

EngineSetup GameEngineSetup() {
    EngineSetup setup;
    setup.registerComponents = RegisterAllComponents;
    setup.stateHash = HashGameState;
    return setup;
}

bool LoadFirstScene(Engine& engine, const std::string& scene) {
    // main has already loaded the list to choose a scene, so it is read here only when it is still
    // empty.
    if (engine.scenes().buildList().empty() && !engine.scenes().LoadBuildList()) return false;
    if (scene.empty()) {
        Log::Error("The build list names no scenes; nothing to run");
        return false;
    }
    return engine.scenes().LoadSceneNow(scene);
}

RunHelpers AddRunHelpers(bool autoplay, bool report, bool levelLog, int games) {
    RunHelpers helpers;
    if (autoplay) {
        GameObject* bot = GameObject::Create("Autoplay");
        // The bot has to outlive the scene it is made in, because it plays on through scene
        // changes until "Feedback".
        DontDestroyOnLoad(bot);
        auto* driver = bot->AddComponent<AutoplayDriver>();
        driver->quitInScene = "Feedback";
        driver->games = games;
    }
    if (report) helpers.report = GameObject::Create("GameReport")->AddComponent<GameReportRecorder>();
    if (levelLog) {
        GameObject* log = GameObject::Create("LevelStateLog");
        DontDestroyOnLoad(log);
        helpers.levelLog = log->AddComponent<LevelStateLog>();
    }
    return helpers;
}
