#pragma once
// A headless engine with physics, input and the dozer's component types, the "Dozer"
// template, and ground to drive on. One physics step (0.02 s) per frame.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "dozer/DozerAudio.h"
#include "dozer/DozerController.h"
#include "dozer/DozerHooks.h"
#include "dozer/DozerRegistration.h"
#include "dozer/DozerUserControl.h"
#include "dozer/ScrollingUVs.h"
#include "dozer/SimpleBladeControl.h"
#include "dozer/VibrateModel.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/EngineFixture.h"
#include "terrain/TerrainRegistration.h"

namespace dozer_testing {

using namespace engine;

inline constexpr double kStep = 0.02;

class DozerTest : public engine::testing::EngineTest {
protected:
    DozerTest() {
        input = &engine().AddSubsystem<InputSystem>();
        world = &engine().AddSubsystem<PhysicsWorld>();
        ComponentRegistry& registry = engine().componentRegistry();
        RegisterPhysicsComponents(registry);
        RegisterAudioComponents(registry);
        RegisterRenderComponents(registry);
        RegisterDozerComponents(registry);
        RegisterTerrainComponents(registry);
    }

    void StepPhysics(int steps = 1) { Step(steps, kStep); }
    void StepPhysicsSeconds(double seconds) { StepPhysics(int(std::lround(seconds / kStep))); }

    // The "Dozer" template at `position` (its wheels' contact level), facing `rotation`.
    GameObject* SpawnDozer(const Vector3& groundPoint = Vector3::Zero(),
                           const Quaternion& rotation = Quaternion::Identity()) {
        auto prefab = engine().resources().Load<Prefab>("Dozer");
        if (!prefab) return nullptr;
        GameObject* root = Instantiate(*prefab, groundPoint + rotation * Vector3(0, kRideHeight, 0), rotation);
        if (!root) return nullptr;
        dozer = root->GetComponent<DozerController>();
        controls = root->GetComponent<DozerUserControl>();
        body = root->GetComponent<Rigidbody>();
        return root;
    }

    // A static box whose top face centre is at `top`.
    GameObject* Ground(const Vector3& top = Vector3::Zero(), const Vector3& size = {60, 1, 60},
                       const Quaternion& rotation = Quaternion::Identity(), const std::string& name = "Ground") {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetPositionAndRotation(top - rotation * Vector3(0, size.y * 0.5f, 0), rotation);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }

    // The drive stick, as a stick's virtual axes would publish it.
    void SetStick(float turn, float drive) {
        if (!turnAxis) turnAxis = CrossPlatformInput::RegisterVirtualAxis("Turn");
        if (!driveAxis) driveAxis = CrossPlatformInput::RegisterVirtualAxis("Drive");
        turnAxis->Update(turn);
        driveAxis->Update(drive);
    }

    // Heading about the vertical axis, degrees, growing clockwise seen from above.
    static float Heading(const Transform* t) {
        const Vector3 f = t->forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }

    static constexpr float kRideHeight = 0.75f;  // root above the ground at rest

    InputSystem* input = nullptr;
    PhysicsWorld* world = nullptr;
    DozerController* dozer = nullptr;
    DozerUserControl* controls = nullptr;
    Rigidbody* body = nullptr;
    std::shared_ptr<VirtualAxis> turnAxis, driveAxis;
};

}  // namespace dozer_testing
