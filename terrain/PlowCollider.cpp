/*
 * Keeps currentImpulse up to date from collision callbacks. Enter and stay both go through Record,
 * which also remembers the collider's handle, so OnCollisionExit can recognise it later without
 * its tag.
 */
#include "terrain/PlowCollider.h"

#include <algorithm>

#include "engine/physics/Collider.h"

using namespace engine;

bool PlowCollider::IsBlade(const Collision& collision) {
    const GameObject* other = collision.gameObject.Get();
    if (other && other->CompareTag("Plow")) return true;
    const Collider* touching = collision.collider.Get();
    return touching && touching->gameObject()->CompareTag("Plow");
}

void PlowCollider::Record(const Collision& collision) {
    if (!IsBlade(collision)) return;
    currentImpulse = collision.impulse.Magnitude();
    const ObjectHandle handle = collision.collider.Handle();
    if (std::find(bladeColliders_.begin(), bladeColliders_.end(), handle) == bladeColliders_.end())
        bladeColliders_.push_back(handle);
}

void PlowCollider::OnCollisionExit(const Collision& collision) {
    const auto known = std::find(bladeColliders_.begin(), bladeColliders_.end(), collision.collider.Handle());
    if (known == bladeColliders_.end() && !IsBlade(collision)) return;
    if (known != bladeColliders_.end()) bladeColliders_.erase(known);
    // One blade collider letting go clears the value even if another still touches; that one's
    // next stay writes it again.
    currentImpulse = 0.0f;
}
