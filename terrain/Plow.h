#pragma once
// On the blade's trigger volume: while it overlaps a heightmap terrain (an object tagged
// "Terrain" with a TerrainDeformer) and the blade pushes harder than `forceRequired`, digs a
// crater at the point of the terrain's bounds closest to `digPoint`, every physics step.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "terrain/PlowCollider.h"

class Plow final : public engine::Behaviour {
    TESSVALE_COMPONENT(Plow)

public:
    engine::Ref<PlowCollider> plowCollider;
    float digAmount = 0.1f;        // metres below the dig point
    float width = 1.5f;            // crater size, metres
    float forceRequired = 500.0f;  // impulse of one contact step
    engine::Ref<engine::Transform> digPoint;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerStay(engine::Collider* other) override;

private:
    bool warnedNoCollider_ = false;
};
