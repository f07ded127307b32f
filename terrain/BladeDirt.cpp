/*
 * Helpers without state of their own for blades that gather and drop dirt. They find the pile
 * behind a contact, read the drive direction, work out the axes for a drop, show the load and
 * probe for holes. Most accept null for optional objects and then return a neutral value or do
 * nothing.
 */
#include "terrain/BladeDirt.h"

#include <algorithm>

#include "dozer/DozerController.h"
#include "engine/physics/Physics.h"
#include "game/PushableDirt.h"

using namespace engine;

namespace blade_dirt {

PushableDirt* PileOf(const Collider* other) {
    if (!other) return nullptr;
    Transform* parent = other->transform()->parent();
    return parent ? parent->gameObject()->GetComponent<PushableDirt>() : nullptr;
}

float DriveInput(const DozerController* dozer) {
    return dozer ? dozer->RightAccelInput() + dozer->LeftAccelInput() : 0.0f;
}

DropFrame BladeFrame(const Transform* blade, const DozerController* dozer) {
    DropFrame frame;
    const Transform* body = blade->parent() ? blade->parent() : blade;
    frame.rotation = body->rotation();
    // The turn is multiplied on the right, so it goes about the body's own up axis. With the dozer
    // facing +Z and the body facing -Z the dot product is -1, and the frame ends up facing +Z.
    if (dozer && Vector3::Dot(body->forward(), dozer->transform()->forward()) < 0.0f)
        frame.rotation = frame.rotation * Quaternion::Euler(0.0f, 180.0f, 0.0f);
    frame.forward = frame.rotation * Vector3::Forward();
    frame.up = frame.rotation * Vector3::Up();
    return frame;
}

void ShowLoad(Animator* animator, float dirtInBlade, float maxDirtInBlade) {
    if (!animator) return;
    // A capacity of 0 shows the fullest still instead of dividing by zero. A load of 5 in 10 gives
    // 0.5; 10 in 10 gives 1, cut to 0.95.
    const float share = maxDirtInBlade > 0.0f ? dirtInBlade / maxDirtInBlade : kMaxShownLoad;
    animator->Play("DirtBuildup", 0, std::clamp(share, 0.0f, kMaxShownLoad));
}

void ShowEmpty(Animator* animator) {
    if (animator) animator->Play("DirtBuildup", 0, 0.0f);
}

void SetDigParticles(const std::vector<Ref<ParticleSystem>>& effects, bool on) {
    for (size_t i = 0; i < effects.size() && i < 2; ++i) {
        if (!effects[i]) continue;
        if (on)
            effects[i]->Play();
        else
            effects[i]->Stop();
    }
}

bool OverFillHole(const Vector3& origin) {
    const auto hit =
        Physics::Raycast(origin, Vector3::Down(), Mathf::Infinity, kAllLayers, QueryTriggerInteraction::Ignore);
    // A ray that meets nothing counts as no hole.
    return hit && hit->collider && hit->collider->gameObject()->CompareTag("FillHole");
}

void SetLayerRecursively(GameObject* object, int layer) {
    ForEachInHierarchy(object->transform(), true, [layer](GameObject* o) { o->SetLayer(layer); });
}

}  // namespace blade_dirt
