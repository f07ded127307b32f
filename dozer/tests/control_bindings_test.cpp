// The player's key bindings: rebinding with swaps and refusals, the stored form and what a
// bad stored value does, and a rebound key driving the dozer.
#include <algorithm>

#include "dozer/ControlBindings.h"
#include "dozer/tests/DozerTestSupport.h"
#include "engine/platform/Platform.h"

namespace dozer_testing {
namespace {

using Outcome = RebindResult::Outcome;
using A = ControlAction;

// A rebind has four outcomes. A free code is bound and a code held by another action is swapped. A
// code the action already has alone changes nothing, and a code the game keeps for itself is
// refused. In a swap the other action gets the code that was given up: DriveForward takes S from
// DriveBack, and DriveBack ends with W.
TEST(ControlBindings, RebindingBindsSwapsOrRefuses) {
    struct Case {
        const char* what;
        A action;
        KeyCode code;
        Outcome outcome;
        // Compared only when the outcome is Swapped, as is otherKeys. The cases without a swap
        // fill it with A::Count, which is never used as an index here.
        A other;                         // Swapped: the action that gave the code up
        std::vector<KeyCode> keys;       // the action's keys after
        KeyCode button;                  // its button after
        std::vector<KeyCode> otherKeys;  // the other action's keys after (Swapped)
    };
    // An alias swap touches one slot of the other action's list. BladeDown starts as E, Down,
    // Keypad 2; when TwistLeft takes Down, its old Z goes into the middle slot and E and Keypad 2
    // stay where they were. Key cases and button cases are kept apart: binding a pad button must
    // leave the keys alone.
    const Case cases[] = {
        {"a free key replaces the keys",
         A::BladeDown,
         KeyCode::J,
         Outcome::Bound,
         A::Count,
         {KeyCode::J},
         KeyCode::None,
         {}},
        {"a taken key swaps with the old one",
         A::DriveForward,
         KeyCode::S,
         Outcome::Swapped,
         A::DriveBack,
         {KeyCode::S},
         KeyCode::None,
         {KeyCode::W}},
        {"an alias of another action is swapped in place",
         A::TwistLeft,
         KeyCode::DownArrow,
         Outcome::Swapped,
         A::BladeDown,
         {KeyCode::DownArrow},
         KeyCode::None,
         {KeyCode::E, KeyCode::Z, KeyCode::Keypad2}},
        {"a gamepad button sets the button, keys stay",
         A::Help,
         KeyCode::GamepadNorth,
         Outcome::Bound,
         A::Count,
         {KeyCode::H},
         KeyCode::GamepadNorth,
         {}},
        {"a taken button swaps buttons",
         A::Reset,
         KeyCode::GamepadStart,
         Outcome::Swapped,
         A::Pause,
         {KeyCode::Backspace},
         KeyCode::GamepadStart,
         {KeyCode::Escape, KeyCode::P}},
        {"the key it already has alone",
         A::DriveBack,
         KeyCode::S,
         Outcome::Unchanged,
         A::Count,
         {KeyCode::S},
         KeyCode::None,
         {}},
        {"a camera key is the game's own",
         A::DriveForward,
         KeyCode::Alpha2,
         Outcome::Refused,
         A::Count,
         {KeyCode::W},
         KeyCode::None,
         {}},
        {"so is Return",
         A::Pause,
         KeyCode::Return,
         Outcome::Refused,
         A::Count,
         {KeyCode::Escape, KeyCode::P},
         KeyCode::GamepadStart,
         {}},
    };
    // Every case starts from fresh defaults, so no rebind here builds on an earlier one and the
    // expected keys can be read against the defaults alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlBindings b = ControlBindings::Defaults();
        const RebindResult r = b.Rebind(c.action, c.code);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(b[c.action].keys, c.keys);
        EXPECT_EQ(b[c.action].button, c.button);
        // When Reset takes GamepadStart, Pause keeps Escape and P, so comparing keys alone would
        // not show the swap. The Has check asks about the code that moved.
        if (c.outcome == Outcome::Swapped) {
            EXPECT_EQ(r.other, c.other);
            EXPECT_EQ(b[c.other].keys, c.otherKeys);
            EXPECT_FALSE(b[c.other].Has(c.code));
        }
        // Compares the whole set, so a refused code may not disturb the action that was asked for
        // or any other.
        if (c.outcome == Outcome::Refused || c.outcome == Outcome::Unchanged) EXPECT_EQ(b, ControlBindings::Defaults());
        // Whatever happened, no code is on two actions and the result reads back the same.
        std::string problem;
        // FromText refuses a text with one code on two actions, so a swap that left a duplicate
        // behind would fail here, with the reason in problem. The ASSERT guards the dereference
        // that follows.
        const auto again = ControlBindings::FromText(b.ToText(), &problem);
        ASSERT_TRUE(again) << problem;
        EXPECT_EQ(*again, b);
    }
}

// The cases go from broken JSON, through a wrong shape, name or key, to a conflict between
// actions. The last one shows that duplicates are looked for after the defaults are filled in: the
// text gives S to DriveForward only, and the clash is with a DriveBack it never mentions.
TEST(ControlBindings, StoredTextsThatCannotBeUsedAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"{\"DriveForward\": [\"W\"", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"Fly\": [\"W\"]}", "no action called \"Fly\""},
        {"{\"DriveForward\": \"W\"}", "DriveForward is not a list of keys"},
        {"{\"DriveForward\": [\"Hyperspace\"]}", "DriveForward has a key that cannot be bound"},
        {"{\"DriveForward\": [\"Alpha1\"]}", "DriveForward has a key that cannot be bound"},
        {"{\"DriveForward\": [\"GamepadNorth\", \"GamepadWest\"]}", "DriveForward has two gamepad buttons"},
        {"{\"DriveForward\": [\"S\"]}", "S is on two actions"},  // DriveBack keeps its default S
    };
    // The reason is matched as a part of the message, so the wording around it may change. A new
    // string for each case keeps an earlier reason from passing for this one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_FALSE(ControlBindings::FromText(c.text, &problem));
        EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    }
    // Actions the text leaves out keep their defaults.
    const auto partial = ControlBindings::FromText("{\"Help\": [\"F\", \"GamepadNorth\"]}", nullptr);
    // One list carries both kinds of code: F replaces Help's keys and GamepadNorth becomes its
    // button. The null second argument shows that a caller may do without the reason.
    ASSERT_TRUE(partial);
    EXPECT_EQ((*partial)[A::Help].keys, std::vector<KeyCode>{KeyCode::F});
    EXPECT_EQ((*partial)[A::Help].button, KeyCode::GamepadNorth);
    EXPECT_EQ((*partial)[A::BladeDown], ControlBindings::Defaults()[A::BladeDown]);
}

class StoredBindingsTest : public DozerTest {};

// Save, Current and Load have to agree through three states of the stored value: changed bindings,
// defaults, and a text that cannot be used.
TEST_F(StoredBindingsTest, SavedBindingsAreCurrentAndABadStoredValueFallsBackToTheDefaultsWithALogLine) {
    ControlBindings b = ControlBindings::Defaults();
    b.Rebind(A::DriveForward, KeyCode::I);
    b.Save();
    EXPECT_EQ(ControlBindings::Current(), b);
    EXPECT_EQ(ControlBindings::Load(), b);
    EXPECT_EQ(BoundKeysLabel(A::DriveForward), "I");
    EXPECT_EQ(BoundKeysLabel(A::BladeDown), "E / Down / Keypad 2");
    EXPECT_EQ(BoundKeysLabel(A::Pause), "Escape / P / Pad Start");
    // Comes after a save of changed bindings, so saving the defaults must also leave no older
    // value behind.
    ControlBindings::Defaults().Save();
    EXPECT_FALSE(PlayerPrefs::HasKey("KeyBindings")) << "the defaults need no stored value";

    // Written straight to PlayerPrefs, past Save, so Current has to follow the stored value and
    // not just what was last saved. W on both drive actions makes the whole text unusable, not
    // only one entry.
    PlayerPrefs::SetString("KeyBindings", "{\"DriveForward\": [\"W\"], \"DriveBack\": [\"W\"]}");
    EXPECT_EQ(ControlBindings::Current(), ControlBindings::Defaults());
    EXPECT_EQ(ControlBindings::Load(), ControlBindings::Defaults());
    EXPECT_TRUE(
        log.Contains("Key bindings: the stored \"KeyBindings\" cannot be used (W is on two actions); "
                     "playing with the default keys"));
}

class ReboundDrivingTest : public DozerTest {
protected:
    // The two speeds differ so that a track input tells which action moved it: 1 comes from
    // driving, 0.5 from turning.
    void SetUp() override {
        Ground();
        ASSERT_TRUE(SpawnDozer());
        controls->turnSpeed = 0.5f;
        controls->driveSpeed = 1.0f;
        controls->canDrive = true;
        StepPhysics(2);
    }
};

TEST_F(ReboundDrivingTest, AReboundKeyDrivesAndTheOldOneNoLonger) {
    ControlBindings b = ControlBindings::Defaults();
    ASSERT_EQ(b.Rebind(A::DriveForward, KeyCode::I).outcome, Outcome::Bound);
    ASSERT_EQ(b.Rebind(A::TurnLeft, KeyCode::D).outcome, Outcome::Swapped);  // A now turns right
    b.Save();
    struct Case {
        KeyCode key;
        // Expected track inputs while the key is held. D now turns left, so the right track runs
        // forward at 0.5 and the left one back at -0.5; A gives the mirror image, and W nothing.
        float right, left;
    } cases[] = {
        {KeyCode::W, 0.0f, 0.0f}, {KeyCode::I, 1.0f, 1.0f}, {KeyCode::D, 0.5f, -0.5f}, {KeyCode::A, -0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyCodeName(c.key));
        input->InjectKey(c.key, true);
        StepPhysics();
        EXPECT_FLOAT_EQ(dozer->RightAccelInput(), c.right);
        EXPECT_FLOAT_EQ(dozer->LeftAccelInput(), c.left);
        input->InjectKey(c.key, false);
        StepPhysics();
    }
}

}  // namespace
}  // namespace dozer_testing
