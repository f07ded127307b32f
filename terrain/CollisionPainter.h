#pragma once
// The painting blade, for terrains painted rather than built of voxels: where the blade cuts
// (rays from its cast points while it is in a paint canvas and driving forward) it paints the
// brush into the terrain's texture, and its load grows with throttle and time. Loads are
// scooped and dropped as piles like the voxel blade's, without sounds.

#include <vector>

#include "dozer/DozerHooks.h"
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Prefab.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "terrain/BrushCanvas.h"

class DozerController;

class CollisionPainter final : public engine::Behaviour, public ResettablePlow {
    TESSVALE_COMPONENT(CollisionPainter)

public:
    PaintBrush brush;
    int wait = 3;                           // contact steps between two contact paintings
    int waitCount = 0;                      // never advanced: contact painting only runs with wait 0
    engine::Ref<engine::Component> canvas;  // the paint canvas (a BrushCanvas) in the trigger
    bool inTrigger = false;
    engine::Vector3 triggerHitPoint;
    std::vector<engine::Ref<engine::Transform>> raycastPoints;
    int mask = -1;
    engine::Ref<DozerController> dozer;
    float buildUpRate = 0.0f;  // dirt per second per unit of summed throttle
    float dirtInBlade = 0.0f;
    float maxDirtInBlade = 100.0f;
    engine::Ref<engine::Transform> loosePile;
    engine::Ref<engine::Animator> dirtAnimator;
    engine::AssetRef<engine::Prefab> looseDirtPrefab;
    std::vector<engine::Ref<engine::ParticleSystem>> digParticles;

    static constexpr float kRayLength = 10.0f;
    static constexpr float kDropDistance = 0.9f;
    static constexpr float kWholePile = 100.0f;

    void Reflect(engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

    void Reset() override;
    void DropDirt(bool fillHole);
    void SetBrushScale(float scale) { brush.scale = scale; }
    // Brings an angle in degrees back into [−360, 360] (one turn either way).
    static float ClampAngle(float angle);

private:
    static engine::Component* CanvasOn(const engine::GameObject* object);
    BrushCanvas* Canvas() const { return dynamic_cast<BrushCanvas*>(canvas.Get()); }
    void TrackCanvas(const engine::Collider* other);
    void SetDigParticles(bool on);
    void Cut();
    void PlacePile(engine::Transform* pile);
    bool warnedNoDozer_ = false;
    bool warnedNoPrefab_ = false;
};
