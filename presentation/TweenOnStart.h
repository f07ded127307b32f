#pragma once
// Plays the tweens of its object forward from their start when the scene starts (after
// `delay` seconds of unscaled time); with `pingPong` they then swing back and forth for good
// (the menu's sweeping spot lights).

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class TweenOnStart final : public engine::Behaviour {
    TESSVALE_COMPONENT(TweenOnStart)
public:
    float delay = 0.0f;
    bool pingPong = false;

    void Reflect(engine::FieldVisitor& v) override {
        v("delay", delay);
        v("pingPong", pingPong);
    }
    void Start() override;

private:
    engine::Routine Run();
};
