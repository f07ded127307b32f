/*
 * Names grades and does arithmetic on their integer values, where neighbouring grades are 1 apart.
 */
#include "game/Grade.h"

const char* GradeName(Grade grade) {
    switch (grade) {
        case Grade::Failed:
            return "Failed";
        case Grade::OK:
            return "OK";
        case Grade::Good:
            return "Good";
        case Grade::Great:
            return "Great";
        case Grade::Perfect:
            return "Perfect";
    }
    return "Failed";
}

Grade MeanGrade(const std::vector<Grade>& grades) {
    // Also keeps the division below from dividing by zero.
    if (grades.empty()) return Grade::Failed;
    int sum = 0;
    for (Grade g : grades) sum += int(g);
    // Great and Perfect give 7 / 2 = 3, so the mean is Great.
    return Grade(sum / int(grades.size()));
}

Grade ApplyDamagePenalty(Grade grade, int damage) {
    if (damage > 0 && grade > Grade::Failed) return Grade(int(grade) - 1);
    return grade;
}
