/*
 * Builds the level's task line and the grade panel's details from the tasks a level holds. Both
 * functions group the tasks with TasksByKind and translate each kind's summary key through the
 * overlay's table. LevelBase fills its task list in Start, so before that a level looks as if it
 * had no tasks.
 */
#include "game/LevelBriefing.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/LevelBase.h"
#include "game/OverlayHooks.h"

using namespace engine;

namespace {

const GameLanguageSwitch* Texts() { return GameObject::FindObjectOfType<GameLanguageSwitch>(); }

// The level's task kinds in order, each with the grades of its tasks.
std::vector<std::pair<std::string, std::vector<const TaskBase*>>> TasksByKind(const LevelBase& level) {
    std::vector<std::pair<std::string, std::vector<const TaskBase*>>> kinds;
    for (const auto& task : level.Tasks) {
        if (!task) continue;
        const std::string key = task->summaryKey();
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& kind) { return kind.first == key; });
        // The insertion may move the vector's storage, so the iterator is taken from its result.
        if (it == kinds.end()) it = kinds.insert(kinds.end(), {key, {}});
        it->second.push_back(task.Get());
    }
    return kinds;
}

}  // namespace

std::string LevelTaskLine(const LevelBase& level) {
    const GameLanguageSwitch* texts = Texts();
    if (!texts) {
        Log::Debug("No overlay in this scene; the level's task line stays empty");
        return {};
    }
    std::string line = level.briefingKey.empty() ? std::string() : texts->LocalizedText(level.briefingKey);
    for (const auto& [key, tasks] : TasksByKind(level)) line += (line.empty() ? "" : ", ") + texts->LocalizedText(key);
    // Reached when the level has neither a briefing nor tasks, leaving the flag as the only goal.
    if (line.empty()) return texts->LocalizedText("TaskReachFlagOnly");
    // Only a plain a to z is raised; a first letter outside ASCII stays as the table has it.
    if (line[0] >= 'a' && line[0] <= 'z') line[0] = char(line[0] - 'a' + 'A');
    return line + ", " + texts->LocalizedText("TaskReachFlag");
}

std::string LevelGradeDetails(const LevelBase& level, const std::string& failReason) {
    const GameLanguageSwitch* texts = Texts();
    if (!texts) return {};
    // A fail reason replaces the grades entirely.
    if (!failReason.empty()) return texts->LocalizedText(failReason);
    std::string details;
    for (const auto& [key, tasks] : TasksByKind(level)) {
        std::string grades;
        for (const TaskBase* task : tasks) {
            // A pile that was not delivered shows that reason in place of its grade; other kinds
            // of task show the grade even when incomplete.
            const bool undelivered = key == "TaskPushPile" && !task->GetCompletion();
            grades += (grades.empty() ? "" : ", ") + (undelivered ? texts->LocalizedText("FailNotDelivered")
                                                                  : std::string(GradeName(task->GetGrade())));
        }
        details += (details.empty() ? "" : "\n") + texts->LocalizedText(key) + ": " + grades;
    }
    return details;
}
