#pragma once
// The drive model of the tracked dozer: one rigid body on sixteen wheel colliders, eight
// under each track (0-7 right, 8-15 left). The driver controls call Move every physics step
// with one input per track; the dozer steers only by driving its tracks differently, and a
// track without input is held by a brake so large that it cannot turn. Around that it keeps
// the visual wheels on their colliders, caps the top speed, presses the body down with its
// speed, takes torque away while wheels slip, plays exhaust smoke and shakes the model.

#include <vector>

#include "dozer/ObjectContacts.h"
#include "dozer/SpeedType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

class DozerUserControl;
class SimpleBladeControl;
class VibrateModel;

class DozerController final : public engine::Behaviour {
    TESSVALE_COMPONENT(DozerController)

public:
    static constexpr int kWheelCount = 16;
    static constexpr int kTrackWheels = 8;
    static constexpr float kMetresPerSecondToMph = 2.23693629f;
    static constexpr float kMetresPerSecondToKph = 3.6f;
    // Below this speed (m/s) with net drive input the engine is straining: continuous smoke.
    static constexpr float kStrainSpeed = 0.15f;

    // Scene settings.
    std::vector<engine::Ref<engine::WheelCollider>> m_WheelColliders{size_t(kWheelCount)};
    std::vector<engine::Ref<engine::WheelCollider>> m_RightWheels{size_t(kTrackWheels)};
    std::vector<engine::Ref<engine::WheelCollider>> m_LeftWheels{size_t(kTrackWheels)};
    std::vector<engine::Ref<engine::GameObject>> m_WheelMeshes{size_t(kTrackWheels)};
    engine::Vector3 m_CentreOfMassOffset;
    float m_TractionControl = 0.0f;
    float m_FullTorqueOverAllWheels = 0.0f;
    float m_MaxHandbrakeTorque = 0.0f;
    float m_Downforce = 100.0f;
    SpeedType m_SpeedType = SpeedType::MPH;
    float m_Topspeed = 200.0f;  // the blade's dirt volume lowers it while digging
    float m_SlipLimit = 0.0f;
    float m_WheelDamping = 0.0f;
    float m_CurrentTorque = 0.0f;
    engine::Ref<engine::Rigidbody> m_Rigidbody;

    float maxAccelInput = 1.0f;  // the input magnitude that counts as full (the controls' drive speed)
    bool idling = false;         // a track had no input in the last step
    engine::Ref<engine::ParticleSystem> bangParticles;
    engine::Ref<engine::ParticleSystem> smokeParticles;
    engine::Ref<engine::ParticleSystem> smokeParticlesBurster;
    engine::Ref<engine::ParticleSystem> landingParticlesLeft;
    engine::Ref<engine::ParticleSystem> landingParticlesRight;
    bool gettingDriveInput = false;  // a track had input in the last step (the puff latch)
    engine::Ref<VibrateModel> vibrator;
    engine::Ref<SimpleBladeControl> bladeControl;
    // The blade's dirt volume; reset through ResettablePlow when it implements it.
    engine::Ref<engine::Component> plowControl;
    float originalSpeed = 0.0f;
    engine::Ref<DozerUserControl> userControl;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // One physics step of the drive: inputs in [-1, 1] per track; footbrake in [-1, 0].
    void Move(float rightAccel, float leftAccel, float footbrake, float handbrake);
    // The dozer was placed at a level's start: blade and dirt back, body at rest.
    void ResetPlow();

    float BrakeInput() const { return brakeInput_; }
    float RightAccelInput() const { return rightAccelInput_; }
    float LeftAccelInput() const { return leftAccelInput_; }
    float TotalAccelInput() const { return rightAccelInput_ + leftAccelInput_; }
    // Mean track input as a share of full input, 0 to 1.
    float TotalAccelInputAbs() const;
    // Speed in miles per hour, whatever the unit of the top speed.
    float CurrentSpeed() const;
    float MaxSpeed() const { return m_Topspeed; }

private:
    void SetUp();
    void ApplyDrive(std::vector<engine::Ref<engine::WheelCollider>>& wheels, float accel);
    void PlaceWheelMeshes();
    void CapSpeed();
    void AddDownforce();
    void TractionControl();
    void ExhaustSmoke();
    engine::Routine ExhaustPuffRoutine();

    float brakeInput_ = 0.0f;
    float rightAccelInput_ = 0.0f;
    float leftAccelInput_ = 0.0f;
    bool setUp_ = false;
    // Live contact pairs per other object: several of the dozer's colliders touching one
    // object are one collision with it.
    ObjectContacts damageContacts_;
    ObjectContacts failZoneContacts_;
};
