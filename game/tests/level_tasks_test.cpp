// Holes filled with loose dirt and piles pushed into target areas.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "game/EndPoint.h"
#include "game/FillHole.h"
#include "game/PushTargetArea.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

// Checks the dirt hole, the push area and the end point in small scenes built by hand. The hole
// and area tests call OnCollisionEnter, OnTriggerEnter and OnTriggerExit themselves, with a
// collision from HitBy or a collider from Detector, then step frames before checking the result.
// MakePile supplies the dirt for both. The end point test instead adds a PhysicsWorld and lets a
// moving body cause the contacts, which it counts in the log.
class LevelTasksTest : public GameTest {
protected:
    // Detectors are trigger spheres on child objects, listed in creation order, so Detector(pile,
    // i) gives the i-th one made here. With 0 detectors the list stays empty, which is enough for
    // the hole because it is handed only the pile's object.
    PushableDirt* MakePile(float dirt, int detectors, const char* tag = "looseDirt") {
        GameObject* pile = GameObject::Create("Pile");
        pile->SetTag(tag);
        auto* dirtPile = pile->AddComponent<PushableDirt>();
        dirtPile->amountOfDirt = dirt;
        for (int i = 0; i < detectors; ++i) {
            GameObject* detector = GameObject::Create("Detector");
            detector->SetTag("TargetDetector");
            detector->transform()->SetParent(pile->transform());
            auto* collider = detector->AddComponent<SphereCollider>();
            collider->SetIsTrigger(true);
            dirtPile->targetDectectionColliders.emplace_back(collider);
        }
        return dirtPile;
    }
    // Only gameObject is filled in; the rest of the Collision keeps its defaults.
    static Collision HitBy(GameObject* other) {
        Collision c;
        c.gameObject = other;
        return c;
    }
    static Collider* Detector(PushableDirt* pile, size_t i) { return pile->targetDectectionColliders[i].Get(); }
};

// Each load is cut to a whole number before it is added: 4.9 and 5.9 count as 4 + 5 = 9, short of
// the 10 needed, although the untruncated sum of 10.8 would fill the hole. The last load brings
// 12, and 12 / 10 = 1.2 is held at 0.95 of the animation.
TEST_F(LevelTasksTest, HoleTruncatesEachLoadCapsItsAnimationAndOpensWhenFull) {
    GameObject* holeObject = GameObject::Create("Hole");
    GameObject* failZone = GameObject::Create("FailZone");
    // The test never hands the fail zone to the hole, so the hole has to find it among its own
    // children.
    failZone->transform()->SetParent(holeObject->transform());
    auto* hole = holeObject->AddComponent<FillHole>();
    hole->maxDirt = 10;
    auto* animator = holeObject->AddComponent<Animator>();
    animator->layers = {AnimatorLayer{"Base", "", {AnimatorState{"FillHoleAnimation", "", 0.0f, false, "", {}}}}};
    hole->dirtFillAnimator = animator;
    Step();

    for (float dirt : {4.9f, 5.9f}) hole->OnCollisionEnter(HitBy(MakePile(dirt, 0)->gameObject()));
    GameObject* stranger = GameObject::Create("Rock");
    hole->OnCollisionEnter(HitBy(stranger));  // not dirt: ignored
    Step(2);
    EXPECT_EQ(hole->dirtInHole, 9);
    EXPECT_FALSE(hole->completed);
    EXPECT_TRUE(failZone->activeSelf());
    EXPECT_FALSE(stranger->IsDestroyed());
    EXPECT_NEAR(animator->NormalizedTime(), 0.9f, 1e-5f);
    hole->CalculateGrade();
    EXPECT_EQ(hole->grade, Grade::Failed);

    // The second dirt tag must count as well; the total may pass maxDirt and is not cut back to
    // 10.
    hole->OnCollisionEnter(HitBy(MakePile(3.0f, 0, "spawnedLooseDirt")->gameObject()));
    Step(2);
    EXPECT_EQ(hole->dirtInHole, 12);
    EXPECT_TRUE(hole->completed);
    EXPECT_FALSE(failZone->activeSelf()) << "the filled hole can be driven over";
    EXPECT_NEAR(animator->NormalizedTime(), 0.95f, 1e-5f) << "the fill animation stops at 95 percent";
    EXPECT_EQ(GameObject::FindObjectsOfType<PushableDirt>(true).size(), 0u) << "every load is destroyed";
    hole->CalculateGrade();
    EXPECT_EQ(hole->grade, Grade::Perfect);
}

// The count must match exactly, in both directions: 3 of 3 completes the area, a fourth detector
// undoes it, and one leaving brings it back to 3. The pile has four detectors so that the area can
// be overfilled.
TEST_F(LevelTasksTest, AnyObjectAreaNeedsExactlyItsCountOfDetectors) {
    auto* area = GameObject::Create("Area")->AddComponent<PushTargetArea>();
    area->anyObject = true;
    area->targetCollidersCount = 3;
    PushableDirt* pile = MakePile(1.0f, 4);
    Step();
    for (size_t i = 0; i < 3; ++i) area->OnTriggerEnter(Detector(pile, i));
    Step();
    EXPECT_TRUE(area->completed);
    // With anyObject set the area starts without a needed object and takes the pile that completed
    // it.
    EXPECT_EQ(area->neededObject.Get(), pile);
    area->OnTriggerEnter(Detector(pile, 3));
    Step();
    EXPECT_FALSE(area->completed) << "four detectors inside is not three";
    area->OnTriggerExit(Detector(pile, 0));
    Step();
    EXPECT_TRUE(area->completed);
}

// One detector of each pile makes two inside, as many as the needed pile owns, yet the area stays
// open; it completes when the needed pile's second detector enters.
TEST_F(LevelTasksTest, NeededPileCountsOnlyItselfAndCarryingItAwayClearsTheArea) {
    auto* area = GameObject::Create("Area")->AddComponent<PushTargetArea>();
    PushableDirt* pile = MakePile(1.0f, 2);
    PushableDirt* other = MakePile(1.0f, 2);
    area->neededObject = pile;
    GameObject* indicator = GameObject::Create("Arrow");
    pile->uiObject = indicator;
    Step();
    area->OnTriggerEnter(Detector(other, 0));
    area->OnTriggerEnter(Detector(pile, 0));
    Step();
    EXPECT_FALSE(area->completed);
    area->OnTriggerEnter(Detector(pile, 1));
    Step();
    EXPECT_TRUE(area->completed);
    EXPECT_FALSE(indicator->activeSelf());
    area->CalculateGrade();
    EXPECT_EQ(area->grade, Grade::Perfect);

    pile->ToggleObject(false);  // the blade picks it up
    Step();
    // No OnTriggerExit is sent here: switching the pile off must be enough to empty the list. The
    // completed flag is checked a frame later, and the grade falls from Perfect to Failed without
    // another CalculateGrade call from the test.
    EXPECT_TRUE(area->collisions.empty());
    Step();
    EXPECT_FALSE(area->completed);
    EXPECT_EQ(area->grade, Grade::Failed);
    EXPECT_TRUE(indicator->activeSelf());
}

// A blade of two colliders tagged "Plow" (its solid edge and its trigger volume) reaches the
// end point once per pass: one report as it comes in, another only after it left and returns.
TEST_F(LevelTasksTest, ABladeOfSeveralCollidersReachesTheEndPointOncePerEntry) {
    engine().AddSubsystem<PhysicsWorld>();
    GameObject* goal = GameObject::Create("End Point");
    goal->AddComponent<EndPoint>()->tutorial = true;  // reported through a logged line
    auto* volume = goal->AddComponent<BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetSize({3, 2, 1.5f});

    GameObject* machine = GameObject::Create("Machine");
    machine->transform()->SetPosition({0, 0, -5});
    auto* body = machine->AddComponent<Rigidbody>();
    // Without gravity the machine keeps its height and crosses the goal in a straight line.
    body->SetUseGravity(false);
    // The part at z = 0 becomes the solid edge, the one at 0.4 the trigger. Both move with the
    // machine's single Rigidbody.
    for (float z : {0.0f, 0.4f}) {
        GameObject* part = GameObject::Create("Blade part");
        part->SetTag("Plow");
        part->transform()->SetParent(machine->transform(), false);
        part->transform()->SetLocalPosition({0, 0, z});
        auto* box = part->AddComponent<BoxCollider>();
        box->SetSize({1, 0.3f, 0.2f});
        box->SetIsTrigger(z > 0.0f);
    }
    // Counts over the whole log on each call, so the numbers add up: 1 after the first pass, 2
    // after the way back.
    const auto reports = [&] {
        size_t n = 0;
        for (const auto& line : log.Lines(LogLevel::Warn)) n += line.find("End point reached") != std::string::npos;
        return n;
    };
    // 150 steps of 0.02 s are 3 s, which at speed 2 carries the machine from z = -5 to 1. The way
    // back lasts 2 s and ends at z = -3, with both parts clear of the goal again.
    body->SetVelocity({0, 0, 2});
    Step(150, 0.02);  // through the goal and 1 m beyond
    EXPECT_EQ(reports(), 1u);
    body->SetVelocity({0, 0, -2});
    Step(100, 0.02);  // back through it
    EXPECT_EQ(reports(), 2u);
}

}  // namespace
