#pragma once
// Grades of tasks, levels and the game, and the integer arithmetic on them.

#include <string>
#include <vector>

enum class Grade { Failed = 0, OK = 1, Good = 2, Great = 3, Perfect = 4 };

// The grade's text on screen: its name exactly.
const char* GradeName(Grade grade);

// Integer mean (truncated); Failed for an empty list.
Grade MeanGrade(const std::vector<Grade>& grades);

// Any damage costs one step, never below Failed.
Grade ApplyDamagePenalty(Grade grade, int damage);
