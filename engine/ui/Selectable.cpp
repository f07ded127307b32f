/*
 * Counts the presses held on an element and tints its target graphic to match, disabled winning
 * over pressed, with LateUpdate repeating this because the public interactable flag can change
 * without a call here.
 */
#include "engine/ui/Selectable.h"

namespace engine {

void Selectable::Reflect(FieldVisitor& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    UpdateLook();
}

void Selectable::OnDisable() {
    pressCount_ = 0;
    UpdateLook();
}

void Selectable::LateUpdate() { UpdateLook(); }

bool Selectable::IsInteractable() const { return interactable && GroupsInteractable(gameObject()); }

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    ++pressCount_;
    UpdateLook();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // A release can arrive uncounted, when its press came while not interactable or OnDisable
    // cleared the count, so it must not go below zero.
    if (pressCount_ > 0) --pressCount_;
    UpdateLook();
}

void Selectable::UpdateLook() {
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) return;
    graphic->SetTint(!IsInteractable() ? disabledColor : isPressed() ? pressedColor : normalColor);
}

}  // namespace engine
