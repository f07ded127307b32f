#pragma once
// The last game's results, written by the game controller and read by the results scene,
// the pause panel, the intro and the tutorial.

#include <string>
#include <vector>

#include "game/Grade.h"

// One played level as the results scene lists it.
struct LevelResult {
    std::string name;             // the level template's name ("EasyCrates")
    Grade grade = Grade::Failed;  // after the damage penalty
    int damage = 0;
};

class GlobalData {
public:
    static Grade finalGrade;
    static int finalDamage;
    static int perfectScores;
    static bool disablePause;
    static bool sawAdThisGame;                     // since the application started; Reset leaves it
    static std::vector<LevelResult> levelResults;  // in the order played

    static void Reset();
};
