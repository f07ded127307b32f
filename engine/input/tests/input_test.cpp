// Keys, touches and virtual axes as behaviours see them frame by frame.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/testing/EngineFixture.h"

using namespace engine;

namespace {

class InputTest : public engine::testing::EngineTest {
protected:
    InputSystem& input = engine().AddSubsystem<InputSystem>();
};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    input.InjectKey(KeyCode::W, true);
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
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
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    input.InjectTouch(3, {110, 45}, true);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -5));
    input.InjectTouch(3, {110, 45}, false);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, VirtualAxesRegistryAndGamepad) {
    auto turn = CrossPlatformInput::RegisterVirtualAxis("Turn");
    turn->Update(2.0f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), 1.0f) << "values stay in [-1, 1]";
    auto again = CrossPlatformInput::RegisterVirtualAxis("Turn");
    EXPECT_EQ(again, turn);
    EXPECT_TRUE(log.Contains("There is already a virtual axis named Turn registered."));

    input.InjectGamepadAxis("Drive", -0.5f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Drive"), -0.5f);
    turn->Update(0.2f);
    input.InjectGamepadAxis("Turn", -0.6f);
    EXPECT_EQ(CrossPlatformInput::GetAxis("Turn"), -0.6f) << "the stronger of stick and gamepad wins";

    CrossPlatformInput::UnRegisterVirtualAxis("Turn");
    EXPECT_FALSE(CrossPlatformInput::AxisExists("Turn"));
    EXPECT_EQ(CrossPlatformInput::GetAxis("Nothing"), 0.0f);
}

}  // namespace
