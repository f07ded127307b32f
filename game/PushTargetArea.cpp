/*
 * Grades a push task by counting detectors. Trigger enters and exits keep a list of the detectors
 * inside, and Update compares its length with the number wanted each frame, then sets the grade,
 * the sprite colour and the markers to match. A finished task becomes unfinished again once a
 * detector leaves.
 */
#include "game/PushTargetArea.h"

#include <algorithm>

#include "engine/physics/Collider.h"

using namespace engine;

namespace {
// The detector must be a direct child of the pile; a detector without a parent gives null.
PushableDirt* PileOf(GameObject* detector) {
    Transform* parent = detector->transform()->parent();
    return parent ? parent->gameObject()->GetComponent<PushableDirt>() : nullptr;
}
}  // namespace

void PushTargetArea::Reflect(FieldVisitor& v) {
    TaskBase::Reflect(v);
    v("neededObject", neededObject);
    v("anyObject", anyObject);
    v("targetCollidersCount", targetCollidersCount);
    v("uiObject", uiObject);
}

void PushTargetArea::Start() { spriteRen = GetComponent<SpriteRenderer>(); }

void PushTargetArea::OnTriggerEnter(Collider* other) {
    GameObject* detector = other ? other->gameObject() : nullptr;
    if (!detector || !detector->CompareTag("TargetDetector")) return;
    PushableDirt* pile = PileOf(detector);
    if (anyObject) {
        collisions.emplace_back(detector);
        // The first pile to arrive is remembered, so that hiding it later also empties the list.
        if (!neededObject && pile) neededObject = pile;
    } else if (pile && neededObject && pile == neededObject.Get()) {
        collisions.emplace_back(detector);
    }
}

void PushTargetArea::OnTriggerExit(Collider* other) {
    GameObject* gone = other ? other->gameObject() : nullptr;
    auto it =
        std::find_if(collisions.begin(), collisions.end(), [&](const Ref<GameObject>& c) { return c.Get() == gone; });
    // The null check keeps a missing object from matching an entry whose object is gone.
    if (gone && it != collisions.end()) collisions.erase(it);
}

void PushTargetArea::Update() {
    // A pile with four detectors is done at four entries, not at three. A negative count becomes 0
    // before the cast, which would otherwise wrap to a huge number.
    const size_t needed = anyObject ? size_t(std::max(targetCollidersCount, 0))
                                    : (neededObject ? neededObject->targetDectectionColliders.size() : 0);
    // Equality, not "at least": too many detectors inside is not done either.
    completed = (anyObject || neededObject) && collisions.size() == needed;
    if (completed) {
        grade = Grade::Perfect;
        if (spriteRen) spriteRen->color = Color(0.0f, 1.0f, 0.0f, 1.0f);
        if (uiObject) uiObject->SetActive(false);
        if (!anyObject && neededObject) neededObject->SetUI(false);
    } else {
        grade = Grade::Failed;
        if (spriteRen) spriteRen->color = Color::White();
        if (uiObject) uiObject->SetActive(true);
        if (!anyObject && neededObject) neededObject->SetUI(true);
    }
    // A carried pile leaves no detectors behind.
    if (neededObject && !neededObject->gameObject()->activeSelf() && !collisions.empty()) collisions.clear();
    // An emptied first reference means its detector was destroyed, so the list starts afresh.
    if (!collisions.empty() && !collisions.front()) collisions.clear();
}
