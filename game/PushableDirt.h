#pragma once
// A loose dirt pile: pushed by the blade, picked up and dropped by it, swallowed by holes.
// Its detector colliders (children tagged "TargetDetector") tell target areas it is inside.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

class PushableDirt final : public engine::Behaviour {
    TESSVALE_COMPONENT(PushableDirt)
public:
    bool used = false;
    bool pickedup = false;
    std::vector<engine::Ref<engine::Collider>> targetDectectionColliders;
    float amountOfDirt = 1.0f;
    engine::Ref<engine::GameObject> uiObject;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    // A hidden pile takes no part in physics or triggers.
    void ToggleObject(bool isOn);
    void SetScale(float scale, float dirtCount);
    void SetUI(bool on);
    void DropIntoHole() { used = true; }
};
