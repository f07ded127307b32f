#pragma once
// The `--report` record of a run: the levels played with their grades and damages, the
// GlobalData results and the scene the run ended in, written as JSON at exit. A recorder
// object that survives scene loads copies the game controller's lists every frame, since
// the controller goes with its scene.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/Grade.h"

class GameReportRecorder final : public engine::Behaviour {
    TESSVALE_COMPONENT(GameReportRecorder)
public:
    std::vector<std::string> levelNames;
    std::vector<Grade> levelGrades;
    std::vector<int> levelDamages;

    void Awake() override;
    void LateUpdate() override;
    // The report as JSON text.
    std::string ToJson() const;
    // Writes the report; false (and logged) when the file cannot be written.
    bool Write(const std::string& file) const;
};
