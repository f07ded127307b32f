#pragma once
// The level's goal: the blade ("Plow") entering its trigger volume ends the level.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class EndPoint final : public engine::Behaviour {
    TESSVALE_COMPONENT(EndPoint)
public:
    bool tutorial = false;  // report to the tutorial instead of the game controller

    void Reflect(engine::FieldVisitor& v) override { v("tutorial", tutorial); }
    void OnTriggerEnter(engine::Collider* other) override;
};
