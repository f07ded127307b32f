// The "Dozer" template on the real physics world: it rests, drives, caps its speed,
// holds and climbs a slope, turns on the spot, strains against a wall, and reports
// damage and fail zones once per contact.
#include <algorithm>

#include "dozer/tests/DozerTestSupport.h"

namespace dozer_testing {
namespace {

// Stands in for the level (damage) and the game controller (fail zones).
class GameProbe final : public Component, public DamageReceiver, public FailZoneReceiver {
    TESSVALE_COMPONENT(GameProbe)

public:
    int damage = 0;
    int failZoneHits = 0;
    void AccrueDamage() override { ++damage; }
    void FailZoneHit(const std::string&) override { ++failZoneHits; }
};

class DozerDriveTest : public DozerTest {
protected:
    GameProbe* Probe() { return GameObject::Create("Game")->AddComponent<GameProbe>(); }
    // Most a step can add to the speed: both tracks' full torque at the wheel rim.
    float OneStepGain() const {
        const float radius = dozer->m_WheelColliders[0]->radius;
        return 2.0f * dozer->m_FullTorqueOverAllWheels / radius / body->mass() * float(kStep);
    }
};

TEST_F(DozerDriveTest, TemplateHasSixteenWheelsItsTreadsBladeEffectsAndCameraPoints) {
    Ground();
    GameObject* root = SpawnDozer();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(engine().resources().Load<Prefab>("Dozer")->root().value("name", ""), "Dozer");
    ASSERT_EQ(dozer->m_WheelColliders.size(), 16u);
    ASSERT_EQ(dozer->m_WheelMeshes.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(dozer->m_WheelColliders[size_t(i)]) << i;
        ASSERT_TRUE(dozer->m_WheelMeshes[size_t(i)]) << i;
        EXPECT_EQ(dozer->m_WheelColliders[size_t(i)]->attachedRigidbody(), body) << i;
        // 0-7 under the right track, 8-15 under the left.
        const float x =
            root->transform()->InverseTransformPoint(dozer->m_WheelColliders[size_t(i)]->transform()->position()).x;
        EXPECT_EQ(x > 0.0f, i < 8) << i;
    }
    EXPECT_TRUE(controls->leftTread && controls->rightTread);
    EXPECT_TRUE(dozer->bladeControl && dozer->bladeControl->liftCylinder && dozer->bladeControl->rightCylinder);
    EXPECT_TRUE(dozer->smokeParticles && dozer->smokeParticlesBurster && dozer->bangParticles);
    EXPECT_TRUE(dozer->landingParticlesLeft && dozer->landingParticlesRight && dozer->vibrator);
    EXPECT_TRUE(root->GetComponent<DozerAudio>());
    GameObject* plow = root->transform()->Find("Blade Pivot/Blade Twist/Plow")->gameObject();
    EXPECT_TRUE(plow->CompareTag("Plow"));
    EXPECT_EQ(plow->layer(), kPlowLayer);
    EXPECT_TRUE(plow->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(root->transform()->Find("CameraTarget"));
    EXPECT_TRUE(root->transform()->Find("CameraStartPoint"));
    EXPECT_FALSE(log.Contains("not loaded")) << "a clip or material of the template is missing";
}

TEST_F(DozerDriveTest, RestsOnItsWheelsWithoutBouncingOrJitter) {
    Ground();
    ASSERT_TRUE(SpawnDozer({0, 0.3f, 0}));  // dropped from a little height
    StepPhysicsSeconds(2.0);
    const Vector3 settled = dozer->transform()->position();
    EXPECT_NEAR(settled.y, kRideHeight, 0.03f);
    // The chassis rides clear of the ground (a box sliding over voxel seams flips).
    EXPECT_GT(dozer->GetComponent<BoxCollider>()->bounds().Min().y, 0.4f);
    float largestMove = 0.0f;
    Vector3 last = settled;
    for (int i = 0; i < 150; ++i) {
        StepPhysics();
        const Vector3 now = dozer->transform()->position();
        largestMove = std::max(largestMove, Vector3::Distance(now, last));
        last = now;
    }
    EXPECT_LT(Vector3::Distance(last, settled), 2e-3f);
    EXPECT_LT(largestMove, 2e-4f);
    EXPECT_TRUE(dozer->idling);
}

TEST_F(DozerDriveTest, FullForwardOnFlatGroundReachesTheTopSpeedAndNeverExceedsIt) {
    Ground({0, 0, 20}, {60, 1, 120});
    ASSERT_TRUE(SpawnDozer());
    StepPhysicsSeconds(1.0);
    const float cap = dozer->m_Topspeed / DozerController::kMetresPerSecondToMph;
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    float fastest = 0.0f;
    float reachedAt = -1.0f;
    for (int i = 1; i <= 300; ++i) {
        StepPhysics();
        const float speed = body->velocity().Magnitude();
        fastest = std::max(fastest, speed);
        if (reachedAt < 0.0f && speed >= 0.98f * cap) reachedAt = float(i) * float(kStep);
    }
    EXPECT_GT(reachedAt, 0.0f) << "fastest " << fastest << " of " << cap;
    EXPECT_LT(reachedAt, 3.0f);
    // The drive caps at the start of each step; the step itself adds at most one step's gain.
    EXPECT_LE(fastest, cap + OneStepGain()) << "cap " << cap;
    EXPECT_GT(dozer->transform()->position().z, 10.0f);
    EXPECT_NEAR(dozer->transform()->position().x, 0.0f, 0.3f);  // straight
    EXPECT_NEAR(dozer->CurrentSpeed(), body->velocity().Magnitude() * 2.23693629f, 1e-4f);
}

TEST_F(DozerDriveTest, HoldsStillOnA15DegreeSlopeWithoutInputAndClimbsIt) {
    const Quaternion slope = Quaternion::Euler(-15.0f, 0.0f, 0.0f);  // rises towards +z
    Ground(Vector3::Zero(), {60, 1, 60}, slope);
    ASSERT_TRUE(SpawnDozer(Vector3::Zero(), slope));
    StepPhysicsSeconds(1.0);
    const Vector3 parked = dozer->transform()->position();
    StepPhysicsSeconds(4.0);
    EXPECT_LT(Vector3::Distance(dozer->transform()->position(), parked), 3e-3f) << "the brakes slipped";

    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    StepPhysicsSeconds(4.0);
    const Vector3 climbed = dozer->transform()->position();
    EXPECT_GT(climbed.y - parked.y, 1.5f);

    SetStick(0.0f, 0.0f);  // let go halfway up: the full brake holds it again
    StepPhysicsSeconds(1.0);
    const Vector3 stopped = dozer->transform()->position();
    StepPhysicsSeconds(3.0);
    EXPECT_LT(Vector3::Distance(dozer->transform()->position(), stopped), 3e-3f);
}

TEST_F(DozerDriveTest, PositiveTurnTurnsClockwiseSeenFromAboveOnTheSpot) {
    Ground();
    ASSERT_TRUE(SpawnDozer());
    StepPhysicsSeconds(1.0);
    const float start = Heading(dozer->transform());
    controls->canDrive = true;
    SetStick(1.0f, 0.0f);
    StepPhysicsSeconds(2.0);
    const float turned = Heading(dozer->transform()) - start;
    EXPECT_GT(turned, 20.0f);  // clockwise from above: forward swings from +z towards +x
    EXPECT_LT(turned, 120.0f);
    const Vector3 p = dozer->transform()->position();
    EXPECT_LT(Vector3(p.x, 0, p.z).Magnitude(), 0.5f);  // on the spot (about a point near its centre), not driving off
    EXPECT_LT(dozer->m_RightWheels[0]->motorTorque, 0.0f);  // right track backwards
    EXPECT_GT(dozer->m_LeftWheels[0]->motorTorque, 0.0f);   // left track forwards

    SetStick(-1.0f, 0.0f);
    StepPhysicsSeconds(3.0);
    EXPECT_LT(Heading(dozer->transform()) - start, turned);  // and back the other way
}

TEST_F(DozerDriveTest, WheelMeshesFollowTheirWheelsWhileItDrivesAndTurns) {
    Ground();
    ASSERT_TRUE(SpawnDozer());
    controls->canDrive = true;
    SetStick(0.6f, 1.0f);
    StepPhysicsSeconds(1.5);
    // Each mesh was placed at its wheel's pose before the last step; the body carried both
    // since, so they differ by that step's suspension travel and spin only.
    for (size_t i = 0; i < dozer->m_WheelMeshes.size(); ++i) {
        Vector3 position;
        Quaternion rotation;
        dozer->m_WheelColliders[i]->GetWorldPose(position, rotation);
        const Transform* mesh = dozer->m_WheelMeshes[i]->transform();
        EXPECT_LT(Vector3::Distance(mesh->position(), position), 0.02f) << i;
        EXPECT_LT(Vector3::Angle(mesh->right(), rotation * Vector3::Right()), 1.0f) << i;  // same axle
    }
}

// Steering answers at once and evenly: held, a turn reaches its steady rate within half a
// second and keeps it, on the spot, with the inner track held, and with the stick half over.
struct SteerCase {
    const char* name;
    float turn, drive;
    float minRate;  // degrees per second once steady
};

class DozerSteeringTest : public DozerTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(DozerSteeringTest, ATurnReachesItsRateWithinHalfASecondAndKeepsIt) {
    const SteerCase& c = GetParam();
    Ground({0, 0, 0}, {200, 1, 200});
    ASSERT_TRUE(SpawnDozer());
    StepPhysicsSeconds(1.0);
    controls->canDrive = true;
    SetStick(c.turn, c.drive);
    const float start = Heading(dozer->transform());
    // Degrees turned towards the stick's side.
    auto turned = [&] {
        return std::copysign(1.0f, c.turn) * std::remainder(Heading(dozer->transform()) - start, 360.0f);
    };
    StepPhysicsSeconds(0.5);
    const float atHalf = turned();
    StepPhysicsSeconds(0.5);
    const float atOne = turned();
    StepPhysicsSeconds(1.0);
    const float atTwo = turned();
    const float early = (atOne - atHalf) / 0.5f, late = (atTwo - atOne) / 1.0f;
    EXPECT_GT(late, c.minRate);
    EXPECT_GT(early, 0.8f * late) << "still gathering speed after half a second";
    EXPECT_LT(early, 1.2f * late);
    EXPECT_GT(atHalf, 0.15f * late) << "the first half second turns too";
}

INSTANTIATE_TEST_SUITE_P(Sticks, DozerSteeringTest,
                         ::testing::Values(SteerCase{"OnTheSpot", 1.0f, 0.0f, 20.0f},
                                           SteerCase{"InnerTrackHeld", 1.0f, 1.0f, 20.0f},
                                           SteerCase{"HalfOverWhileDriving", 0.5f, 1.0f, 2.0f},
                                           SteerCase{"LeftOnTheSpot", -1.0f, 0.0f, 20.0f}),
                         [](const ::testing::TestParamInfo<SteerCase>& info) { return std::string(info.param.name); });

// The exhaust puffs when driving starts and, standing, only every 3 to 9 seconds.
TEST_F(DozerDriveTest, ExhaustPuffsWhenDrivingStartsAndStandingOnlyNowAndThen) {
    Ground();
    ASSERT_TRUE(SpawnDozer());
    controls->canDrive = true;
    ParticleSystem* puff = dozer->smokeParticlesBurster.Get();
    ASSERT_TRUE(puff);
    int puffs = 0;
    bool was = puff->isPlaying();
    for (int i = 0; i < int(30.0 / kStep); ++i) {
        StepPhysics();
        puffs += puff->isPlaying() && !was ? 1 : 0;
        was = puff->isPlaying();
    }
    EXPECT_GE(puffs, 3) << "30 s at one puff every 3 to 9 s";
    EXPECT_LE(puffs, 10);
    for (int i = 0; i < 200 && puff->isPlaying(); ++i) StepPhysics();
    ASSERT_FALSE(puff->isPlaying());
    SetStick(0.0f, 1.0f);
    StepPhysics();
    EXPECT_TRUE(puff->isPlaying()) << "a puff as the tracks take up the drive";
}

TEST_F(DozerDriveTest, PushingAnImmovableWallAtFullInputPlaysTheContinuousSmoke) {
    Ground({0, 0, 10}, {60, 1, 80});
    GameObject* wall = Ground({0, 3, 8}, {10, 3, 1});  // a box 3 m high, its face 7.5 m ahead
    wall->SetName("Wall");
    ASSERT_TRUE(SpawnDozer());
    StepPhysicsSeconds(0.5);
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    StepPhysicsSeconds(2.0);
    EXPECT_GT(body->velocity().Magnitude(), 1.0f);
    EXPECT_FALSE(dozer->smokeParticles->isPlaying()) << "no smoke while moving freely";
    StepPhysicsSeconds(4.0);  // arrived and pushing
    EXPECT_LE(body->velocity().Magnitude(), DozerController::kStrainSpeed);
    EXPECT_TRUE(dozer->smokeParticles->isPlaying());
    SetStick(0.0f, 0.0f);
    StepPhysics(2);
    EXPECT_FALSE(dozer->smokeParticles->isPlaying());
}

TEST_F(DozerDriveTest, ADamageableHitCountsOncePerNewCollision) {
    GameProbe* game = Probe();
    Ground({0, 0, 10}, {60, 1, 80});
    GameObject* rock = Ground({0, 1.5f, 6}, {3, 1.5f, 1}, Quaternion::Identity(), "Rock");
    rock->SetTag("Damageable");
    Ground({8, 1.5f, 6}, {3, 1.5f, 1}, Quaternion::Identity(), "Fence");  // untagged: no damage
    ASSERT_TRUE(SpawnDozer());
    StepPhysicsSeconds(0.5);
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    for (int i = 0; i < 250 && game->damage == 0; ++i) StepPhysics();
    ASSERT_EQ(game->damage, 1);
    EXPECT_TRUE(dozer->bangParticles->isPlaying());
    StepPhysicsSeconds(4.0);  // pushing against it
    EXPECT_EQ(game->damage, 1);

    SetStick(0.0f, -1.0f);
    StepPhysicsSeconds(1.5);
    SetStick(0.0f, 1.0f);
    StepPhysicsSeconds(3.0);
    EXPECT_EQ(game->damage, 2) << "backing off and hitting again is a new collision";

    // Sideways to the untagged fence: contact, but no damage.
    SetStick(0.0f, -1.0f);
    StepPhysicsSeconds(1.5);
    dozer->transform()->SetPosition({8, kRideHeight, 0});
    dozer->ResetPlow();
    StepPhysicsSeconds(4.0);
    EXPECT_LT(dozer->transform()->position().z, 5.0f) << "the fence stopped it";
    EXPECT_EQ(game->damage, 2);
}

TEST_F(DozerDriveTest, EnteringAFailZoneCallsTheFailPathExactlyOnce) {
    GameProbe* game = Probe();
    Ground({0, 0, 10}, {60, 1, 80});
    GameObject* zone = Ground({0, 2, 6}, {8, 3, 3}, Quaternion::Identity(), "FailZone");
    zone->SetTag("FailCollider");
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    ASSERT_TRUE(SpawnDozer());
    StepPhysicsSeconds(0.5);
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    StepPhysicsSeconds(3.5);  // blade, its volume and the chassis all enter, and stay inside a while
    EXPECT_GT(dozer->transform()->position().z, 5.0f);
    EXPECT_EQ(game->failZoneHits, 1);
}

TEST_F(DozerDriveTest, MissingGameControllerIsLoggedNotFatal) {
    Ground({0, 0, 10}, {60, 1, 80});
    GameObject* zone = Ground({0, 2, 4}, {8, 3, 3}, Quaternion::Identity(), "FailZone");
    zone->SetTag("FailCollider");
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    ASSERT_TRUE(SpawnDozer());
    controls->canDrive = true;
    SetStick(0.0f, 1.0f);
    StepPhysicsSeconds(2.5);
    EXPECT_EQ(log.Count("no game controller is listening"), 1u);
}

}  // namespace
}  // namespace dozer_testing
