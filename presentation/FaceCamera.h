#pragma once
// A billboard: keeps the object's forward axis pointing at a target (a camera) every frame.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class FaceCamera final : public engine::Behaviour {
    TESSVALE_COMPONENT(FaceCamera)
public:
    engine::Ref<engine::Transform> targetCam;

    void Reflect(engine::FieldVisitor& v) override { v("targetCam", targetCam); }
    void Update() override;
    void SetTarget(engine::Transform* target) { targetCam = target; }
};
