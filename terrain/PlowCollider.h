#pragma once
// Sits on what the blade pushes against and records how hard it pushes: the size of the
// total impulse of the last contact step with an object tagged "Plow", 0 once it lets go.
// A blade built into a larger body (the dozer's) counts by the touching collider's own
// object, since the contact's other party is then the machine's body.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class PlowCollider final : public engine::Behaviour {
    TESSVALE_COMPONENT(PlowCollider)

public:
    float currentImpulse = 0.0f;

    void OnCollisionEnter(const engine::Collision& collision) override { Record(collision); }
    void OnCollisionStay(const engine::Collision& collision) override { Record(collision); }
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    static bool IsBlade(const engine::Collision& collision);
    void Record(const engine::Collision& collision);
    // Blade colliders in contact, by handle: a contact that ends because the blade was
    // destroyed no longer shows its tag.
    std::vector<engine::ObjectHandle> bladeColliders_;
};
