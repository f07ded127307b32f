#pragma once
// Scrolls a scroll view by itself (a credits list): it opens at the top, starts drifting at
// `targetVelocity` (screen pixels a second) after `delayToRestart` seconds, and pauses for as
// long again after every drag.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollRect.h"

class AutoScroll final : public engine::Behaviour, public engine::IBeginDragHandler, public engine::IDragHandler {
    TESSVALE_COMPONENT(AutoScroll)
public:
    engine::Vector2 targetVelocity{0.0f, 1.0f};
    float delayToRestart = 2.0f;
    engine::Ref<engine::ScrollRect> sr;  // on the same object
    bool paused = false;
    float pausedTime = 0.0f;

    void Reflect(engine::FieldVisitor& v) override {
        v("targetVelocity", targetVelocity);
        v("delayToRestart", delayToRestart);
    }
    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // To the top, paused.
    void ResetScroll();
    void PauseOnDrag();
    void OnBeginDrag(const engine::PointerEventData&) override { PauseOnDrag(); }
    void OnDrag(const engine::PointerEventData&) override { PauseOnDrag(); }
};
