#pragma once
// On the blade's trigger volume: moves dirt. Driving forward with the blade in voxel terrain
// cuts voxels into the blade (one unit each, up to its capacity) and slows the dozer to a
// crawl; touching a loose pile scoops it; reversing, or passing over a hole, drops the load as
// one pile ahead of the blade. The load is shown by scrubbing "DirtBuildup" on the blade.

#include <memory>
#include <vector>

#include "dozer/DozerHooks.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"

class DozerController;
class PileIntake;
class PushableDirt;

class CubePlow final : public engine::Behaviour, public ResettablePlow {
    TESSVALE_COMPONENT(CubePlow)

public:
    engine::Ref<DozerController> dozer;
    bool digging = false;
    float dirtInBlade = 0.0f;
    float maxDirtInBlade = 100.0f;
    engine::Ref<engine::Transform> loosePile;  // a whole placed pile, hidden while carried
    engine::Ref<engine::Animator> dirtAnimator;
    engine::AssetRef<engine::Prefab> looseDirtPrefab;
    std::vector<engine::Ref<engine::ParticleSystem>> digParticles;
    engine::Ref<engine::ParticleSystem> bladeDropParticles_R;
    engine::Ref<engine::ParticleSystem> bladeDropParticles_L;
    engine::Ref<engine::ParticleSystem> scoopParticles;         // a burst as a pile goes into the blade (may be unset)
    engine::Ref<PileIntake> pileIntake;                         // shows a taken pile going in (may be unset)
    std::vector<engine::Ref<engine::Transform>> raycastPoints;  // [0]: the hole probe
    engine::Ref<engine::GameObject> digInstructionsObject;
    engine::AssetRef<engine::AudioClip> startDigClip;
    engine::AssetRef<engine::AudioClip> continueDigClip;
    engine::Ref<engine::AudioSource> m_source_startDig;
    engine::Ref<engine::AudioSource> m_source_continueDig;
    bool playSound = false;  // the ground-hit sound may play (off around level starts)

    static constexpr float kWholePile = 100.0f;
    static constexpr float kMaxDropDistance = 0.7f;
    static constexpr float kDropHeight = 0.2f;
    static constexpr float kHoleDropDistance = 0.5f;
    static constexpr float kHoleDropHeight = -0.5f;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void Reset() override;
    void AllowDigSound(bool on) override { playSound = on; }
    void DropDirt(bool fillHole);

    // to × value + (1 − value) × from, unclamped.
    static float ULerp(float from, float to, float value) { return to * value + (1.0f - value) * from; }
    // A looping source for `clip` on the blade, silent, started at a random point.
    engine::AudioSource* SetUpEngineAudioSource(const std::shared_ptr<engine::AudioClip>& clip);

private:
    bool MovingForward() const;
    bool Reversing() const;
    void ApplyPickup(engine::Collider* other);
    void CutVoxel(engine::GameObject* voxel);
    void SetDigParticles(bool on);
    // Where a dropped pile goes: ahead of the blade, or into the hole below it.
    void PlacePile(engine::Transform* pile, bool fillHole);

    bool terrainInBlade_ = false;  // a "Terrain" collider stayed in the volume in the last step
    bool warnedNoDozer_ = false;
    bool warnedNoPrefab_ = false;
};
