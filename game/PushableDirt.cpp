/*
 * Holds a pile's dirt amount, size and marker for the blade and target areas; strong angular drag
 * set at the start damps its spinning.
 */
#include "game/PushableDirt.h"

#include "engine/physics/Rigidbody.h"

using namespace engine;

void PushableDirt::Reflect(FieldVisitor& v) {
    v("used", used);
    v("targetDectectionColliders", targetDectectionColliders);
    v("amountOfDirt", amountOfDirt);
    v("uiObject", uiObject);
}

void PushableDirt::Start() {
    if (auto* body = GetComponent<Rigidbody>()) body->SetAngularDrag(20.0f);
}

void PushableDirt::ToggleObject(bool isOn) { gameObject()->SetActive(isOn); }

// Only Y and Z follow the scale: 0.5 gives (1.2728, 0.6364, 0.6364).
void PushableDirt::SetScale(float scale, float dirtCount) {
    constexpr float kBase = 1.2728f;
    transform()->SetLocalScale(Vector3(kBase, kBase * scale, kBase * scale));
    amountOfDirt = dirtCount;
}

void PushableDirt::SetUI(bool on) {
    if (uiObject) uiObject->SetActive(on);
}
