/*
 * Copies the game controller's level lists while a controller exists and turns the last copies
 * into a JSON report. LateUpdate refreshes the copies, ToJson joins them with the GlobalData
 * results and the active scene's name, both read at the moment of the call, and Write puts that
 * text on disk.
 */
#include "game/GameReport.h"

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/GameController.h"
#include "game/GlobalData.h"

using namespace engine;

void GameReportRecorder::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void GameReportRecorder::LateUpdate() {
    GameController* controller = GameController::instance.Get();
    // Without a controller the last copies stay, so the report still has its levels after the
    // controller's scene is gone.
    if (!controller) return;
    // Only the levels already recorded: the names of the levels still to come stay out.
    levelGrades = controller->levelGrades;
    levelDamages = controller->levelDamages;
    // With five names and two grades only the first two names are copied; the min also keeps the
    // range inside a shorter name list.
    levelNames.assign(
        controller->levelNames.begin(),
        controller->levelNames.begin() + long(std::min(levelGrades.size(), controller->levelNames.size())));
}

std::string GameReportRecorder::ToJson() const {
    nlohmann::ordered_json report;
    // Created up front so that a run without levels gives an empty array under this key.
    report["levels"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < levelGrades.size(); ++i) {
        // The grades set the number of entries; a level without a matching name or damage gets an
        // empty name or 0.
        report["levels"].push_back({{"name", i < levelNames.size() ? levelNames[i] : std::string()},
                                    {"grade", GradeName(levelGrades[i])},
                                    {"damage", i < levelDamages.size() ? levelDamages[i] : 0}});
    }
    report["finalGrade"] = GradeName(GlobalData::finalGrade);
    report["finalDamage"] = GlobalData::finalDamage;
    report["perfectScores"] = GlobalData::perfectScores;
    report["disablePause"] = GlobalData::disablePause;
    report["sawAdThisGame"] = GlobalData::sawAdThisGame;
    Scene* scene = Engine::Current().scenes().activeScene();
    report["scene"] = scene ? scene->name : std::string();
    return report.dump(2) + "\n";
}

bool GameReportRecorder::Write(const std::string& file) const {
    std::string error;
    if (!WriteFileAtomically(file, ToJson(), &error)) {
        Log::Error("Report not written to {}: {}", file, error);
        return false;
    }
    Log::Info("Report written to {}", file);
    return true;
}
