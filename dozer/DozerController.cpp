/*
 * Drives a tracked body from two per-track inputs, one physics step for each call of Move. SetUp
 * must have run first, so both Start and Move call it and a flag lets only the first call through.
 * Within a step the inputs are clamped and stored, turned into wheel torque or brake, and only
 * then are speed, downforce, slip, smoke and shaking worked out. The torque that TractionControl
 * leaves in m_CurrentTorque is what ApplyDrive hands out in the next step. Collision and trigger
 * callbacks run beside this and report damage and fail zones through interfaces looked up at the
 * moment of contact.
 */
#include "dozer/DozerController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dozer/DozerHooks.h"
#include "dozer/DozerUserControl.h"
#include "dozer/RotateControl.h"
#include "dozer/SimpleBladeControl.h"
#include "dozer/VibrateModel.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"

using namespace engine;

void DozerController::Reflect(FieldVisitor& v) {
    v("m_WheelColliders", m_WheelColliders);
    v("m_WheelMeshes", m_WheelMeshes);
    v("m_CentreOfMassOffset", m_CentreOfMassOffset);
    v("m_TractionControl", m_TractionControl);
    v("m_FullTorqueOverAllWheels", m_FullTorqueOverAllWheels);
    v("m_Downforce", m_Downforce);
    v("m_SpeedType", m_SpeedType);
    v("m_Topspeed", m_Topspeed);
    v("m_SlipLimit", m_SlipLimit);
    v("m_WheelDamping", m_WheelDamping);
    v("bangParticles", bangParticles);
    v("smokeParticles", smokeParticles);
    v("smokeParticlesBurster", smokeParticlesBurster);
    v("landingParticlesLeft", landingParticlesLeft);
    v("landingParticlesRight", landingParticlesRight);
    v("vibrator", vibrator);
    v("bladeControl", bladeControl);
    v("plowControl", plowControl);
}

void DozerController::Start() { SetUp(); }

// Runs once, at Start or at the first Move if the controls' Start came first.
void DozerController::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    if (m_WheelColliders.size() < size_t(kWheelCount))
        Log::Error("DozerController on '{}': {} wheel colliders, {} needed; the missing wheels are left out",
                   gameObject()->name(), m_WheelColliders.size(), kWheelCount);
    if (m_WheelMeshes.size() < m_WheelColliders.size())
        Log::Warn("DozerController on '{}': {} visual wheels for {} wheel colliders; the rest are not placed",
                  gameObject()->name(), m_WheelMeshes.size(), m_WheelColliders.size());

    for (const auto& wheel : m_WheelColliders)
        if (wheel) wheel->wheelDampingRate = m_WheelDamping;

    Rigidbody* body0 =
        !m_WheelColliders.empty() && m_WheelColliders[0] ? m_WheelColliders[0]->attachedRigidbody() : nullptr;
    m_Rigidbody = GetComponent<Rigidbody>();
    if (!body0) body0 = m_Rigidbody.Get();
    if (body0) body0->SetCenterOfMass(m_CentreOfMassOffset);
    if (!m_Rigidbody)
        Log::Error("DozerController on '{}': no Rigidbody on the object; the dozer will not move",
                   gameObject()->name());

    m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
    // m_TractionControl is also the share held back at the start: 0.25 with a full torque of 2000
    // starts at 1500. From there the slip check moves the value each step.
    m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;

    m_RightWheels.assign(size_t(kTrackWheels), nullptr);
    m_LeftWheels.assign(size_t(kTrackWheels), nullptr);
    // Unfilled places stay null, and ApplyDrive passes over them. With ten colliders the right
    // side gets 0 to 7 and the left gets 8 and 9 plus six nulls.
    for (size_t k = 0; k < size_t(kTrackWheels); ++k) {
        if (k < m_WheelColliders.size()) m_RightWheels[k] = m_WheelColliders[k];
        if (kTrackWheels + k < m_WheelColliders.size()) m_LeftWheels[k] = m_WheelColliders[kTrackWheels + k];
    }

    originalSpeed = m_Topspeed;
    StartCoroutine(ExhaustPuffRoutine());
    idling = true;
    userControl = GetComponent<DozerUserControl>();
}

void DozerController::Move(float rightAccel, float leftAccel, float footbrake, float handbrake) {
    SetUp();
    idling = false;
    PlaceWheelMeshes();

    rightAccelInput_ = std::clamp(rightAccel, -1.0f, 1.0f);
    leftAccelInput_ = std::clamp(leftAccel, -1.0f, 1.0f);
    // A puff as the engine takes up a load: when driving starts after a step without input.
    // (Requested on every step without input, it would repeat as soon as the last one faded,
    // every two seconds or so while standing; the idle puffs come from the puff routine.)
    const bool driving = rightAccelInput_ != 0.0f || leftAccelInput_ != 0.0f;
    // gettingDriveInput still holds the previous step's state here, so it must be updated after
    // this test; otherwise the change from rest to driving would not be seen.
    if (driving && !gettingDriveInput)
        if (auto* puff = smokeParticlesBurster.Get()) puff->Play();
    gettingDriveInput = driving;
    brakeInput_ = -std::clamp(footbrake, -1.0f, 0.0f);
    (void)handbrake;  // accepted, but a track without input holds itself with its own brake

    ApplyDrive(m_RightWheels, rightAccelInput_);
    ApplyDrive(m_LeftWheels, leftAccelInput_);

    CapSpeed();
    AddDownforce();
    TractionControl();
    ExhaustSmoke();

    // Each track is tested by itself, not the sum: turning on the spot with inputs of 0.5 and -0.5
    // adds up to zero but must still shake the model.
    if (VibrateModel* shaker = vibrator.Get()) {
        if (leftAccelInput_ != 0.0f || rightAccelInput_ != 0.0f)
            shaker->Vibrate();
        else
            shaker->Stop();
    }
}

void DozerController::PlaceWheelMeshes() {
    // The meshes share a parent: its world-to-local matrix and inverse rotation are worked out
    // once, not once a wheel, and applied as SetPositionAndRotation would apply them.
    const Transform* parent = nullptr;
    Matrix4x4 toParent;
    Quaternion parentRotationInverse;
    const size_t count = std::min(m_WheelColliders.size(), m_WheelMeshes.size());
    for (size_t i = 0; i < count; ++i) {
        WheelCollider* wheel = m_WheelColliders[i].Get();
        GameObject* mesh = m_WheelMeshes[i].Get();
        if (!wheel || !mesh) continue;
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        Transform* placed = mesh->transform();
        const Transform* meshParent = placed->parent();
        if (!meshParent) {
            placed->SetPositionAndRotation(position, rotation);
            continue;
        }
        // The cache starts with no parent, so the first parented mesh fills it. A mesh under
        // another parent refills it, which keeps the result right when the meshes do not all share
        // one.
        if (meshParent != parent) {
            parent = meshParent;
            toParent = parent->worldToLocalMatrix();
            parentRotationInverse = parent->rotation().Inverse();
        }
        placed->SetLocalPosition(toParent.MultiplyPoint3x4(position));
        placed->SetLocalRotation(parentRotationInverse * rotation);
    }
}

void DozerController::ApplyDrive(std::vector<Ref<WheelCollider>>& wheels, float accel) {
    // A full input gives the track m_CurrentTorque, shared by its eight wheels.
    const float motor = m_CurrentTorque * 0.125f * accel;
    for (const auto& ref : wheels) {
        WheelCollider* wheel = ref.Get();
        if (!wheel) continue;
        wheel->motorTorque = motor;
        // The test is for exactly zero, so even an input of 0.01 releases the brake; callers must
        // pass a true zero to hold a track. With m_CurrentTorque at 1600, an input of 0.5 gives
        // each wheel 100.
        wheel->brakeTorque = accel != 0.0f ? 0.0f : m_MaxHandbrakeTorque;
    }
    if (accel == 0.0f) idling = true;
}

void DozerController::CapSpeed() {
    Rigidbody* body = m_Rigidbody.Get();
    if (!body) return;
    float factor = 0.0f;
    switch (m_SpeedType) {
        case SpeedType::MPH:
            factor = kMetresPerSecondToMph;
            break;
        case SpeedType::KPH:
            factor = kMetresPerSecondToKph;
            break;
        default:
            return;  // an unknown unit caps nothing
    }
    const Vector3 velocity = body->velocity();
    const float speed = velocity.Magnitude();
    // At a cap of 200 mph, a body at 100 m/s reads about 224 and is cut to 200 / 2.237, about 89.4
    // m/s, in the same direction. With a cap of zero or more the speed is above zero inside this
    // branch, so the division holds.
    if (speed * factor > m_Topspeed) body->SetVelocity(velocity / speed * (m_Topspeed / factor));
}

void DozerController::AddDownforce() {
    Rigidbody* body =
        !m_WheelColliders.empty() && m_WheelColliders[0] ? m_WheelColliders[0]->attachedRigidbody() : nullptr;
    if (!body) body = m_Rigidbody.Get();
    if (!body) return;
    // The push runs along the dozer's own down axis, not the world's, and grows with speed: at 5
    // m/s an m_Downforce of 100 gives 500, at rest nothing.
    body->AddForce(-transform()->up() * m_Downforce * body->velocity().Magnitude());
}

void DozerController::TractionControl() {
    const float stepTorque = 10.0f * m_TractionControl;
    // The step is applied once per wheel, not once per call: with m_TractionControl at 0.5 the
    // step is 5, so sixteen gripping wheels raise the torque by 80, up to the full value at most.
    for (const auto& ref : m_WheelColliders) {
        // Declared inside the loop so that one wheel's slip is not carried over to the next wheel
        // that has no ground contact or no collider.
        WheelHit hit;  // an airborne wheel reads as no slip
        if (WheelCollider* wheel = ref.Get()) wheel->GetGroundHit(hit);
        if (hit.forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0.0f)
            m_CurrentTorque -= stepTorque;
        else
            m_CurrentTorque = std::min(m_CurrentTorque + stepTorque, m_FullTorqueOverAllWheels);
    }
}

void DozerController::ExhaustSmoke() {
    ParticleSystem* smoke = smokeParticles.Get();
    if (!smoke) return;
    const Rigidbody* body = m_Rigidbody.Get();
    const float speed = body ? body->velocity().Magnitude() : 0.0f;
    // Net drive with the body (nearly) stopped: pushing against a load.
    if (rightAccelInput_ + leftAccelInput_ != 0.0f && speed <= kStrainSpeed) {
        if (!smoke->isPlaying()) smoke->Play();
    } else {
        smoke->Stop();
    }
}

Routine DozerController::ExhaustPuffRoutine() {
    while (true) {
        co_await WaitForSeconds(double(Random::Range(3, 10)));  // 3 to 9 whole seconds
        if (auto* puff = smokeParticlesBurster.Get()) puff->Play();
    }
}

void DozerController::ResetPlow() {
    if (auto* blade = bladeControl.Get()) blade->Reset();
    // A twisting blade rig goes back to its start pose too.
    if (auto* twist = GetComponentInChildren<RotateControl>()) twist->Reset();
    // The cast gives null both for an unset reference and for a component that does not implement
    // ResettablePlow, so either case is passed over.
    if (auto* plow = dynamic_cast<ResettablePlow*>(plowControl.Get())) plow->Reset();
    if (auto* body = m_Rigidbody.Get()) {
        body->SetVelocity(Vector3::Zero());
        body->SetAngularVelocity(Vector3::Zero());
    }
}

float DozerController::TotalAccelInputAbs() const {
    // A zero full input would divide by zero; treat it as 1.
    const float full = maxAccelInput > 0.0f ? maxAccelInput : 1.0f;
    // Magnitudes are averaged so that opposite tracks do not cancel: 0.5 and -0.5 with a full
    // input of 1 give 0.5, where TotalAccelInput gives 0.
    return (std::abs(rightAccelInput_) / full + std::abs(leftAccelInput_) / full) * 0.5f;
}

float DozerController::CurrentSpeed() const {
    const Rigidbody* body = m_Rigidbody.Get();
    return body ? body->velocity().Magnitude() * kMetresPerSecondToMph : 0.0f;
}

void DozerController::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject.Get();
    if (!other || !other->CompareTag("Damageable")) return;
    // Begin is called for every tagged contact, ahead of the effects, so that the bang and the
    // damage come once for an object touched by several colliders.
    if (!damageContacts_.Begin(other)) return;  // already touching it through another collider
    if (auto* bang = bangParticles.Get()) bang->Play();
    if (auto* level = GameObject::FindObjectOfType<DamageReceiver>())
        level->AccrueDamage();
    else
        Log::Warn("DozerController: hit '{}' but no level takes the damage", other->name());
}

void DozerController::OnCollisionExit(const Collision& collision) {
    GameObject* other = collision.gameObject.Get();
    // The same tag test as on entry keeps Begin and End paired; an unpaired Begin would leave the
    // object counted as touched.
    if (other && other->CompareTag("Damageable")) damageContacts_.End(other);
}

void DozerController::OnTriggerEnter(Collider* other) {
    GameObject* zone = other ? other->gameObject() : nullptr;
    if (!zone || !zone->CompareTag("FailCollider")) return;
    if (!failZoneContacts_.Begin(zone)) return;
    if (auto* controller = GameObject::FindObjectOfType<FailZoneReceiver>())
        controller->FailZoneHit(zone->name());
    else
        Log::Warn("DozerController: entered fail zone '{}' but no game controller is listening", zone->name());
}

void DozerController::OnTriggerExit(Collider* other) {
    GameObject* zone = other ? other->gameObject() : nullptr;
    if (zone && zone->CompareTag("FailCollider")) failZoneContacts_.End(zone);
}
