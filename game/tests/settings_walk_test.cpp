// The settings screen's graphics rows taken to the running game at once, and a key press on
// the bindings screen taken by it alone: the menu's own shortcut for that key does not fire.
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
    // Not listening, Escape goes back to the settings.
    PressKey(KeyCode::Escape);
    EXPECT_FALSE(Shown("Bindings"));
    EXPECT_TRUE(Shown("Settings"));
}

}  // namespace
