// The settings screen's graphics rows taken to the running game at once and again by a scene
// opened later; a key press on the bindings screen taken by it alone (the menu's own shortcut
// for that key does not fire), and a gamepad button bound as the action's button.
#include <gtest/gtest.h>

#include "dozer/ControlBindings.h"
#include "engine/platform/Platform.h"
#include "game/BindingsPanel.h"
#include "game/tests/SceneWalk.h"

using namespace engine;

namespace {

class SettingsWalk : public SceneWalkTest {
protected:
    void OpenSettings() {
        ASSERT_TRUE(Open("MainMenu"));
        StepSeconds(1.5, kFrame);
        ASSERT_TRUE(Tap("Canvas/SettingsButton"));
        StepSeconds(0.2, kFrame);
    }
    // Whether the canvas's child `name` (found active or not) is shown.
    bool Shown(const char* name) {
        GameObject* canvas = GameObject::Find("Canvas");
        Transform* child = canvas ? canvas->transform()->Find(name) : nullptr;
        return child && child->gameObject()->activeSelf();
    }
};

TEST_F(SettingsWalk, ResolutionAndFrameCapApplyAtOnce) {
    OpenSettings();
    const std::pair<float, int> steps[] = {{0.75f, 60}, {0.5f, 30}, {1.0f, 0}, {0.75f, -1}};
    for (const auto& [scale, cap] : steps) {
        ASSERT_TRUE(Tap("Canvas/Settings/Resolution"));
        ASSERT_TRUE(Tap("Canvas/Settings/FrameCap"));
        EXPECT_EQ(Application::quality().resolutionScale, scale);
        EXPECT_EQ(Application::quality().frameCap, cap);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("ResolutionScale"), 75);
    EXPECT_EQ(PlayerPrefs::GetInt("FrameCap"), -1);

    // A scene opened later applies what is stored, as a restart does.
    ASSERT_TRUE(Tap("Canvas/Settings/FrameCap"));
    Application::quality() = {};
    ASSERT_TRUE(Open("MainMenu"));
    Step(2, kFrame);
    EXPECT_EQ(Application::quality().resolutionScale, 0.75f);
    EXPECT_EQ(Application::quality().frameCap, 60);
}

TEST_F(SettingsWalk, AKeyTheBindingsScreenTakesDoesNothingElse) {
    OpenSettings();
    ASSERT_TRUE(Tap("Canvas/Settings/Controls"));
    StepSeconds(0.2, kFrame);
    ASSERT_TRUE(Tap("Canvas/Bindings/Rows/Help"));
    auto* panel = GameObject::FindObjectOfType<BindingsPanel>();
    ASSERT_TRUE(panel && panel->listening());
    // C opens the credits in the menu, and Escape leaves the bindings screen: taken for
    // rebinding, they do neither.
    PressKey(KeyCode::C);
    EXPECT_EQ(ControlBindings::Current()[ControlAction::Help].keys, std::vector<KeyCode>{KeyCode::C});
    EXPECT_FALSE(Shown("Credits"));
    ASSERT_TRUE(Tap("Canvas/Bindings/Rows/Pause"));
    PressKey(KeyCode::Escape);
    EXPECT_TRUE(Shown("Bindings"));
    EXPECT_FALSE(panel->listening());
    // A gamepad button goes to the action's button and leaves its keys.
    ASSERT_TRUE(Tap("Canvas/Bindings/Rows/Reset"));
    PressKey(KeyCode::GamepadNorth);
    EXPECT_EQ(ControlBindings::Current()[ControlAction::Reset].button, KeyCode::GamepadNorth);
    EXPECT_EQ(ControlBindings::Current()[ControlAction::Reset].keys, std::vector<KeyCode>{KeyCode::Backspace});
    // Not listening, Escape goes back to the settings.
    PressKey(KeyCode::Escape);
    EXPECT_FALSE(Shown("Bindings"));
    EXPECT_TRUE(Shown("Settings"));
}

}  // namespace
