/*
 * Counts the loose dirt that lands in a hole, takes each pile out of the world on contact and
 * completes the task once the count reaches maxDirt. Collisions only change the count; the physics
 * step turns it into a position in the fill animation.
 */
#include "game/FillHole.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/AudioManager.h"
#include "game/PushableDirt.h"

using namespace engine;

void FillHole::Reflect(FieldVisitor& v) {
    TaskBase::Reflect(v);
    v("filledState", filledState);
    v("instructionObject", instructionObject);
    v("particlesBurst", particlesBurst);
    v("maxDirt", maxDirt);
    v("dirtInHole", dirtInHole);
    v("dirtFillAnimator", dirtFillAnimator);
}

void FillHole::Start() {
    if (filledState) filledState->SetActive(false);
    grade = Grade::Failed;
}

// With maxDirt at 10, 4 units give 0.4 and 10 give 1.0, clamped to 0.95; a maxDirt of zero or less
// skips the division.
void FillHole::FixedUpdate() {
    // The fill animation never shows its last 5 percent.
    const float f = maxDirt > 0 ? std::clamp(float(dirtInHole) / float(maxDirt), 0.0f, 0.95f) : 0.95f;
    if (dirtFillAnimator) dirtFillAnimator->Play("FillHoleAnimation", 0, f);
}

void FillHole::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.Get();
    if (!other || !(other->CompareTag("looseDirt") || other->CompareTag("spawnedLooseDirt"))) return;
    if (particlesBurst) particlesBurst->Play();
    if (auto* pile = other->GetComponent<PushableDirt>()) {
        // The cast cuts a fraction toward zero; loose dirt without a PushableDirt is removed but
        // adds nothing.
        dirtInHole += int(pile->amountOfDirt);
        pile->ToggleObject(false);
    } else {
        other->SetActive(false);
    }
    engine::Destroy(other);
    if (dirtInHole >= maxDirt) {
        if (filledState) filledState->SetActive(true);
        completed = true;
        if (instructionObject) instructionObject->SetActive(false);
        if (Transform* failZone = transform()->Find("FailZone")) failZone->gameObject()->SetActive(false);
    }
    PlaySound("FillHole");
}
