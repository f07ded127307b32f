#pragma once
// What a level asks and how it went, in the player's language (the overlay's table): the task
// line under the level caption and the grade panel's details.

#include <string>

class LevelBase;

// "Push the pile onto its marked area, then reach the orange flag": each kind of task once, in
// the order the level holds them. Empty when the scene has no overlay to translate.
std::string LevelTaskLine(const LevelBase& level);

// Why the level failed (`failReason`, a table key such as "FailFellOff"), else one line per
// kind of task with its grades ("Fill the hole with dirt: Perfect, Good").
std::string LevelGradeDetails(const LevelBase& level, const std::string& failReason);
