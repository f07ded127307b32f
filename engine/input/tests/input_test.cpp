// Keys, touches and virtual axes as behaviours see them frame by frame.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

// GoogleTest builds a fresh fixture for each test, so no key, finger or axis carries over from one
// test to the next.
class InputTest : public engine::testing::EngineTest {
protected:
    // Installed on the fixture's engine so that the static Input and CrossPlatformInput calls
    // below reach this same instance.
    InputSystem& input = engine().AddSubsystem<InputSystem>();
};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    input.InjectKey(KeyCode::W, true);
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    // With no new event the key stays held, but the previous state now matches it, so the down
    // edge is gone.
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    input.InjectKey(KeyCode::W, false);
    Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    Step();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::W));
}

TEST_F(InputTest, TouchPhasesAndMovementSinceLastFrame) {
    input.InjectTouch(3, {100, 50}, true);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    // The finger sends nothing here, yet it is still reported, because a touch lasts until its
    // lift.
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectTouch(3, {110, 45}, true);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The movement is 110 - 100 and 45 - 50.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -5));
    input.InjectTouch(3, {110, 45}, false);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The Ended frame was the last one for this finger; it has been forgotten since.
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

// A press and release between two frames is seen as down this frame and up the next, for
// keys and buttons alike; a second press in the same gap waits one frame more.
TEST_F(InputTest, NoKeyPressIsLostBetweenFrames) {
    for (KeyCode key : {KeyCode::T, KeyCode::GamepadSouth}) {
        SCOPED_TRACE(KeyCodeName(key));
        // From these four events, frame 1 takes the first press and holds back the other three.
        // Each following frame takes one more, so the queue is empty after frame 4, and frame 5
        // only clears the up edge.
        input.InjectKey(key, true);
        input.InjectKey(key, false);
        input.InjectKey(key, true);
        input.InjectKey(key, false);
        const bool expected[][3] = {// held, down, up
                                    {true, true, false},
                                    {false, false, true},
                                    {true, true, false},
                                    {false, false, true},
                                    {false, false, false}};
        for (const auto& frame : expected) {
            Step();
            EXPECT_EQ(Input::GetKey(key), frame[0]);
            EXPECT_EQ(Input::GetKeyDown(key), frame[1]);
            EXPECT_EQ(Input::GetKeyUp(key), frame[2]);
        }
    }
    // Other keys are not held back by one that waits.
    input.InjectKey(KeyCode::A, true);
    // This release waits for the next frame, but B's press, queued behind it, still applies now.
    input.InjectKey(KeyCode::A, false);
    input.InjectKey(KeyCode::B, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::B));
}

TEST_F(InputTest, ATapBetweenTwoFramesBeginsThenEnds) {
    input.InjectTouch(0, {10, 20}, true);
    input.InjectTouch(0, {12, 20}, true);  // moved before the frame saw the press
    // Both the move and this lift wait behind the press. The next frame applies them together,
    // since a move does not use up the finger's one change, so the touch ends at (12, 20).
    input.InjectTouch(0, {12, 20}, false);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 20)) << "pressed where the finger went down";
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12, 20));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, VirtualAxesRegistryAndGamepad) {
    auto turn = CrossPlatformInput::RegisterVirtualAxis("Turn");
    turn->Update(2.0f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), 1.0f) << "values stay in [-1, 1]";
    auto again = CrossPlatformInput::RegisterVirtualAxis("Turn");
    // The second registration hands back the first axis instead of replacing it.
    EXPECT_EQ(again, turn);
    EXPECT_TRUE(log.Contains("There is already a virtual axis named Turn registered."));

    input.InjectGamepadAxis("Drive", -0.5f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), 0.0f) << "raw input takes effect at the next frame";
    Step();
    // "Drive" was never registered, which shows that a gamepad value can be read by name alone.
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), -0.5f);
    turn->Update(0.2f);
    input.InjectGamepadAxis("Turn", -0.6f);
    Step();
    // The magnitudes 0.6 and 0.2 are compared, and the sign of the winner is kept.
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), -0.6f) << "the stronger of stick and gamepad wins";

    CrossPlatformInput::UnRegisterVirtualAxis("Turn");
    // AxisExists looks at registered axes only. The gamepad's last "Turn" value is stored
    // separately and is not removed by unregistering.
    EXPECT_FALSE(CrossPlatformInput::AxisExists("Turn"));
    EXPECT_EQ(CrossPlatformInput::GetAxis("Nothing"), 0.0f);
}

}  // namespace
