#include "terrain/ScaledGrade.h"

#include <cmath>

#include "engine/core/Log.h"
#include "terrain/TerrainFile.h"

namespace ScaledGrade {

float Improvement(float start, float current) {
    // Kept in float on purpose: 19 of 20 from a start of 0.5 must land exactly on 0.9f.
    const float gained = current - start;
    const float possible = 1.0f - start;
    return gained / possible;
}

Grade FromScaled(float scaled) {
    // Comparisons with NaN are false, so a NaN falls through to Failed.
    if (scaled >= 0.9f) return Grade::Perfect;
    if (scaled >= 0.8f) return Grade::Great;
    if (scaled >= 0.7f) return Grade::Good;
    if (scaled >= 0.6f) return Grade::OK;
    return Grade::Failed;
}

std::string FormatNumber(float value) {
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return TerrainFile::FormatFloat(value);  // shortest round-trip digits, "NaN" for NaN
}

std::string LogLine(float start, float current, float scaled) {
    return "Start state%: " + FormatNumber(start) + "  Current state%: " + FormatNumber(current) +
           "  Scaled %: " + FormatNumber(scaled);
}

Grade Apply(float start, float current) {
    const float scaled = Improvement(start, current);
    engine::Log::Debug("{}", LogLine(start, current, scaled));
    return FromScaled(scaled);
}

}  // namespace ScaledGrade
