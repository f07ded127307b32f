#include "game/LevelBase.h"

#include "engine/core/Log.h"
#include "game/AudioManager.h"

using namespace engine;

void LevelBase::Reflect(FieldVisitor& v) {
    v("dozerStartPos", dozerStartPos);
    v("fallTween", fallTween);
    v("briefingKey", briefingKey);
}

void LevelBase::Start() {
    // Only one level exists at a time, so every active task in the scene is this level's.
    Tasks.clear();
    for (TaskBase* task : GameObject::FindObjectsOfType<TaskBase>()) Tasks.emplace_back(task);
}

Grade LevelBase::GetGrade() const {
    std::vector<Grade> grades;
    for (const auto& task : Tasks)
        if (task) grades.push_back(task->grade);
    return MeanGrade(grades);
}

void LevelBase::AccrueDamage() {
    ++DamageLevel;
    PlaySound("Damage");
}

void LevelBase::EndLevel(bool instafail) {
    for (const auto& task : Tasks) {
        if (!task) continue;
        if (instafail)
            task->grade = Grade::Failed;
        else
            task->CalculateGrade();
        // What each task came to, so that a run's grade can be checked from its log.
        Log::Info("Task '{}' ({}): {}{}", task->gameObject()->name(), task->TypeName(), GradeName(task->grade),
                  instafail         ? ", failed with the level"
                  : task->completed ? ", completed"
                                    : "");
    }
}

float LevelBase::PlayLevelAppear() {
    if (!fallTween) {
        Log::Warn("Level '{}' has no fall tween; it appears at once", name());
        return 0.0f;
    }
    fallTween->Play(false, true);
    return fallTween->duration;
}

float LevelBase::PlayLevelHide() {
    if (!fallTween) return 0.0f;
    fallTween->PlayForward();
    return fallTween->duration;
}
