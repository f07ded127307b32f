#pragma once
// The game's camera: a child of the dozer orbiting a target point on it. One finger on the
// drag surface turns the view, two fingers zoom; the game resets it behind the dozer at
// every level start and switches the player's input on and off.

#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/OnDragDetector.h"

class OrbitCamera final : public engine::Behaviour {
    TESSVALE_COMPONENT(OrbitCamera)
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Transform> startPoint;
    float distance = 5.0f;
    float xSpeed = 120.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 0.5f;
    float distanceMax = 15.0f;
    float distanceSpeed = 5.0f;
    engine::Ref<engine::Rigidbody> rigidbody;
    float x = 0.0f;
    float y = 0.0f;
    engine::Ref<OnDragDetector> dragDetector;
    bool force = false;
    bool interactionEnabled = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    void ResetCamera();
    static float ClampAngle(float angle, float min, float max);

private:
    void ApplyPose();
};
