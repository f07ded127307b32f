// The dirt rules of the two blades, the voxel blade (CubePlow) and the painting blade
// (CollisionPainter), on a hand-made rig over real physics: a kinematic dozer whose track
// inputs are set directly, a blade body ahead of it and the blade's trigger box on that body.
// Pickups, where and how piles are dropped, the slow-down while cutting, and painting.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "dozer/DozerController.h"
#include "dozer/SimpleBladeControl.h"
#include "engine/core/Layers.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/LevelBase.h"
#include "game/PushableDirt.h"
#include "game/tests/GameTestSupport.h"
#include "terrain/BrushCanvas.h"
#include "terrain/CollisionPainter.h"
#include "terrain/CubePlow.h"
#include "terrain/PileIntake.h"
#include "terrain/SimpleTerrainVoxel.h"
#include "terrain/TerrainRegistration.h"

namespace {

using namespace engine;

// Tests here share one fixture that builds a level, a rig and piles, sets dirt and track inputs by
// hand, steps the physics and then reads the blade, the piles, the animator and the log. Tables of
// cases drive the pickup, drop and paint-load tests, and a small wrapper gives both blades one set
// of accessors, so one test body can run against either. Inputs have to be set before the step
// that should react to them. A pile may be destroyed during a step, so tests that expect this take
// a handle to its object beforehand and check that.
constexpr double kStep = 0.02;
constexpr float kTopSpeed = 12.0f;    // the rig dozer's top speed when not cutting
// The x scale stays at this value whatever the load; only y and z are multiplied by the load's
// share of the capacity, so a smaller load gives a lower, shorter pile of the same width.
constexpr float kPileBase = 1.2728f;  // a dropped pile's full-size scale
constexpr float kCanvasTop = 0.45f;   // top face of the painted terrain box

// A paint canvas that remembers where it was painted and with which brush angle.
class PaintRecorder final : public Behaviour, public BrushCanvas {
    TESSVALE_COMPONENT(PaintRecorder)
public:
    struct Stroke {
        Vector3 at;
        float angle;
    };
    std::vector<Stroke> strokes;
    // The angle is copied out of the brush at the moment of the call, so a later turn of the same
    // brush leaves earlier strokes as they were. The base class call is not needed: nothing is
    // really painted, the list is the whole result.
    void Paint(const PaintBrush& brush, const Vector3& at) override { strokes.push_back({at, brush.rotateAngle}); }
};

enum class Kind { Plow, Painter };
const char* KindName(Kind k) { return k == Kind::Plow ? "Plow" : "Painter"; }

// The two blades' common state, whichever is under test.
struct Blade {
    // BuildRig sets exactly one of these two pointers, and the accessors below choose by testing
    // this one first. Calling an accessor before BuildRig would go through a null painter.
    CubePlow* plow = nullptr;
    CollisionPainter* painter = nullptr;
    // Returns a reference, as the other accessors do, so a test can write the load through it, as
    // in blade.dirt() = 25, as well as read it.
    float& dirt() { return plow ? plow->dirtInBlade : painter->dirtInBlade; }
    float& capacity() { return plow ? plow->maxDirtInBlade : painter->maxDirtInBlade; }
    Ref<Transform>& loosePile() { return plow ? plow->loosePile : painter->loosePile; }
    AssetRef<Prefab>& prefab() { return plow ? plow->looseDirtPrefab : painter->looseDirtPrefab; }
    Ref<DozerController>& dozer() { return plow ? plow->dozer : painter->dozer; }
    // Calls the blade's own drop directly, without a physics step, so a test can look at the pile
    // before gravity has moved it.
    void Drop(bool fillHole) { plow ? plow->DropDirt(fillHole) : painter->DropDirt(fillHole); }
};

// Compares axis by axis so a failure names the axis that is off. The checks are non-fatal, so a
// wrong x does not hide a wrong y or z.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

class BladeDirtTest : public engine::testing::EngineTest {
protected:
    BladeDirtTest() {
        // Physics and both component registrations come before the first object, because the
        // level, its colliders and the pile template are built from them just below.
        engine().AddSubsystem<PhysicsWorld>();
        RegisterEverything(engine().componentRegistry());
        RegisterTerrainComponents(engine().componentRegistry());
        level = GameObject::Create("Level")->AddComponent<LevelBase>();
        // Centred at -0.5 and 1 thick, so the ground's top face is at y 0. A placed pile, whose
        // solid box is 0.6 high, therefore rests with its centre at 0.3.
        Box("Ground", "GroundCollider", {0, -0.5f, 0}, {40, 1, 40});
        // May come back empty if the template cannot be loaded; tests that depend on its content
        // check it first with ASSERT_TRUE.
        spawnedPile = engine().resources().Load<Prefab>("Dozer/SpawnedLooseDirt");
    }

    GameObject* Box(const std::string& name, const std::string& tag, const Vector3& centre, const Vector3& size,
                    const Quaternion& rotation = Quaternion::Identity()) {
        GameObject* o = GameObject::Create(name);
        // An empty tag leaves the object's default tag in place, which is what the walls and the
        // painted terrain use.
        if (!tag.empty()) o->SetTag(tag);
        o->transform()->SetParent(level->transform(), false);
        // The pose is given in world space and is set after parenting, so callers can pass
        // positions worked out from BladePosition directly.
        o->transform()->SetPositionAndRotation(centre, rotation);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }

    // The dozer at the origin turned `yaw` degrees; its blade body 2 m ahead and 0.6 m up,
    // pitched `pitch` degrees; the blade (a 2 × 0.6 × 0.4 trigger box) 0.2 ahead on the body.
    void BuildRig(Kind kind, float yaw = 0.0f, float pitch = 0.0f) {
        GameObject* root = GameObject::Create("Dozer");
        root->transform()->SetPositionAndRotation(Vector3::Zero(), Quaternion::Euler(0, yaw, 0));
        // Kinematic, so gravity and contacts do not move the dozer. It stays where a test puts it,
        // and the track inputs serve only as the sign and size of the drive that the blades read.
        root->AddComponent<Rigidbody>()->SetIsKinematic(true);
        dozer = root->AddComponent<DozerController>();
        dozer->m_WheelMeshes.resize(DozerController::kWheelCount);  // no wheels, none to place
        dozer->m_Topspeed = kTopSpeed;

        body = GameObject::Create("BladeBody")->transform();
        body->SetParent(root->transform(), false);
        // Together with the blade's own 0.2 offset this puts the blade's centre at (0, 0.6, 2.2)
        // when yaw and pitch are zero. Pitch turns the body about this point, so the blade swings
        // with it.
        body->SetLocalPosition({0, 0.6f, 2.0f});
        body->SetLocalEulerAngles({pitch, 0, 0});
        bladeObject = GameObject::Create("Blade");
        bladeObject->transform()->SetParent(body, false);
        bladeObject->transform()->SetLocalPosition({0, 0, 0.2f});
        bladeObject->SetLayer(kPlowLayer);
        auto* trigger = bladeObject->AddComponent<BoxCollider>();
        trigger->SetSize({2, 0.6f, 0.4f});
        trigger->SetIsTrigger(true);
        animator = bladeObject->AddComponent<Animator>();
        // The state's speed is zero, so its normalized time does not run on by itself. Whatever
        // time a test reads was set by a Play call, which makes it usable as the load shown on the
        // blade.
        AnimatorState still;
        still.name = "DirtBuildup";
        still.speed = 0.0f;
        AnimatorLayer layer;
        layer.name = "Base";
        layer.states.push_back(still);
        animator->layers.push_back(layer);
        // A single cast point at the blade's centre, with the blade's own orientation. The
        // painting fixture replaces it with three points of its own.
        probe = GameObject::Create("Probe")->transform();
        probe->SetParent(bladeObject->transform(), false);

        if (kind == Kind::Plow) {
            blade.plow = bladeObject->AddComponent<CubePlow>();
            blade.plow->dirtAnimator = animator;
            blade.plow->raycastPoints = {probe};
        } else {
            blade.painter = bladeObject->AddComponent<CollisionPainter>();
            blade.painter->dirtAnimator = animator;
            blade.painter->raycastPoints = {probe};
            // Leaves the blade's own layer out of the casts; the cast points sit inside the
            // blade's trigger box and must look past it.
            blade.painter->mask = ~(1 << kPlowLayer);
        }
        // Has to follow the branch above, since dozer() and prefab() go through whichever blade
        // pointer was just set.
        blade.dozer() = dozer;
        blade.prefab().Set(spawnedPile);
    }

    // A pile placed in a level: body and solid collider on the root, the contact trigger
    // on a child, both tagged `tag`.
    PushableDirt* PlacedPile(const std::string& tag, float amount, const Vector3& at) {
        GameObject* root = GameObject::Create("Placed pile");
        root->SetTag(tag);
        root->transform()->SetParent(level->transform(), false);
        root->transform()->SetPosition(at);
        root->AddComponent<Rigidbody>()->SetMass(150);
        root->AddComponent<BoxCollider>()->SetSize({0.9f, 0.6f, 0.9f});
        auto* pile = root->AddComponent<PushableDirt>();
        pile->amountOfDirt = amount;
        GameObject* contact = GameObject::Create("Contact");
        // The tag is repeated on the child because the child carries the trigger collider that
        // meets the blade, while the root carries the solid one.
        contact->SetTag(tag);
        contact->transform()->SetParent(root->transform(), false);
        auto* trigger = contact->AddComponent<BoxCollider>();
        // Larger than the solid box by 0.1 on each axis, so the trigger stands out 0.05 on each
        // side and is reached before the solid box is.
        trigger->SetSize({1.0f, 0.7f, 1.0f});
        trigger->SetIsTrigger(true);
        return pile;
    }

    // A pile dropped earlier by a blade: the game's template, sized for `amount`.
    PushableDirt* SpawnedPile(float amount, const Vector3& at) {
        GameObject* o = Instantiate(*spawnedPile, level->transform());
        o->transform()->SetPosition(at);
        auto* pile = o->GetComponent<PushableDirt>();
        // The scale is the amount's share of a 100-unit blade: an amount of 30 gives a share of
        // 0.3. The amount itself is passed alongside, so the pile's size and its dirt agree.
        pile->SetScale(amount / 100.0f, amount);
        return pile;
    }

    // Mind the order: right track first, then left. The blades' rules depend on the sum of the
    // two, so (0.5, 0.5) is a drive of 1 and (0.5, -0.5) is a drive of 0. The inputs stay set
    // until the next call.
    void Drive(float right, float left) { dozer->Move(right, left, 0, 0); }
    void StepPhysics(int steps = 1) { Step(steps, kStep); }
    Vector3 BladePosition() const { return bladeObject->transform()->position(); }
    // Passing true counts inactive piles too, so a pile hidden while carried still counts and a
    // test can tell hidden from destroyed.
    size_t PileCount() const { return GameObject::FindObjectsOfType<PushableDirt>(true).size(); }

    LevelBase* level = nullptr;
    DozerController* dozer = nullptr;
    Transform* body = nullptr;
    GameObject* bladeObject = nullptr;
    Animator* animator = nullptr;
    Transform* probe = nullptr;
    Blade blade;
    std::shared_ptr<Prefab> spawnedPile;
};

// ---------------------------------------------------------------------------------------
// Pickups on entering the blade.

enum class Taken { Refused, Whole, Added, Solid };

// One row of the pickup table: the situation before the step, then the outcome that the test's
// switch checks.
struct PickupCase {
    const char* name;
    Kind kind;
    const char* tag;
    float amount;
    float before;  // load already in the blade
    // Split evenly over the two tracks by the test; zero is standing still and a negative sum is
    // reversing.
    float drive;   // sum of the track inputs
    bool used;
    Taken expect;
};

// GoogleTest finds these overloads by the type's namespace and uses them in its output; without
// them a case would be printed as raw bytes.
void PrintTo(Kind k, std::ostream* os) { *os << KindName(k); }

void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }

class PickupTest : public BladeDirtTest, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupTest, TakesThePileOnlyMovingForwardAndWhenItFits) {
    const PickupCase& c = GetParam();
    ASSERT_TRUE(spawnedPile);
    BuildRig(c.kind);
    // The tag picks the builder, since the two sorts of pile are put together differently. Both
    // are placed at the blade's centre, so they overlap it from the first step.
    PushableDirt* pile = std::string(c.tag) == "spawnedLooseDirt" ? SpawnedPile(c.amount, BladePosition())
                                                                  : PlacedPile(c.tag, c.amount, BladePosition());
    pile->used = c.used;
    // Taken before stepping because a scooped pile is destroyed. Afterwards the raw pile pointer
    // must not be followed in that case; this handle turns false instead.
    const Ref<GameObject> pileObject = pile->gameObject();
    blade.dirt() = c.before;
    Drive(c.drive / 2, c.drive / 2);
    // More than one step, so the contact is seen and a pickup repeated on a later step would show
    // up as a wrong load.
    StepPhysics(3);

    switch (c.expect) {
        case Taken::Whole:
            ASSERT_TRUE(pileObject);
            EXPECT_EQ(blade.loosePile().Get(), pile->transform());
            EXPECT_FALSE(pileObject->activeSelf()) << "hidden while carried";
            // The amount of a placed pile decides only whether it fits. With 10 units in the pile
            // and 90 in the blade the load becomes 100, and with 10 units and an empty blade it
            // also becomes 100.
            EXPECT_EQ(blade.dirt(), 100.0f) << "a whole pile fills the blade whatever its amount";
            EXPECT_EQ(pile->pickedup, c.kind == Kind::Plow) << "only the voxel blade flags the pile";
            break;
        case Taken::Added:
            EXPECT_FALSE(pileObject) << "a scooped pile is destroyed";
            EXPECT_EQ(blade.dirt(), c.before + c.amount);
            EXPECT_FALSE(blade.loosePile());
            break;
        // A solid pile is held in view: its body turns kinematic and the blade refers to it, but
        // the load stays unchanged.
        case Taken::Solid:
            ASSERT_TRUE(pileObject);
            EXPECT_EQ(blade.loosePile().Get(), pile->transform());
            EXPECT_TRUE(pile->GetComponent<Rigidbody>()->isKinematic());
            EXPECT_TRUE(pileObject->activeSelf());
            EXPECT_EQ(blade.dirt(), c.before);
            break;
        case Taken::Refused:
            ASSERT_TRUE(pileObject);
            EXPECT_TRUE(pileObject->activeSelf());
            EXPECT_FALSE(pile->pickedup);
            EXPECT_FALSE(blade.loosePile());
            EXPECT_EQ(blade.dirt(), c.before);
            EXPECT_EQ(PileCount(), 1u) << "nothing dropped";
            // Guarded because the root of a pile is not assumed to have a body. A refused pile
            // must stay free to move, so kinematic would mean it was half taken.
            if (pile->GetComponent<Rigidbody>()) EXPECT_FALSE(pile->GetComponent<Rigidbody>()->isKinematic());
            break;
    }
}

// The rows around the limit pin it as inclusive: 90 + 10 = 100 and 70 + 30 = 100 are taken, while
// 91 + 10 and 71 + 30 both make 101 and are refused. The solid rows show where the blades differ:
// the painter carries such a pile, the voxel blade leaves it.
const PickupCase kPickups[] = {
    // name, blade, tag, amount, load before, drive, used, outcome
    {"PlowPlacedWhole", Kind::Plow, "looseDirt", 10, 0, 1, false, Taken::Whole},
    {"PlowPlacedFitsExactly", Kind::Plow, "looseDirt", 10, 90, 1, false, Taken::Whole},
    {"PlowPlacedTooBig", Kind::Plow, "looseDirt", 10, 91, 1, false, Taken::Refused},
    {"PlowPlacedStanding", Kind::Plow, "looseDirt", 10, 0, 0, false, Taken::Refused},
    {"PlowPlacedReversing", Kind::Plow, "looseDirt", 10, 0, -1, false, Taken::Refused},
    {"PlowPlacedUsed", Kind::Plow, "looseDirt", 10, 0, 1, true, Taken::Refused},
    {"PlowSpawnedAdds", Kind::Plow, "spawnedLooseDirt", 30, 50, 1, false, Taken::Added},
    {"PlowSpawnedFillsExactly", Kind::Plow, "spawnedLooseDirt", 30, 70, 1.5f, false, Taken::Added},
    {"PlowSpawnedTooBig", Kind::Plow, "spawnedLooseDirt", 30, 71, 1, false, Taken::Refused},
    {"PlowSpawnedStanding", Kind::Plow, "spawnedLooseDirt", 30, 0, 0, false, Taken::Refused},
    {"PlowSpawnedUsed", Kind::Plow, "spawnedLooseDirt", 30, 0, 1, true, Taken::Refused},
    {"PlowSolidIsNotScooped", Kind::Plow, "solidPile", 10, 0, 1, false, Taken::Refused},
    {"PainterPlacedWhole", Kind::Painter, "looseDirt", 10, 0, 1, false, Taken::Whole},
    {"PainterPlacedFitsExactly", Kind::Painter, "looseDirt", 10, 90, 1, false, Taken::Whole},
    {"PainterPlacedTooBig", Kind::Painter, "looseDirt", 10, 91, 1, false, Taken::Refused},
    {"PainterPlacedStanding", Kind::Painter, "looseDirt", 10, 0, 0, false, Taken::Refused},
    {"PainterPlacedReversing", Kind::Painter, "looseDirt", 10, 0, -1, false, Taken::Refused},
    {"PainterPlacedUsed", Kind::Painter, "looseDirt", 10, 0, 1, true, Taken::Refused},
    {"PainterSpawnedAdds", Kind::Painter, "spawnedLooseDirt", 30, 50, 1, false, Taken::Added},
    {"PainterSpawnedFillsExactly", Kind::Painter, "spawnedLooseDirt", 30, 70, 1, false, Taken::Added},
    {"PainterSpawnedTooBig", Kind::Painter, "spawnedLooseDirt", 30, 71, 1, false, Taken::Refused},
    {"PainterSpawnedUsed", Kind::Painter, "spawnedLooseDirt", 30, 0, 1, true, Taken::Refused},
    {"PainterSolidCarried", Kind::Painter, "solidPile", 10, 0, 1, false, Taken::Solid},
    {"PainterSolidStanding", Kind::Painter, "solidPile", 10, 0, 0, false, Taken::Refused},
};
// The case's name becomes part of the test's name, so names in the table have to be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(BladeDirt, PickupTest, ::testing::ValuesIn(kPickups),
                         [](const auto& info) { return std::string(info.param.name); });

// A taken pile is seen going in: a copy of its looks slides to the load and shrinks, while
// the rules' outcome (hidden or destroyed at once, the blade's dirt) is already settled.
TEST_F(BladeDirtTest, ATakenPileIsSeenGoingIntoTheBladeAndLeavesNothingBehind) {
    ASSERT_TRUE(spawnedPile);
    // Both sorts of pile go through the same picture but end differently, one hidden and one
    // destroyed. Each round builds its own rig and clears it away at the end, so the second does
    // not find the first one's objects by name.
    for (const bool placed : {true, false}) {
        SCOPED_TRACE(placed ? "placed pile" : "dropped pile");
        BuildRig(Kind::Plow);
        auto* intake = body->gameObject()->AddComponent<PileIntake>();
        Transform* load = GameObject::Create("Load")->transform();
        load->SetParent(body, false);
        load->SetLocalPosition({0, 0.1f, 0.5f});  // scale 1: the load before this pile
        intake->target = load;
        blade.plow->pileIntake = intake;
        const Vector3 at = BladePosition();
        PushableDirt* pile = placed ? PlacedPile("looseDirt", 10, at) : SpawnedPile(30, at);
        if (placed) {
            GameObject* look = GameObject::Create("Look");
            look->transform()->SetParent(pile->transform(), false);
            look->AddComponent<MeshFilter>()->meshName = "Sphere";
            look->AddComponent<MeshRenderer>();
            // The marker has a different mesh from the dirt, so if the copy were made from the
            // marker, the mesh comparison below would fail.
            GameObject* sign = GameObject::Create("Sign");  // the pile's marker: not dirt
            sign->transform()->SetParent(pile->transform(), false);
            sign->AddComponent<MeshFilter>()->meshName = "Cube";
            sign->AddComponent<MeshRenderer>();
            pile->uiObject = sign;
        }
        const Ref<GameObject> pileObject = pile->gameObject();
        // Read before stepping, since the dropped pile no longer exists afterwards. For the placed
        // pile, Look was attached before Sign, and the search is meant to find the dirt's mesh.
        const auto pileMesh = pile->GetComponentInChildren<MeshFilter>()->mesh();
        blade.dirt() = 20;
        Drive(0.5f, 0.5f);
        StepPhysics(3);
        Drive(0, 0);

        // Starting from 20, the placed pile fills the blade to 100, while the dropped pile adds
        // its 30 and gives 50.
        const float expected = placed ? 100.0f : 50.0f;
        EXPECT_EQ(blade.dirt(), expected);
        EXPECT_TRUE(placed ? !pileObject->activeSelf() : !pileObject) << "taken at once, as the rules say";
        ASSERT_EQ(intake->InFlight(), 1u);
        load->SetLocalScale({2, 2, 2});  // as the load's animation would show the fuller blade
        GameObject* copy = GameObject::Find("Taken Dirt");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->transform()->parent(), body);
        EXPECT_EQ(copy->GetComponent<MeshFilter>()->mesh(), pileMesh);
        EXPECT_EQ(copy->GetComponentInChildren<Collider>(true), nullptr) << "looks only";

        const auto distance = [&] { return (copy->transform()->position() - load->position()).Magnitude(); };
        float lastDistance = distance();
        float lastSize = copy->transform()->localScale().y;
        float lastLoad = 1.0f;
        // Three rounds of four steps are 0.24 s, and with the three steps of the pickup at most
        // 0.30 s, so the copy is still under way and its pointer still usable. The eight steps
        // after the loop bring the time to at least 0.40 s, past the end of the slide.
        for (int i = 0; i < 3; ++i) {
            StepPhysics(4);
            EXPECT_LT(distance(), lastDistance) << "on its way to the load";
            EXPECT_LT(copy->transform()->localScale().y, lastSize) << "shrinking into it";
            EXPECT_GT(load->localScale().x, lastLoad) << "the load grows as it arrives";
            // The load must approach the scale of 2 set above without reaching it while the copy
            // is still moving.
            EXPECT_LT(load->localScale().x, 2.0f);
            lastDistance = distance();
            lastSize = copy->transform()->localScale().y;
            lastLoad = load->localScale().x;
        }
        StepPhysics(8);  // past the 0.35 s of its way
        EXPECT_EQ(intake->InFlight(), 0u);
        EXPECT_FLOAT_EQ(load->localScale().x, 2.0f) << "then shows what its animation says";
        EXPECT_EQ(GameObject::Find("Taken Dirt"), nullptr);
        EXPECT_EQ(blade.dirt(), expected) << "the picture changes no dirt";

        // A reset takes away what is still on its way.
        blade.plow->Reset();  // lets go of a carried pile, so the next can be taken
        SpawnedPile(10, BladePosition());
        Drive(0.5f, 0.5f);
        StepPhysics(3);
        Drive(0, 0);
        ASSERT_EQ(intake->InFlight(), 1u);
        blade.plow->Reset();
        StepPhysics();
        EXPECT_EQ(intake->InFlight(), 0u);
        EXPECT_EQ(GameObject::Find("Taken Dirt"), nullptr);
        // Hidden piles are included on purpose: the placed pile was let go by the reset but is
        // still inactive, and would otherwise be counted in the next round.
        for (PushableDirt* p : GameObject::FindObjectsOfType<PushableDirt>(true)) Destroy(p->gameObject());
        Destroy(GameObject::Find("Dozer"));
        StepPhysics();
    }
}

// ---------------------------------------------------------------------------------------
// Where and how a load is dropped.

struct DropCase {
    const char* name;
    Kind kind;
    float yaw, pitch;  // dozer heading, blade body pitch
    bool fillHole;
    // Measured from the blade's centre to the near face of the wall, along the body's forward
    // axis.
    float obstacle;  // distance of a wall ahead of the blade, 0 = none
    bool whole;      // a carried placed pile rather than cut dirt
    // Their quotient sets the size of a pile made from cut dirt; a whole carried pile is not
    // resized by this test's expectations.
    float load, capacity;
    float ahead, up;  // expected offsets along the blade body's forward and up axes
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropTest : public BladeDirtTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, PileLandsInTheBladeBodyFrameSizedByTheLoad) {
    const DropCase& c = GetParam();
    ASSERT_TRUE(spawnedPile);
    BuildRig(c.kind, c.yaw, c.pitch);
    // The step runs before the wall, the load and the carried pile exist, so it can neither drop
    // nor pick up anything.
    StepPhysics();
    const Vector3 forward = body->forward(), up = body->up();
    // The wall is 1 thick, so its centre goes half a unit beyond the wanted distance. For an
    // obstacle of 0.4 the centre is 0.9 ahead and the near face 0.4 ahead. It is turned with the
    // body so that the face stands square to the drop direction.
    if (c.obstacle > 0.0f)
        Box("Wall", "", BladePosition() + forward * (c.obstacle + 0.5f), {3, 3, 1}, body->rotation());
    PushableDirt* carried = nullptr;
    if (c.whole) {
        // Placed well away from the blade so contact plays no part. The lines below then set by
        // hand the state a pickup leaves: hidden, referred to by the blade, and flagged only for
        // the voxel blade.
        carried = PlacedPile("looseDirt", 10, {5, 0.3f, 5});
        carried->pickedup = c.kind == Kind::Plow;
        carried->ToggleObject(false);
        blade.loosePile() = carried->transform();
    }
    blade.capacity() = c.capacity;
    blade.dirt() = c.load;
    // Starts the shown load at half, so the check for zero at the end proves that the drop reset
    // it and not that it had never moved.
    animator->Play("DirtBuildup", 0, 0.5f);

    blade.Drop(c.fillHole);

    EXPECT_EQ(blade.dirt(), 0.0f);
    EXPECT_FALSE(blade.loosePile());
    const auto piles = GameObject::FindObjectsOfType<PushableDirt>(true);
    ASSERT_EQ(piles.size(), 1u);
    PushableDirt* pile = piles[0];
    if (c.whole) {
        EXPECT_EQ(pile, carried);
        EXPECT_TRUE(pile->gameObject()->activeSelf()) << "shown again";
        EXPECT_FALSE(pile->pickedup);
    } else {
        EXPECT_TRUE(pile->gameObject()->CompareTag("spawnedLooseDirt"));
        EXPECT_EQ(pile->amountOfDirt, c.load);
        // For a load of 30 in a blade of 60 the share is 0.5, so the expected scale is (1.2728,
        // 0.6364, 0.6364).
        const float share = c.load / c.capacity;
        ExpectNear(pile->transform()->localScale(), {kPileBase, kPileBase * share, kPileBase * share});
        EXPECT_FALSE(pile->pickedup);
    }
    Transform* t = pile->transform();
    // The offsets follow the body's axes, not the world's, which the turned and tilted rows make
    // visible. For the plain voxel blade row the blade is at (0, 0.6, 2.2), so the pile lands at
    // (0, 0.8, 2.9).
    ExpectNear(t->position(), BladePosition() + forward * c.ahead + up * c.up);
    ExpectNear(t->forward(), forward);
    ExpectNear(t->up(), up);
    EXPECT_EQ(t->parent(), level->transform());
    // A pile put into a hole is marked used, and the pickup table shows that a used pile is
    // refused, so the blade cannot scoop it out again.
    EXPECT_EQ(pile->used, c.fillHole);
    // Only the voxel blade moves piles dropped into holes out of the blade's way.
    const int expectedLayer = c.kind == Kind::Plow && c.fillHole ? Layers::NameToLayer("IgnorePlow") : 0;
    // A missing layer name would give -1, and comparing against that would say nothing about the
    // layer rule.
    ASSERT_NE(Layers::NameToLayer("IgnorePlow"), -1);
    EXPECT_EQ(pile->gameObject()->layer(), expectedLayer);
    // The children carry colliders too, so moving only the root to the other layer would leave
    // parts of the pile in the blade's way.
    for (Transform* child : t->children()) EXPECT_EQ(child->gameObject()->layer(), expectedLayer) << child->name();
    // Checked here for the voxel blade only, as this test calls the drop directly; for both blades
    // the empty look is checked after a physics step in the reversing test.
    if (c.kind == Kind::Plow) EXPECT_EQ(animator->NormalizedTime(0), 0.0f) << "the blade shows empty";
}

// The voxel blade drops 0.7 ahead, or at the wall if that is nearer: a wall at 0.4 gives 0.4, one
// at 1.5 still gives 0.7. For a hole it uses 0.5 ahead and 0.5 down and disregards the wall. The
// painting blade uses 0.9 ahead and no height in all its rows, wall or hole or not.
const DropCase kDrops[] = {
    // name, blade, yaw, pitch, fillHole, obstacle, whole, load, capacity, ahead, up
    {"PlowOpen", Kind::Plow, 0, 0, false, 0, false, 40, 100, 0.7f, 0.2f},
    {"PlowOpenTurnedAndTilted", Kind::Plow, 90, -20, false, 0, false, 30, 60, 0.7f, 0.2f},
    {"PlowWallNear", Kind::Plow, 0, 0, false, 0.4f, false, 40, 100, 0.4f, 0.2f},
    {"PlowWallFar", Kind::Plow, 0, 0, false, 1.5f, false, 40, 100, 0.7f, 0.2f},
    {"PlowHoleIgnoresWall", Kind::Plow, 30, 0, true, 0.3f, false, 100, 100, 0.5f, -0.5f},
    {"PlowWholeTurnedAndTilted", Kind::Plow, 90, -20, false, 0, true, 100, 100, 0.7f, 0.2f},
    {"PlowWholeWallNear", Kind::Plow, 200, 0, false, 0.3f, true, 100, 100, 0.3f, 0.2f},
    {"PlowWholeIntoHole", Kind::Plow, 0, 10, true, 0, true, 100, 100, 0.5f, -0.5f},
    {"PainterOpenTurnedAndTilted", Kind::Painter, 90, -20, false, 0, false, 30, 60, 0.9f, 0.0f},
    {"PainterHole", Kind::Painter, 30, 0, true, 0, false, 40, 100, 0.9f, 0.0f},
    {"PainterWholeIgnoresWall", Kind::Painter, 0, 0, false, 0.4f, true, 100, 100, 0.9f, 0.0f},
    {"PainterWholeIntoHole", Kind::Painter, 200, 10, true, 0, true, 100, 100, 0.9f, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(BladeDirt, DropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

// What sets a drop off in the physics step, for either blade.
class DropTriggerTest : public BladeDirtTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(DropTriggerTest, ReversingDropsTheLoadAndAnEmptyBladeDropsNothing) {
    BuildRig(GetParam());
    StepPhysics();
    // Reversing with nothing loaded comes first, so the pile found later can only come from the 25
    // units set below.
    Drive(-1, -1);
    StepPhysics(3);
    EXPECT_EQ(PileCount(), 0u);

    blade.dirt() = 25;
    StepPhysics();
    EXPECT_EQ(blade.dirt(), 0.0f);
    const auto piles = GameObject::FindObjectsOfType<PushableDirt>();
    ASSERT_EQ(piles.size(), 1u);
    EXPECT_EQ(piles[0]->amountOfDirt, 25.0f);
    EXPECT_FALSE(piles[0]->used);
    EXPECT_EQ(piles[0]->gameObject()->layer(), 0);
    EXPECT_EQ(piles[0]->transform()->parent(), level->transform());
    EXPECT_EQ(animator->NormalizedTime(0), 0.0f) << "the blade shows empty";
    // The dozer is still reversing here; the load was emptied by the drop, so further steps must
    // not make a second pile.
    StepPhysics(3);
    EXPECT_EQ(PileCount(), 1u) << "one drop per load";
}

TEST_P(DropTriggerTest, OverAHoleTheLoadGoesIntoItEvenDrivingForward) {
    BuildRig(GetParam());
    // The hole's box spans y 0 to 0.2 and the blade begins at 0.3, so the blade is above the hole
    // without touching it.
    Box("Hole", "FillHole", {0, 0.1f, 2.2f}, {3, 0.2f, 3});
    StepPhysics();
    Drive(1, 1);
    // The load is set only after the blade is already over the hole and driving forward, so the
    // drop cannot be put down to reversing.
    blade.dirt() = 60;
    StepPhysics();
    EXPECT_EQ(blade.dirt(), 0.0f);
    const auto piles = GameObject::FindObjectsOfType<PushableDirt>();
    ASSERT_EQ(piles.size(), 1u);
    EXPECT_TRUE(piles[0]->used);
    EXPECT_EQ(piles[0]->amountOfDirt, 60.0f);
    EXPECT_EQ(piles[0]->gameObject()->layer(), GetParam() == Kind::Plow ? Layers::NameToLayer("IgnorePlow") : 0);
}

TEST_P(DropTriggerTest, ASolidPileIsOnlySetFreeAndStaysCarried) {
    BuildRig(GetParam());
    PushableDirt* solid = PlacedPile("solidPile", 10, {4, 0.3f, 4});
    // This local is the pile's rigid body and hides the fixture's blade body of the same name for
    // the rest of the test.
    auto* body = solid->GetComponent<Rigidbody>();
    // Sets up by hand the state the painting blade's solid pickup leaves, so that the voxel blade,
    // which does not pick up solid piles, can be put through the same drop.
    body->SetIsKinematic(true);
    blade.loosePile() = solid->transform();
    blade.dirt() = 100;
    StepPhysics();
    Drive(-1, -1);
    StepPhysics(3);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(blade.loosePile().Get(), solid->transform()) << "still the carried pile";
    EXPECT_EQ(blade.dirt(), 100.0f) << "the load stays";
    EXPECT_EQ(PileCount(), 1u);
}

// Carrying a whole pile, the painting blade leaves a solid pile standing: taking it would
// drop the hidden pile's handle, and that pile would never be seen again.
TEST_F(BladeDirtTest, APainterCarryingAPileLeavesASolidPileStanding) {
    BuildRig(Kind::Painter);
    PushableDirt* carried = PlacedPile("looseDirt", 10, BladePosition());
    Drive(0.5f, 0.5f);
    StepPhysics(3);
    // The rest of the test means nothing unless the first pile is really carried, so this check is
    // fatal.
    ASSERT_EQ(blade.loosePile().Get(), carried->transform());
    // The drive is still forward from above, so standing still cannot be the reason the solid pile
    // is left alone.
    PushableDirt* solid = PlacedPile("solidPile", 10, BladePosition());
    StepPhysics(3);
    EXPECT_EQ(blade.loosePile().Get(), carried->transform()) << "still carrying the first pile";
    EXPECT_FALSE(solid->GetComponent<Rigidbody>()->isKinematic());
    Drive(-1, -1);
    StepPhysics(3);
    EXPECT_TRUE(carried->gameObject()->activeSelf()) << "the carried pile is dropped, not lost";
}

TEST_P(DropTriggerTest, WithoutAPileTemplateTheLoadIsStillEmptiedAndTheGapLoggedOnce) {
    BuildRig(GetParam());
    blade.prefab() = AssetRef<Prefab>();
    StepPhysics();
    Drive(-1, -1);
    // Two drops, because one could not show that the message is held back the second time.
    for (int drop = 0; drop < 2; ++drop) {
        blade.dirt() = 40;
        StepPhysics();
        EXPECT_EQ(blade.dirt(), 0.0f) << "drop " << drop;
    }
    EXPECT_EQ(PileCount(), 0u);
    EXPECT_EQ(log.Count("no looseDirtPrefab"), 1u);
}

TEST_P(DropTriggerTest, WithoutADozerOneWarningAndNoDirtMoves) {
    BuildRig(GetParam());
    blade.dozer() = nullptr;
    if (blade.painter) {
        GameObject* terrain = Box("Painted", "", {0, kCanvasTop - 0.25f, 0}, {12, 0.5f, 12});
        auto* recorder = terrain->AddComponent<PaintRecorder>();
        // Set above zero so that painting, if it happened, would also build up a load.
        blade.painter->buildUpRate = 10;
        StepPhysics(5);
        EXPECT_TRUE(recorder->strokes.empty());
    } else {
        // Tagged and placed like terrain the blade could cut, so an undug voxel shows that the
        // dozer's absence stopped the cutting.
        GameObject* voxel = Box("Voxel", "Terrain", BladePosition(), {0.2f, 0.2f, 0.2f});
        auto* simple = voxel->AddComponent<SimpleTerrainVoxel>();
        StepPhysics(5);
        EXPECT_FALSE(simple->isDug);
    }
    // With a load in place, the remaining steps check that nothing is dropped or added either.
    blade.dirt() = 30;
    StepPhysics(2);
    EXPECT_EQ(blade.dirt(), 30.0f);
    EXPECT_EQ(PileCount(), 0u);
    EXPECT_EQ(log.Count("no dozer"), 1u);
    // Seven steps have run by now; a single warning in total means the message is not repeated per
    // step and no other warning came with it.
    EXPECT_EQ(log.Lines(LogLevel::Warn).size(), 1u);
}

TEST_P(DropTriggerTest, AScoopedPlacedPileComesBackWholeWhereItIsDropped) {
    BuildRig(GetParam());
    PushableDirt* pile = PlacedPile("looseDirt", 10, BladePosition());
    Drive(1, 1);
    StepPhysics(2);
    ASSERT_EQ(blade.loosePile().Get(), pile->transform());

    // Carried 6 m on and a quarter turn round, then dropped by reversing.
    dozer->transform()->SetPositionAndRotation({6, 0, 1}, Quaternion::Euler(0, 90, 0));
    // Still driving forward, so the move itself does not release the pile; it is dropped only by
    // the reversing step that follows.
    StepPhysics(2);
    Drive(-1, -1);
    StepPhysics();
    ASSERT_FALSE(blade.loosePile());
    EXPECT_TRUE(pile->gameObject()->activeSelf());
    EXPECT_EQ(blade.dirt(), 0.0f);
    const Vector3 dropPoint = pile->transform()->position();
    const Vector3 ahead = BladePosition() + body->forward() * (GetParam() == Kind::Plow ? 0.7f : 0.9f);
    // A small tolerance, as the step that drops the pile also lets physics act on it. Height is
    // left out here and checked once the pile has settled.
    EXPECT_NEAR(dropPoint.x, ahead.x, 0.05f);
    EXPECT_NEAR(dropPoint.z, ahead.z, 0.05f);
    // Its body went with it: it settles there rather than back where it was scooped.
    Drive(0, 0);
    // Half a second, time for a pile released at most about 0.5 above its resting height to land.
    StepPhysics(25);
    const Vector3 settled = pile->transform()->position();
    EXPECT_NEAR(settled.x, dropPoint.x, 0.1f);
    EXPECT_NEAR(settled.z, dropPoint.z, 0.1f);
    // Half the 0.6 height of the solid box, above a ground whose top is at 0.
    EXPECT_NEAR(settled.y, 0.3f, 0.05f) << "resting on the ground";
    EXPECT_EQ(PileCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BladeDirt, DropTriggerTest, ::testing::Values(Kind::Plow, Kind::Painter),
                         [](const auto& info) { return std::string(KindName(info.param)); });

// ---------------------------------------------------------------------------------------
// The voxel blade slows the dozer only while it cuts.

TEST_F(BladeDirtTest, PlowSlowsTheDozerWhileCuttingAndCutsNoMoreOnceFull) {
    BuildRig(Kind::Plow);
    CubePlow* plow = blade.plow;
    plow->maxDirtInBlade = 3;
    // The blade held down (a raised blade ends digging on any exit, a cut voxel's included).
    auto* lift = GameObject::Create("Lift")->AddComponent<SimpleBladeControl>();
    // Disabled so that the component serves only as a holder of the bladeDown value set next.
    lift->SetEnabled(false);
    lift->bladeDown = true;
    dozer->bladeControl = lift;
    std::vector<SimpleTerrainVoxel*> voxels;
    // Centres run from -0.8 to 0.8 in steps of 0.4. With voxels 0.2 wide the row reaches 0.9 to
    // each side, inside the blade's half width of 1, so all five are touched and only the capacity
    // of 3 limits the cutting.
    for (int i = 0; i < 5; ++i) {
        GameObject* v =
            Box("Voxel", "Terrain", BladePosition() + Vector3(-0.8f + 0.4f * float(i), 0, 0), {0.2f, 0.2f, 0.2f});
        voxels.push_back(v->AddComponent<SimpleTerrainVoxel>());
    }
    auto dug = [&] {
        int n = 0;
        for (auto* v : voxels) {
            // Each count also checks that a dug voxel is hidden and an undug one is still shown,
            // so the two signs of digging cannot drift apart.
            EXPECT_EQ(v->isDug, !v->gameObject()->activeSelf());
            n += v->isDug;
        }
        return n;
    };

    StepPhysics(3);
    // The speed to go back to after cutting must be the rig's uncut speed; if the slowed value
    // were remembered instead, the dozer would never recover.
    EXPECT_EQ(dozer->originalSpeed, kTopSpeed);
    EXPECT_EQ(dozer->m_Topspeed, kTopSpeed) << "standing in the terrain";
    EXPECT_EQ(dug(), 0);

    Drive(1, 1);
    StepPhysics(5);
    EXPECT_EQ(dozer->m_Topspeed, 2.0f) << "pushing into the terrain";
    EXPECT_EQ(plow->dirtInBlade, 3.0f);
    // Each cut voxel adds one unit of dirt: three voxels fill the blade and the other two stay,
    // while the top speed remains lowered.
    EXPECT_EQ(dug(), 3) << "a full blade leaves the voxels it touches";

    Drive(0, 0);
    StepPhysics();
    EXPECT_EQ(dozer->m_Topspeed, kTopSpeed);

    // With the terrain gone, driving on is at full speed again.
    for (auto* v : voxels) v->gameObject()->SetActive(false);
    // Emptied so the blade has room to cut again; the full speed below is then due to the missing
    // terrain and not to a full blade.
    plow->dirtInBlade = 0;
    Drive(0.5f, 0.5f);
    StepPhysics(3);
    EXPECT_FALSE(plow->digging);
    EXPECT_EQ(dozer->m_Topspeed, kTopSpeed);
}

TEST_F(BladeDirtTest, PlowResetEmptiesTheBladeAndLetsGoOfACarriedPileWithoutShowingIt) {
    BuildRig(Kind::Plow);
    // The dozer reaches the blade through this link, so ResetPlow needs it before it can empty
    // anything.
    dozer->plowControl = blade.plow;
    PushableDirt* pile = PlacedPile("looseDirt", 10, BladePosition());
    Drive(1, 1);
    StepPhysics(2);
    ASSERT_EQ(blade.loosePile().Get(), pile->transform());

    dozer->ResetPlow();
    EXPECT_EQ(blade.dirt(), 0.0f);
    EXPECT_FALSE(blade.loosePile());
    EXPECT_EQ(animator->NormalizedTime(0), 0.0f);
    // A reset differs from a drop: the pile stays hidden and flagged as picked up, whereas a drop
    // shows it again and clears the flag.
    EXPECT_FALSE(pile->gameObject()->activeSelf());
    EXPECT_TRUE(pile->pickedup);
    Drive(-1, -1);
    StepPhysics(2);
    EXPECT_FALSE(pile->gameObject()->activeSelf()) << "nothing left to drop";
    EXPECT_EQ(PileCount(), 1u);
}

// ---------------------------------------------------------------------------------------
// The painting blade.

class PainterTest : public BladeDirtTest {
protected:
    // The rig over a painted terrain box whose top face cuts through the blade, with three
    // cast points: two looking down onto the terrain, the last looking up at nothing.
    void BuildPaintRig(float yaw = 0.0f) {
        BuildRig(Kind::Painter, yaw);
        painter = blade.painter;
        terrain = Box("Painted", "", {0, kCanvasTop - 0.25f, 0}, {12, 0.5f, 12});
        recorder = terrain->AddComponent<PaintRecorder>();
        painter->raycastPoints.clear();
        // The order matters to the stroke check: the two points looking down come first and the
        // one at x 0, looking up, comes last, so its miss follows the second point's hit.
        for (float x : {-0.5f, 0.5f, 0.0f}) {
            Transform* point = GameObject::Create("Cast")->transform();
            point->SetParent(bladeObject->transform(), false);
            point->SetLocalPosition({x, 0.1f, 0});
            point->SetLocalEulerAngles({x == 0.0f ? -90.0f : 90.0f, 0, 0});
            painter->raycastPoints.emplace_back(point);
        }
        // Gives the blade up to ten steps to notice the terrain and stops as soon as it has, so
        // later step counts start from a blade already in contact.
        for (int i = 0; i < 10 && !painter->inTrigger; ++i) StepPhysics();
        ASSERT_TRUE(painter->inTrigger);
        ASSERT_TRUE(painter->canvas);
        // Clears anything recorded while getting into contact, so the tests count only the strokes
        // of their own steps.
        recorder->strokes.clear();
    }
    // Good for the two points that look straight down: the hit keeps the point's x and z and lies
    // on the terrain's top face.
    Vector3 HitBelow(int point) const {
        Vector3 p = painter->raycastPoints[size_t(point)]->position();
        p.y = kCanvasTop;
        return p;
    }

    CollisionPainter* painter = nullptr;
    GameObject* terrain = nullptr;
    PaintRecorder* recorder = nullptr;
};

struct PaintCase {
    float right, left, buildUpRate;
    // The drive in this product is the sum of the tracks. For 0.5 and -0.25 at rate 20 it is 5 × 3
    // × 0.02 × 0.25 × 20 = 1.5.
    float load;  // after five steps, three cast points
    float topSpeed;
};

void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << "tracks " << c.right << "/" << c.left << " rate " << c.buildUpRate;
}

class PainterLoadTest : public PainterTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PainterLoadTest, PaintsAtTheRayHitsAndLoadsByStepTimesDriveTimesRatePerCastPoint) {
    const PaintCase& c = GetParam();
    BuildPaintRig();
    painter->buildUpRate = c.buildUpRate;
    Drive(c.right, c.left);
    StepPhysics(5);
    EXPECT_NEAR(painter->dirtInBlade, c.load, 1e-4f);
    EXPECT_EQ(dozer->m_Topspeed, c.topSpeed);
    // The shown time is the load as a share of a capacity of 100, so a load of 6 shows as 0.06.
    EXPECT_NEAR(animator->NormalizedTime(0), c.load / 100.0f, 1e-5f) << "the load shown on the blade";
    // With no forward drive the blade is in contact but must not paint, and there are no strokes
    // to compare further.
    if (c.load == 0.0f) {
        EXPECT_TRUE(recorder->strokes.empty());
        return;
    }
    // Five steps with three cast points each. The point looking up counts as well, both as a
    // stroke and in the load.
    ASSERT_EQ(recorder->strokes.size(), 15u);
    for (size_t i = 0; i < recorder->strokes.size(); ++i) {
        SCOPED_TRACE(i);
        // The upward ray misses: it paints where the ray before it hit.
        ExpectNear(recorder->strokes[i].at, HitBelow(i % 3 == 0 ? 0 : 1));
    }
}

const PaintCase kPaintCases[] = {
    // right, left, rate, load after 5 steps (5 × 3 × 0.02 × drive × rate), top speed
    {1, 1, 10, 6.0f, 2.0f},
    {1, 0.5f, 10, 4.5f, 2.0f},
    {0.5f, -0.25f, 20, 1.5f, 2.0f},  // turning, but forward on the whole
    {0.5f, -0.5f, 10, 0.0f, kTopSpeed},
    {0, 0, 10, 0.0f, kTopSpeed},
};
INSTANTIATE_TEST_SUITE_P(BladeDirt, PainterLoadTest, ::testing::ValuesIn(kPaintCases));

TEST_F(PainterTest, StopsPaintingOnceFullButStaysSlowAndDropsOnReverse) {
    BuildPaintRig();
    painter->buildUpRate = 15;  // 0.9 a step over the three cast points at drive 1
    painter->maxDirtInBlade = 2;
    Drive(0.5f, 0.5f);
    StepPhysics(8);
    // The load goes 0.9, 1.8, 2.7. At 1.8 it is still under the capacity of 2, so a third step
    // paints in full; after that painting stops, although eight steps are run.
    EXPECT_NEAR(painter->dirtInBlade, 2.7f, 1e-4f) << "the step that passes the capacity is the last";
    EXPECT_EQ(recorder->strokes.size(), 9u);
    EXPECT_EQ(dozer->m_Topspeed, 2.0f);
    // The share would be 2.7 / 2 = 1.35, and the shown time is held at 0.95.
    EXPECT_EQ(animator->NormalizedTime(0), 0.95f) << "a full blade shows short of the last frames";

    Drive(-1, -1);
    StepPhysics();
    EXPECT_EQ(painter->dirtInBlade, 0.0f);
    EXPECT_EQ(dozer->m_Topspeed, kTopSpeed);
    const auto piles = GameObject::FindObjectsOfType<PushableDirt>();
    ASSERT_EQ(piles.size(), 1u);
    EXPECT_NEAR(piles[0]->amountOfDirt, 2.7f, 1e-4f);
    // The pile's size is not held at full: the share of 1.35 carries over, giving a y scale of
    // about 1.718.
    EXPECT_NEAR(piles[0]->transform()->localScale().y, kPileBase * 2.7f / 2.0f, 1e-4f);
    EXPECT_EQ(recorder->strokes.size(), 9u);
}

TEST_F(PainterTest, BrushTurnsWithTheDozer) {
    BuildPaintRig();
    // A low rate keeps the blade from filling: each step adds 3 × 0.02 × 2 × 1 = 0.12, or 0.84
    // over the seven headings, so painting goes on to the last one.
    painter->buildUpRate = 1;
    Drive(1, 1);
    Transform* dozerTransform = dozer->transform();
    for (float yaw : {0.0f, 45.0f, 135.0f, 200.0f, 270.0f, -30.0f, 359.0f}) {
        SCOPED_TRACE(yaw);
        // The blade swings round the origin at a radius of 2.2, well within the 12 by 12 terrain,
        // so it stays over the canvas at each heading.
        dozerTransform->SetRotation(Quaternion::Euler(0, yaw, 0));
        recorder->strokes.clear();
        StepPhysics();
        const float angle = painter->brush.rotateAngle;
        EXPECT_LE(std::abs(angle), 360.0f);
        // The brush may differ from the heading by whole turns. The angle is at most 360 either
        // way and the headings end at 359, so adding 720 keeps the value above zero for fmod. A
        // tiny error can leave it just below 360 instead of near 0, so the next line accepts both
        // ends.
        const float turn = std::fmod(angle - yaw + 720.0f, 360.0f);
        EXPECT_TRUE(turn < 1e-3f || turn > 360.0f - 1e-3f) << "brush at " << angle;
        ASSERT_FALSE(recorder->strokes.empty());
        EXPECT_EQ(recorder->strokes.back().angle, angle) << "painted with the turned brush";
    }
}

// Only one turn is added or taken off, so 800 becomes 440 and not 80. Exactly 360 and -360 are
// left as they are, because only angles beyond them are changed.
TEST(CollisionPainterClampAngle, BringsAnglesBeyondOneTurnBackByOneTurn) {
    const struct {
        float in, out;
    } cases[] = {{0, 0},     {90, 90},  {-90, -90},  {360, 360}, {-360, -360}, {361, 1},
                 {-361, -1}, {400, 40}, {-400, -40}, {800, 440}, {-800, -440}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CollisionPainter::ClampAngle(c.in), c.out) << c.in;
}

}  // namespace
