// Buttons: clicks run the operations bound in the scene file; looks follow the state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/OperationRegistry.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/tests/UiTestSupport.h"

using namespace engine;

namespace {

// Loads a small scene from JSON, taps its button with a simulated finger and checks what reaches a
// Scoreboard and how the image is tinted. The fixture registers component types and operation
// names first, because the scene entries refer to both. A tap then runs the button's bindings,
// which leave their effects in the Scoreboard's plain fields and their failures in the log.
class Scoreboard final : public Behaviour {
    TESSVALE_COMPONENT(Scoreboard)
public:
    int starts = 0;
    // No binding in the scene passes -1, so a level that was never loaded stays recognisable.
    int level = -1;
    std::string greeting;
    void StartGame_OnClick() { ++starts; }
    void LoadLevel(int index) { level = index; }
    void Greet(const std::string& who) { greeting = who; }
};

class ButtonTest : public engine::testing::UiTest {
protected:
    ButtonTest() {
        RegisterUiComponents(engine().componentRegistry());
        engine().componentRegistry().Register<Scoreboard>();
        auto& ops = OperationRegistry::Get();
        ops.Add("StartGame_OnClick", &Scoreboard::StartGame_OnClick);
        ops.Add("LoadLevel", &Scoreboard::LoadLevel);
        ops.Add("Greet", &Scoreboard::Greet);
    }
    void Load(const char* text) {
        InstantiateEntries(nlohmann::json::parse(text), "button test");
        Step();
    }
    // Press and lift fall in separate frames, because Finger steps the engine after each touch it
    // injects.
    void Tap(Vector2 at) {
        Finger(0, at);
        Finger(0, at, false);
    }
};

// The first three bindings can run. The fourth gives an integer operation a word, the fifth names
// an operation nobody added, and the sixth names a component type that Game does not have.
constexpr const char* kMenu = R"([
  {"name": "Game", "components": [{"type": "Scoreboard"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler", "uiScaleMode": 0}], "children": [
    {"name": "Start", "position": [0, 0, 0], "components": [
      {"type": "RectTransform", "sizeDelta": [200, 80]},
      {"type": "Image", "color": [0.3, 0.6, 0.9, 1]},
      {"type": "Button", "onClick": [
        {"target": "Game", "component": "Scoreboard", "operation": "StartGame_OnClick"},
        {"target": "Game", "component": "Scoreboard", "operation": "LoadLevel", "argument": "3"},
        {"target": "Game", "component": "Scoreboard", "operation": "Greet", "argument": "hello"},
        {"target": "Game", "component": "Scoreboard", "operation": "LoadLevel", "argument": "three"},
        {"target": "Game", "component": "Scoreboard", "operation": "Missing"},
        {"target": "Game", "component": "Nothing", "operation": "StartGame_OnClick"}]}]}]}
])";

TEST_F(ButtonTest, ClickRunsTheBoundOperationsAndLogsTheBadOnes) {
    Load(kMenu);
    auto* board = GameObject::Find("Game")->GetComponent<Scoreboard>();
    auto* button = GameObject::Find("Canvas/Start")->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->bindings.size(), 6u);
    int raised = 0;
    // Counts clicks, not bindings: one tap goes through all six bindings but raises this once.
    button->onClick.Add([&] { ++raised; });

    Tap({640, 360});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(board->starts, 1);
    EXPECT_EQ(board->level, 3) << "the unparsable argument leaves the earlier value";
    EXPECT_EQ(board->greeting, "hello");
    EXPECT_TRUE(log.Contains("cannot take the argument 'three'"));
    EXPECT_TRUE(log.Contains("has no bindable operation 'Missing'"));
    EXPECT_TRUE(log.Contains("no Nothing on 'Game'"));

    Tap({100, 100});  // off the button
    button->interactable = false;
    Tap({640, 360});
    // The group goes off before the button's own flag comes back on, so the last tap is stopped by
    // the group alone.
    GameObject::Find("Canvas")->AddComponent<CanvasGroup>()->interactable = false;
    button->interactable = true;
    Tap({640, 360});
    EXPECT_EQ(board->starts, 1) << "no clicks off the button, when not interactable, or under a non-interactable group";
}

TEST_F(ButtonTest, PressedAndDisabledLooksTintTheTargetGraphic) {
    Load(kMenu);
    auto* button = GameObject::Find("Canvas/Start")->GetComponent<Button>();
    auto* image = button->GetComponent<Image>();
    EXPECT_EQ(image->tint(), button->normalColor);
    Finger(0, {640, 360});
    EXPECT_EQ(image->tint(), button->pressedColor);
    Finger(0, {640, 360}, false);
    EXPECT_EQ(image->tint(), button->normalColor);
    button->interactable = false;
    // Finger runs a frame by itself but setting the flag does not, so the tint needs this step
    // before it is read.
    Step();
    EXPECT_EQ(image->tint(), button->disabledColor);
}

}  // namespace
