/*
 * Update either counts out a pause or holds the scroll view at the target velocity; showing or
 * dragging the list starts the pause over.
 */
#include "presentation/AutoScroll.h"

using namespace engine;

void AutoScroll::Awake() {
    sr = GetComponent<ScrollRect>();
    paused = false;
    ResetScroll();
}

// A list shown again opens at its top.
void AutoScroll::OnEnable() { ResetScroll(); }

void AutoScroll::ResetScroll() {
    if (sr) {
        sr->SetVerticalNormalizedPosition(1.0f);
        sr->SetVelocity({});
    }
    paused = true;
    pausedTime = 0.0f;
}

void AutoScroll::PauseOnDrag() {
    paused = true;
    pausedTime = 0.0f;
}

void AutoScroll::Update() {
    if (!sr) return;
    if (!paused) {
        const Vector2 v = sr->velocity();
        if (v.x != targetVelocity.x || v.y != targetVelocity.y) sr->SetVelocity(targetVelocity);
        return;
    }
    pausedTime += Time::deltaTime();
    // Only ends the pause; the velocity is set from the next Update on.
    if (pausedTime >= delayToRestart) paused = false;
}
