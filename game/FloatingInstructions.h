#pragma once
// A hint sign in the world: it pops up and hides with the scale tween on its object, turns
// slowly to face away from the camera (so its face reads from the camera), and can follow
// an object across the ground while keeping its own height.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Tween.h"

class FloatingInstructions final : public engine::Behaviour {
    TESSVALE_COMPONENT(FloatingInstructions)
public:
    float damping = 0.6f;                       // turn rate toward the camera, per second
    engine::Ref<engine::TweenScale> showTween;  // from the same object at start
    engine::Ref<engine::Transform> followTarget;

    void Reflect(engine::FieldVisitor& v) override {
        v("damping", damping);
        v("followTarget", followTarget);
    }
    void Start() override;
    void Update() override;

    void Show();
    void Hide();
};
