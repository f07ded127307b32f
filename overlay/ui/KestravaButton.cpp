/*
 * Drives one button's look and touch state together. PlayAppearAnimation and
 * PlayDisappearAnimation are the two ends: each plays its animator state only when visible really
 * changes, then sets the flag and the touch state in any case. The initials have a tween of their
 * own, which disappearing also runs back.
 */
#include "overlay/ui/KestravaButton.h"

#include "engine/anim/Animator.h"

namespace Orvane::Kestrava::UI {

void KestravaButton::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("_button", _button);
    v("_buttonImage", _buttonImage);
    v("_initialsText", _initialsText);
    v("_initialsTween", _initialsTween);
}

void KestravaButton::SetTouchable(bool touchable) {
    if (_button) _button->interactable = touchable;
    if (_buttonImage) _buttonImage->raycastTarget = touchable;
}

void KestravaButton::SetInitialsText(const std::string& initials) {
    if (_initialsText) _initialsText->SetText(initials);
}

void KestravaButton::ShowInitials() {
    if (_initialsTween) _initialsTween->PlayForward();
}

void KestravaButton::HideInitials() {
    if (_initialsTween) _initialsTween->PlayReverse();
}

void KestravaButton::PlayAppearAnimation() {
    // A second call while shown does not restart the animation, but still makes the button
    // touchable again.
    if (!visible)
        if (auto* animator = GetComponent<engine::Animator>()) animator->Play("LoginButtonAppear");
    visible = true;
    SetTouchable(true);
}

void KestravaButton::PlayDisappearAnimation() {
    if (visible) {
        if (auto* animator = GetComponent<engine::Animator>()) animator->Play("LoginButtonDisappear");
        HideInitials();
    }
    // The flag changes even when the object has no animator.
    visible = false;
    SetTouchable(false);
}

}  // namespace Orvane::Kestrava::UI
