/*
 * Runs physics tests on a live engine and turns contact callbacks into text that a test can
 * compare. The fixture adds the physics world, builds boxes through real objects and components,
 * and advances time in 0.02 s steps. A recorder placed on an object logs what that object hears,
 * in the order the callbacks arrive, so a test builds a scene, steps it and then counts lines.
 */
#pragma once
// Shared scaffolding for the physics tests: a headless engine with a physics world,
// object builders, and a component that records the contacts it hears.

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/testing/EngineFixture.h"

namespace engine::testing {

// Records contact callbacks as "Enter:Other" lines, "T" prefix for triggers.
class ContactRecorder final : public Component {
    TESSVALE_COMPONENT(ContactRecorder)

public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::vector<Collider*> triggerOthers;
    bool destroySelfOnEnter = false;
    std::vector<std::string>* sink = nullptr;  // also copies every line here

    void OnCollisionEnter(const Collision& c) override { Note("Enter", c); }
    void OnCollisionStay(const Collision& c) override { Note("Stay", c); }
    void OnCollisionExit(const Collision& c) override { Note("Exit", c); }
    void OnTriggerEnter(Collider* other) override { NoteTrigger("TEnter", other); }
    void OnTriggerStay(Collider* other) override { NoteTrigger("TStay", other); }
    void OnTriggerExit(Collider* other) override { NoteTrigger("TExit", other); }

    // Whole lines must match, so "Enter:Floor" does not count "TEnter:Floor".
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& e : events) n += e == line;
        return n;
    }
    // Lines already copied to the sink stay there.
    void Clear() {
        events.clear();
        collisions.clear();
        triggerOthers.clear();
    }

private:
    void Push(std::string line) {
        // The sink gets its copy first, because the line is moved from just below.
        if (sink) sink->push_back(line);
        events.push_back(std::move(line));
    }
    void Note(const char* phase, const Collision& c) {
        // The other object may be gone by the time an exit is delivered; it is then logged as "?".
        Push(std::string(phase) + ":" + (c.gameObject ? c.gameObject->name() : std::string("?")));
        collisions.push_back(c);
        // Destroyed only after recording, so the contact that triggers it is still logged.
        if (destroySelfOnEnter && std::string(phase) == "Enter") Destroy(gameObject());
    }
    void NoteTrigger(const char* phase, Collider* other) {
        Push(std::string(phase) + ":" + other->gameObject()->name());
        triggerOthers.push_back(other);
        if (destroySelfOnEnter && std::string(phase) == "TEnter") Destroy(gameObject());
    }
};

class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() { world = &engine().AddSubsystem<PhysicsWorld>(); }

    // One physics step per frame.
    void StepPhysics(int steps = 1) { Step(steps, 0.02); }
    // Rounded, not truncated, so a quotient just under a whole number loses no step: 0.5 s gives
    // 25 steps.
    void StepPhysicsSeconds(double seconds) { StepPhysics(int(std::lround(seconds / 0.02))); }

    GameObject* Box(const std::string& name, const Vector3& position, const Vector3& size,
                    Transform* parent = nullptr) {
        GameObject* o = GameObject::Create(name);
        if (parent) o->transform()->SetParent(parent, false);
        // Set after parenting, so the position is in world space even for a child: at z 3 under a
        // parent at z 0.
        o->transform()->SetPosition(position);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    Rigidbody* DynamicBox(const std::string& name, const Vector3& position, const Vector3& size = Vector3::One(),
                          float mass = 1.0f) {
        GameObject* o = Box(name, position, size);
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(mass);
        return body;
    }
    GameObject* Floor(const Vector3& size = {40, 1, 40}, const Vector3& top = Vector3::Zero()) {
        // Centred half a height below the top: the default floor's centre is at y -0.5 and its
        // surface at y 0.
        return Box("Floor", top - Vector3(0, size.y * 0.5f, 0), size);
    }

    PhysicsWorld* world = nullptr;
};

}  // namespace engine::testing
