/*
 * Paints a terrain canvas under a moving blade, gathers dirt while doing so and puts it down again
 * as piles. Trigger callbacks record the canvas and pick up piles; the physics step then acts on
 * that state, cutting while the dozer drives forward and dropping when it reverses or stands over
 * a hole. The load is a number, dirtInBlade, while loosePile remembers an actual pile being
 * carried. A drop gives that pile back if there is one and otherwise makes a new one from the
 * prefab, sized by the load.
 */
#include "terrain/CollisionPainter.h"

#include <cmath>

#include "dozer/DozerController.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/LevelBase.h"
#include "game/PushableDirt.h"
#include "terrain/BladeDirt.h"

using namespace engine;
using namespace blade_dirt;

void CollisionPainter::Reflect(FieldVisitor& v) {
    v("brush", brush);
    v("wait", wait);
    v("waitCount", waitCount);
    v("inTrigger", inTrigger);
    v("triggerHitPoint", triggerHitPoint);
    v("raycastPoints", raycastPoints);
    v("mask", mask);
    v("dozer", dozer);
    v("buildUpRate", buildUpRate);
    v("dirtInBlade", dirtInBlade);
    v("maxDirtInBlade", maxDirtInBlade);
    v("loosePile", loosePile);
    v("dirtAnimator", dirtAnimator);
    v("looseDirtPrefab", looseDirtPrefab);
    v("digParticles", digParticles);
}

// Corrects by one turn at most, which is enough here: the heading comes from atan2 and lies within
// -180 to 180.
float CollisionPainter::ClampAngle(float angle) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return angle;
}

// BrushCanvas is an interface beside the component base, so each component is tested with a cast.
// Destroyed ones still in the list are passed over.
Component* CollisionPainter::CanvasOn(const GameObject* object) {
    if (!object) return nullptr;
    for (const auto& component : object->components())
        if (dynamic_cast<BrushCanvas*>(component.get()) && !component->IsDestroyed()) return component.get();
    return nullptr;
}

void CollisionPainter::TrackCanvas(const Collider* other) {
    canvas = CanvasOn(other->gameObject());
    if (canvas) inTrigger = true;
}

void CollisionPainter::OnTriggerEnter(Collider* other) {
    if (!other) return;
    // Piles are taken only while driving forward, since reversing is what drops them. The canvas
    // is tracked in either case.
    if (DriveInput(dozer.Get()) > 0.0f) {
        GameObject* o = other->gameObject();
        PushableDirt* pile = PileOf(other);
        // The whole pile must fit: with a capacity of 100 and a load of 30, a pile of 80 is
        // refused and one of 70 is taken.
        const bool fits = pile && !pile->used && pile->amountOfDirt + dirtInBlade <= maxDirtInBlade;
        if (o->CompareTag("looseDirt")) {
            if (fits) {
                // This pile is hidden and kept, so that DropDirt can bring the same object back.
                loosePile = pile->transform();
                pile->ToggleObject(false);
                dirtInBlade = kWholePile;
            }
        } else if (o->CompareTag("spawnedLooseDirt")) {
            if (fits) {
                // Spawned piles merge into the load and are destroyed; a later drop makes a new
                // pile from the total.
                dirtInBlade += pile->amountOfDirt;
                Destroy(pile->gameObject());
            }
        } else if (o->CompareTag("solidPile") && pile && !loosePile) {
            // One pile at a time: a carried pile would otherwise be forgotten, hidden for good.
            loosePile = pile->transform();
            if (auto* body = pile->GetComponent<Rigidbody>()) body->SetIsKinematic(true);
        }
    }
    TrackCanvas(other);
}

void CollisionPainter::OnTriggerStay(Collider* other) {
    if (other) TrackCanvas(other);
}

// The collider is not looked at. If another canvas still overlaps, OnTriggerStay sets the flag
// again.
void CollisionPainter::OnTriggerExit(Collider*) { inTrigger = false; }

void CollisionPainter::OnCollisionEnter(const Collision& collision) {
    if (const GameObject* other = collision.gameObject.Get()) Log::Debug("{}", other->tag());
}

void CollisionPainter::OnCollisionStay(const Collision& collision) {
    if (waitCount < wait) return;
    waitCount = 0;
    for (const ContactPoint& contact : collision.contacts) {
        const Collider* other = contact.otherCollider.Get();
        if (auto* target = other ? dynamic_cast<BrushCanvas*>(CanvasOn(other->gameObject())) : nullptr)
            target->Paint(brush, contact.point);
    }
}

// Called on every physics step, so it acts only when the first effect's state differs from the
// wanted one; this avoids restarting effects that already play.
void CollisionPainter::SetDigParticles(bool on) {
    const bool playing = !digParticles.empty() && digParticles[0] && digParticles[0]->isPlaying();
    if (playing != on) blade_dirt::SetDigParticles(digParticles, on);
}

void CollisionPainter::Cut() {
    BrushCanvas* target = Canvas();
    if (!target || dirtInBlade >= maxDirtInBlade) {
        SetDigParticles(false);
        return;
    }
    for (const auto& point : raycastPoints) {
        if (!point) continue;
        if (auto hit = Physics::Raycast(point->position(), point->forward(), kRayLength, mask))
            triggerHitPoint = hit->point;
        target->Paint(brush, triggerHitPoint);
        // Cut runs only with a drive above 0, so the load can only grow. A drive of 2, a rate of 5
        // and a step of 0.02 s add 0.2 for each ray point.
        dirtInBlade += Time::fixedDeltaTime() * DriveInput(dozer.Get()) * buildUpRate;
        SetDigParticles(true);
    }
}

void CollisionPainter::FixedUpdate() {
    if (!dozer) {
        if (!warnedNoDozer_)
            Log::Warn("CollisionPainter on '{}': no dozer set; the blade paints nothing", gameObject()->name());
        warnedNoDozer_ = true;
        return;
    }
    const Vector3 heading = dozer->transform()->forward();
    // With x before z the angle is measured from +Z: a heading along +Z gives 0, one along +X
    // gives 90.
    brush.rotateAngle = ClampAngle(std::atan2(heading.x, heading.z) * Mathf::Rad2Deg);

    const float drive = DriveInput(dozer.Get());
    if (inTrigger && drive > 0.0f) {
        dozer->m_Topspeed = kCuttingTopSpeed;
        Cut();
    } else {
        // The cutting speed is a limit set on the dozer itself, so it has to be put back as soon
        // as cutting ends.
        dozer->m_Topspeed = dozer->originalSpeed;
        SetDigParticles(false);
    }

    // loosePile is tested as well because picking up a solid pile adds nothing to dirtInBlade.
    if (drive < 0.0f && (dirtInBlade > 0.0f || loosePile)) DropDirt(false);

    ShowLoad(dirtAnimator.Get(), dirtInBlade, maxDirtInBlade);
    if (dirtInBlade > 0.0f) {
        // The hole is probed from the first ray point, or from the blade itself when that is not
        // set.
        const Transform* probe = !raycastPoints.empty() && raycastPoints[0] ? raycastPoints[0].Get() : transform();
        if (OverFillHole(probe->position())) DropDirt(true);
    }
}

void CollisionPainter::PlacePile(Transform* pile) {
    const DropFrame frame = BladeFrame(transform(), dozer.Get());
    pile->SetPositionAndRotation(transform()->position() + frame.forward * kDropDistance, frame.rotation);
    auto* level = GameObject::FindObjectOfType<LevelBase>();
    pile->SetParent(level ? level->transform() : nullptr, true);
}

void CollisionPainter::DropDirt(bool fillHole) {
    if (Transform* pile = loosePile.Get()) {
        if (pile->gameObject()->CompareTag("solidPile")) {
            // Gives the body back to the physics simulation, undoing the kinematic state set at
            // pickup.
            if (auto* body = pile->gameObject()->GetComponent<Rigidbody>()) body->SetIsKinematic(false);
            return;
        }
        auto* dirt = pile->gameObject()->GetComponent<PushableDirt>();
        if (dirt && fillHole) dirt->DropIntoHole();
        dirtInBlade = 0.0f;
        if (dirt) dirt->ToggleObject(true);
        PlacePile(pile);
        loosePile = nullptr;
        return;
    }
    const float load = dirtInBlade;
    const float capacity = maxDirtInBlade;
    if (!looseDirtPrefab) {
        if (!warnedNoPrefab_)
            Log::Error("CollisionPainter on '{}': no looseDirtPrefab; {} dirt dropped without a pile",
                       gameObject()->name(), load);
        warnedNoPrefab_ = true;
    } else if (GameObject* made = Instantiate(*looseDirtPrefab.Get())) {
        auto* dirt = made->GetComponent<PushableDirt>();
        if (dirt && fillHole) dirt->DropIntoHole();
        PlacePile(made->transform());
        // Must come before the load is cleared below. A load of 25 in a capacity of 100 gives a
        // scale of 0.25; without a capacity the pile gets full scale.
        if (dirt) dirt->SetScale(capacity > 0.0f ? load / capacity : 1.0f, dirtInBlade);
    }
    // Cleared even when no pile could be made, or the drop would be tried again on the next step.
    dirtInBlade = 0.0f;
}

void CollisionPainter::Reset() {
    dirtInBlade = 0.0f;
    ShowEmpty(dirtAnimator.Get());
}
