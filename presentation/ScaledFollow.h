#pragma once
// Makes an interface element follow another at a scale (a stick's knob shadow, a marker).
// Interface elements are placed by their local position, which stands for the anchored
// position of a rectangle.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class ScaledFollow final : public engine::Behaviour {
    TESSVALE_COMPONENT(ScaledFollow)
public:
    float scaleAmount = 1.0f;
    engine::Ref<engine::Transform> followTarget;
    engine::Ref<engine::Transform> mRectTransform;

    void Reflect(engine::FieldVisitor& v) override {
        v("scaleAmount", scaleAmount);
        v("followTarget", followTarget);
    }
    void Start() override { mRectTransform = transform(); }
    void Update() override;
};
