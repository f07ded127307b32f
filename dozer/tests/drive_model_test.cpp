// The drive model's arithmetic on the template's wheels: torques, brakes, clamps, the speed
// cap by unit, and what a step with no input leaves behind.
#include <cfloat>

#include "dozer/tests/DozerTestSupport.h"

namespace dozer_testing {
namespace {

class DriveModelTest : public DozerTest {
protected:
    void SetUp() override {
        Ground();
        ASSERT_TRUE(SpawnDozer());
        StepPhysics(2);  // Start has run; canDrive is false, so nothing else calls Move
    }
};

struct MoveCase {
    float right, left, footbrake;
    float rightIn, leftIn, brakeIn;  // the inputs as the model keeps them
    bool idling, shaking;
};

TEST_F(DriveModelTest, MoveSetsTorquesBrakesAndInputsPerTrack) {
    const MoveCase cases[] = {
        {0, 0, 0, 0, 0, 0, true, false},              // both held by the full brake
        {1, -1, 0, 1, -1, 0, false, true},            // turn on the spot: no brakes
        {2.5f, -7, 0.5f, 1, -1, 0, false, true},      // clamped; a positive footbrake reads 0
        {0.5f, 0, -0.5f, 0.5f, 0, 0.5f, true, true},  // one track idle counts as idling
        {0, 0, -3, 0, 0, 1, true, false},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Move(" << c.right << ", " << c.left << ", " << c.footbrake << ")");
        const float torque = dozer->m_CurrentTorque;
        dozer->Move(c.right, c.left, c.footbrake, 0);
        EXPECT_EQ(dozer->RightAccelInput(), c.rightIn);
        EXPECT_EQ(dozer->LeftAccelInput(), c.leftIn);
        EXPECT_EQ(dozer->BrakeInput(), c.brakeIn);
        EXPECT_EQ(dozer->TotalAccelInput(), c.rightIn + c.leftIn);
        EXPECT_EQ(dozer->idling, c.idling);
        EXPECT_EQ(dozer->vibrator->active, c.shaking);
        for (int k = 0; k < 8; ++k) {
            const WheelCollider* r = dozer->m_RightWheels[size_t(k)];
            const WheelCollider* l = dozer->m_LeftWheels[size_t(k)];
            EXPECT_EQ(r, dozer->m_WheelColliders[size_t(k)].Get());
            EXPECT_EQ(l, dozer->m_WheelColliders[size_t(8 + k)].Get());
            EXPECT_FLOAT_EQ(r->motorTorque, torque / 8 * c.rightIn);
            EXPECT_FLOAT_EQ(l->motorTorque, torque / 8 * c.leftIn);
            EXPECT_EQ(r->brakeTorque, c.rightIn == 0 ? FLT_MAX : 0.0f);
            EXPECT_EQ(l->brakeTorque, c.leftIn == 0 ? FLT_MAX : 0.0f);
        }
    }
}

TEST_F(DriveModelTest, SpeedCapDependsOnTheUnit) {
    struct Case {
        int unit;
        float topspeed;
        float expected;
    };
    const Case cases[] = {
        {int(SpeedType::MPH), 2.0f, 2.0f / 2.23693629f},  // about 0.89 m/s
        {int(SpeedType::KPH), 2.0f, 2.0f / 3.6f},
        {int(SpeedType::MPH), 50.0f, 5.0f},  // slower than the cap: untouched
        {7, 2.0f, 5.0f},                     // an unknown unit caps nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " top " << c.topspeed);
        dozer->m_SpeedType = SpeedType(c.unit);
        dozer->m_Topspeed = c.topspeed;
        body->SetVelocity({3.0f, 0.0f, 4.0f});
        dozer->Move(0, 0, 0, 0);
        EXPECT_NEAR(body->velocity().Magnitude(), c.expected, 1e-4f);
        EXPECT_NEAR(body->velocity().Normalized().z, 0.8f, 1e-4f);  // the direction is kept
    }
}

TEST_F(DriveModelTest, TractionControlTakesTorqueFromSpinningWheelsAndGivesItBack) {
    const float step = 10 * dozer->m_TractionControl;  // per wheel per Move
    // It starts the traction-control share below full and climbs (no wheel slips at rest).
    EXPECT_LT(dozer->m_CurrentTorque, dozer->m_FullTorqueOverAllWheels);
    for (int i = 0; i < 100; ++i) dozer->Move(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(dozer->m_CurrentTorque, dozer->m_FullTorqueOverAllWheels);  // and stops at full

    dozer->m_SlipLimit = -1.0f;  // every wheel counts as slipping
    dozer->Move(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(dozer->m_CurrentTorque, dozer->m_FullTorqueOverAllWheels - 16 * step);
    for (int i = 0; i < 1000; ++i) dozer->Move(0, 0, 0, 0);
    // Once below zero it takes no more: it hovers between -step and 0.
    EXPECT_GE(dozer->m_CurrentTorque, -step);
    EXPECT_LE(dozer->m_CurrentTorque, 0.0f);
}

TEST_F(DriveModelTest, OppositeTracksMakeNoSmokeAndTheVisualWheelsSitOnTheColliders) {
    dozer->Move(1, -1, 0, 0);
    EXPECT_FALSE(dozer->smokeParticles->isPlaying());  // no net input: not straining
    dozer->Move(1, 1, 0, 0);
    EXPECT_TRUE(dozer->smokeParticles->isPlaying());  // at rest with net input
    for (size_t i = 0; i < 16; ++i) {
        Vector3 p;
        Quaternion q;
        dozer->m_WheelColliders[i]->GetWorldPose(p, q);
        EXPECT_LT(Vector3::Distance(dozer->m_WheelMeshes[i]->transform()->position(), p), 1e-5f) << i;
    }
}

TEST_F(DriveModelTest, ResetPlowStopsTheBodyAndRaisesTheBlade) {
    dozer->bladeControl->currentBladeTargetIsUp = false;
    dozer->bladeControl->currentRotateAmount = 0.0f;
    body->SetVelocity({0, 0, 2});
    body->SetAngularVelocity({0, 1, 0});
    dozer->ResetPlow();
    EXPECT_EQ(body->velocity().Magnitude(), 0.0f);
    EXPECT_EQ(body->angularVelocity().Magnitude(), 0.0f);
    EXPECT_TRUE(dozer->bladeControl->currentBladeTargetIsUp);
    EXPECT_EQ(dozer->bladeControl->currentRotateAmount, 9.0f);
}

}  // namespace
}  // namespace dozer_testing
