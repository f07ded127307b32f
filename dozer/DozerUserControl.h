#pragma once
// Turns the drive stick ("Turn", "Drive") or the bound keys (W, S, A, D by default; Space brakes) into the two
// track inputs of the drive model every physics step, and scrolls each track's tread with
// its input. While `canDrive` is false the dozer is held braked.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"

class DozerController;
class ScrollingUVs;

class DozerUserControl final : public engine::Behaviour {
    TESSVALE_COMPONENT(DozerUserControl)

public:
    static constexpr float kTreadRateScale = 1.5f;

    engine::Ref<DozerController> m_Dozer;
    float turnSpeed = 0.5f;
    float driveSpeed = 1.0f;
    float deadzone = 0.1f;
    engine::Ref<ScrollingUVs> leftTread;
    engine::Ref<ScrollingUVs> rightTread;
    bool canDrive = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void HoldStill();
    void SetTreadRates(float left, float right);
};
