#pragma once
// The last game's results, written by the game controller and read by the results scene,
// the pause panel, the intro and the tutorial.

#include "game/Grade.h"

class GlobalData {
public:
    static Grade finalGrade;
    static int finalDamage;
    static int perfectScores;
    static bool disablePause;
    static bool sawAdThisGame;  // since the application started; Reset leaves it

    static void Reset();
};
