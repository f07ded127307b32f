#pragma once
// The grade rule shared by the shaped-ground tasks: how much of the possible improvement over
// the starting state the player achieved, in single precision, mapped onto the grade steps.

#include <string>

#include "game/Grade.h"

namespace ScaledGrade {

// (current − start) / (1 − start) in single precision; NaN when start is 1 and nothing changed.
float Improvement(float start, float current);
// Inclusive thresholds 0.6, 0.7, 0.8, 0.9 compared as floats; NaN meets none (Failed).
Grade FromScaled(float scaled);
// "Start state%: <start>  Current state%: <current>  Scaled %: <scaled>", numbers as plain fractions.
std::string LogLine(float start, float current, float scaled);
// Computes the scaled value, logs the line above and returns the grade.
Grade Apply(float start, float current);
// A float in its short round-trip text ("0.6", "NaN", "-Infinity").
std::string FormatNumber(float value);

}  // namespace ScaledGrade
