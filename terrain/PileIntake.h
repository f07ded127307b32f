#pragma once
// On the blade body: shows a pile going into the blade. The blade's rules take a pile at
// once (hidden or destroyed in the step it touches); this draws a copy of the pile's looks
// that slides to the load on the blade and shrinks into it over `duration` seconds, then
// goes. The copy has no collider, body or dirt: it changes nothing but the picture.
// Meanwhile the load's look (the target's scale and place, which the blade's "DirtBuildup"
// still sets) grows from what it showed before to what it shows now, as the copy arrives.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

class PileIntake final : public engine::Behaviour {
    TESSVALE_COMPONENT(PileIntake)

public:
    engine::Ref<engine::Transform> target;  // where the dirt goes (the load on the blade); else this object
    float duration = 0.35f;                 // seconds of scaled time
    float endScale = 0.25f;                 // share of its size a copy keeps as it arrives

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override { Clear(); }

    // Starts a copy of every visible mesh of `pile` on its way into the blade, but for those
    // under `marker` (the pile's sign, which is not dirt).
    void Take(const engine::GameObject* pile, const engine::GameObject* marker = nullptr);
    // Removes every copy still on its way (the blade was reset).
    void Clear();
    // Copies on their way.
    size_t InFlight() const { return pieces_.size(); }

private:
    struct Piece {
        engine::Ref<engine::GameObject> object;
        engine::Vector3 startPosition;  // in this object's space
        engine::Vector3 startScale;
        float elapsed = 0.0f;
    };
    engine::Vector3 TargetPoint() const;
    void ShowLoadGrowing();

    std::vector<Piece> pieces_;
    // The load's look: where it started growing from, what its animation last set, and
    // what this wrote over it (to tell the animation's writes from ours).
    bool easingLoad_ = false;
    engine::Vector3 loadFromPosition_, loadFromScale_;
    engine::Vector3 loadPosition_, loadScale_;
    engine::Vector3 writtenPosition_, writtenScale_;
};
