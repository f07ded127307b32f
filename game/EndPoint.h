#pragma once
// The level's goal: the blade ("Plow") entering its trigger volume ends the level. A blade
// made of several colliders tagged "Plow" enters once: the chime sounds when the first of
// them comes in after none was inside.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class EndPoint final : public engine::Behaviour {
    TESSVALE_COMPONENT(EndPoint)
public:
    bool tutorial = false;  // report to the tutorial instead of the game controller

    void Reflect(engine::FieldVisitor& v) override { v("tutorial", tutorial); }
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    std::vector<engine::ObjectHandle> bladeInside_;  // "Plow" colliders now in the volume
};
