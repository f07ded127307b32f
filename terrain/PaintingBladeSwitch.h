#pragma once
// Placed in a painted-terrain level: while it lives, the dozer's blade paints the ground (its
// CollisionPainter works and is the dozer's blade dirt volume) instead of cutting voxels (its
// CubePlow rests). When the level goes, the voxel blade comes back, empty.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class CollisionPainter;
class CubePlow;
class DozerController;

class PaintingBladeSwitch final : public engine::Behaviour {
    TESSVALE_COMPONENT(PaintingBladeSwitch)

public:
    engine::Ref<DozerController> dozer;  // found in the scene when not set

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Makes the painting blade (true) or the voxel blade (false) the working one.
    void UsePaintingBlade(bool painting);

private:
    // Finds the dozer's two blades and switches to painting; false while there is no dozer.
    bool TrySwitch();
    bool switched_ = false;
    bool warnedNoDozer_ = false;
    engine::Ref<CollisionPainter> painter_;
    engine::Ref<CubePlow> cutter_;
};
