#pragma once
// Shakes a part of the dozer's model (not the device) while the drive or the blade works:
// every 1 / speed seconds the part jumps to a random offset around its rest position.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class VibrateModel final : public engine::Behaviour {
    TESSVALE_COMPONENT(VibrateModel)

public:
    float speed = 20.0f;                                // shakes per second
    engine::Vector3 vibrateScale{0.01f, 0.01f, 0.01f};  // largest offset on each local axis
    engine::Vector3 originalPos;
    float timer = 0.0f;  // seconds since the last shake
    bool active = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void Vibrate() { active = true; }
    // Puts the part back at its rest position.
    void Stop();
};
