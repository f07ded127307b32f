#pragma once
// A hole that must be filled with loose dirt. Its child "FailZone" (the fail zone over the
// open hole) goes off once the hole is full, so the dozer can drive over it.

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "game/TaskBase.h"

class FillHole final : public TaskBase {
    TESSVALE_COMPONENT(FillHole)
public:
    engine::Ref<engine::GameObject> filledState;
    engine::Ref<engine::GameObject> instructionObject;
    engine::Ref<engine::ParticleSystem> particlesBurst;
    int maxDirt = 10;
    int dirtInHole = 0;
    engine::Ref<engine::Animator> dirtFillAnimator;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void CalculateGrade() override { grade = completed ? Grade::Perfect : Grade::Failed; }
    const char* summaryKey() const override { return "TaskFillHole"; }
};
