#pragma once
// An area into which a dirt pile must be pushed: done while exactly the pile's detectors
// (or, with `anyObject`, exactly `targetCollidersCount` detectors) are inside.

#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "game/PushableDirt.h"
#include "game/TaskBase.h"

class PushTargetArea final : public TaskBase {
    TESSVALE_COMPONENT(PushTargetArea)
public:
    engine::Ref<PushableDirt> neededObject;
    bool anyObject = false;
    int targetCollidersCount = 1;
    std::vector<engine::Ref<engine::GameObject>> collisions;
    engine::Ref<engine::SpriteRenderer> spriteRen;
    engine::Ref<engine::GameObject> uiObject;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void CalculateGrade() override { grade = completed ? Grade::Perfect : Grade::Failed; }
    const char* summaryKey() const override { return "TaskPushPile"; }
};
