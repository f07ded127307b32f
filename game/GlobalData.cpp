/*
 * Defines the results the scenes share as statics; Reset restores the values they start the
 * program with, except the ad flag.
 */
#include "game/GlobalData.h"

Grade GlobalData::finalGrade = Grade::Failed;
int GlobalData::finalDamage = 0;
int GlobalData::perfectScores = 0;
bool GlobalData::disablePause = false;
bool GlobalData::sawAdThisGame = false;
std::vector<LevelResult> GlobalData::levelResults;

void GlobalData::Reset() {
    finalGrade = Grade::Failed;
    finalDamage = 0;
    perfectScores = 0;
    disablePause = false;
    levelResults.clear();
}
