#pragma once
// The root of a level template: its tasks (found when the level starts), where the dozer
// starts, the tween that brings the level in and sends it away, and the damage count.

#include <string>
#include <vector>

#include "dozer/DozerHooks.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Tween.h"
#include "game/Grade.h"
#include "game/TaskBase.h"

class LevelBase final : public engine::Behaviour, public DamageReceiver {
    TESSVALE_COMPONENT(LevelBase)
public:
    std::vector<engine::Ref<TaskBase>> Tasks;
    engine::Ref<engine::Transform> dozerStartPos;
    engine::Ref<engine::TweenPosition> fallTween;
    int DamageLevel = 0;
    // A localization key for what the level asks beyond its tasks ("TaskTwistBlade"); the
    // task line starts with it. Empty for most levels.
    std::string briefingKey;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    // Integer mean of the tasks' grades; Failed without tasks.
    Grade GetGrade() const;
    int GetDamage() const { return DamageLevel; }
    void AccrueDamage() override;
    // Every task computes its grade, or with `instafail` is set to Failed.
    void EndLevel(bool instafail);
    // Play the fall tween in (backward from its end) or out (forward); return its duration.
    float PlayLevelAppear();
    float PlayLevelHide();
};
