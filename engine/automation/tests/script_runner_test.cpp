// The script runner on a small interface: a tap lands on a button a player could press and
// fails, with its line, on one that is missing, hidden, faded out, covered, off screen or
// not interactable; keys, text and waits go through the input system.
#include <gtest/gtest.h>

#include <functional>

#include "engine/automation/ScriptRunner.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// Counts the frames on which T went down, as game code sees them.
class KeyWatcher final : public Behaviour {
    TESSVALE_COMPONENT(KeyWatcher)
public:
    int downs = 0;
    void Update() override { downs += Input::GetKeyDown(KeyCode::T) ? 1 : 0; }
};

// A headless engine with input and pointer events, a 1280 x 720 screen and a canvas with a
// button "Canvas/Panel/Go" in the middle.
class SmallUi {
public:
    SmallUi() {
        // Both subsystems are added before a script can run: keys and touches enter through the
        // first, and the second turns touches into clicks.
        engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<EventSystem>();
        // The size is set before any frame runs. With 1280 x 720 the middle, where the button
        // sits, is 640,360, the point that the covered case expects in its message.
        auto& screen = engine().GetSubsystem<PlatformServices>()->device().screen;
        screen.width = 1280;
        screen.height = 720;
        GameObject* root = GameObject::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>();
        panel = Rect("Panel", root, {800, 600})->gameObject();
        button = Image_("Go", panel, {200, 100})->gameObject()->AddComponent<Button>();
        // The handler holds a pointer to this object, so a SmallUi must stay where it was built;
        // the tests keep it as a local and pass it by reference.
        button->onClick.Add([this] { ++clicks; });
    }
    Engine& engine() { return headless.engine(); }
    RectTransform* Rect(std::string name, GameObject* parent, Vector2 size, Vector2 position = {}) {
        GameObject* object = GameObject::Create(std::move(name));
        // With false the child takes its place relative to the parent and does not keep its world
        // position.
        object->transform()->SetParent(parent->transform(), false);
        auto* rect = object->AddComponent<RectTransform>();
        rect->sizeDelta = size;
        rect->SetAnchoredPosition(position);
        return rect;
    }
    Image* Image_(std::string name, GameObject* parent, Vector2 size, Vector2 position = {}) {
        return Rect(std::move(name), parent, size, position)->gameObject()->AddComponent<Image>();
    }
    // Runs `text` to its end (or `frames` frames) and returns the result.
    ScriptResult Run(const std::string& text, int frames = 200) {
        ScriptParseError error;
        auto script = ParseScript(text, "t.txt", error);
        EXPECT_TRUE(script) << error.reason;
        // An expectation does not leave the function, so a script that failed to parse has to
        // return here. The empty result is still Running, which does not count as passed.
        if (!script) return {};
        auto& runner = engine().AddSubsystem<ScriptRunner>(std::move(*script));
        // The limit keeps a stuck script from hanging the test. If it is reached the state is
        // still Running, so passed() is false.
        for (int i = 0; i < frames && runner.result().state == ScriptResult::State::Running; ++i) headless.Step();
        return runner.result();
    }

    engine::testing::HeadlessEngine headless;
    Canvas* canvas = nullptr;
    GameObject* panel = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

// The click has to come from the touch itself: nothing here calls the button, so a count of 1
// covers the whole way from the script through the input system to the handler. Two clicks would
// fail as well.
TEST(ScriptRunner, ATapClicksAButtonAPlayerCouldPress) {
    SmallUi t;
    const ScriptResult result = t.Run("wait 2f\ntap Canvas/Panel/Go\n");
    EXPECT_TRUE(result.passed()) << result.message;
    EXPECT_EQ(t.clicks, 1);
    // The script has no quit step, so the request comes from running out of steps.
    EXPECT_TRUE(t.engine().quitRequested()) << "the run ends with the script";
}

// Each case spoils the same working button in one way before the script starts. The cover is added
// to the canvas after the panel, so it lies above the button and takes the touch.
TEST(ScriptRunner, ATapThatCannotLandFailsWithItsLine) {
    struct Case {
        const char* name;
        std::function<void(SmallUi&)> arrange;
        const char* reason;
    } cases[] = {
        {"missing", [](SmallUi& t) { t.button->gameObject()->SetName("Gone"); }, "no object 'Canvas/Panel/Go'"},
        {"inactive", [](SmallUi& t) { t.panel->SetActive(false); }, "'Canvas/Panel/Go' is hidden (not active)"},
        {"faded out", [](SmallUi& t) { t.panel->AddComponent<CanvasGroup>()->alpha = 0.0f; },
         "'Canvas/Panel/Go' is hidden (faded out)"},
        {"covered",
         [](SmallUi& t) { t.Image_("Cover", t.canvas->gameObject(), {1920, 1080}); },
         "'Canvas/Panel/Go' is covered by 'Canvas/Cover' at 640,360"},
        {"off screen",
         [](SmallUi& t) { t.panel->GetComponent<RectTransform>()->SetAnchoredPosition({0, -1200}); },
         "'Canvas/Panel/Go' is off screen"},
        {"disabled", [](SmallUi& t) { t.button->interactable = false; }, "'Canvas/Panel/Go' is not interactable"},
        {"group off",
         [](SmallUi& t) { t.panel->AddComponent<CanvasGroup>()->interactable = false; },
         "'Canvas/Panel/Go' is not interactable (a canvas group turns it off)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that one arrangement can't affect the next.
        SmallUi t;
        c.arrange(t);
        const ScriptResult result = t.Run("# line 1\nwait 1f\ntap Canvas/Panel/Go\nquit\n");
        EXPECT_EQ(result.state, ScriptResult::State::Failed);
        EXPECT_EQ(result.line, 3);
        // A search that may match only at position 0 tests for a prefix. The message is the file,
        // the line, the step as written and the reason; the off-screen reason goes on with
        // coordinates that the case leaves out.
        EXPECT_EQ(result.message.rfind(std::string("t.txt:3: tap Canvas/Panel/Go: ") + c.reason, 0), 0u) << result.message;
        EXPECT_EQ(t.clicks, 0);
    }
}

TEST(ScriptRunner, KeysAndTypedTextGoThroughTheInputSystem) {
    SmallUi t;
    auto* watcher = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
    // Placed 400 above the middle and 80 high, it starts at 360, clear of the panel, whose top
    // edge is at 300.
    auto* field = t.Image_("Name", t.canvas->gameObject(), {400, 80}, {0, 400})->gameObject()->AddComponent<InputField>();
    // The same key twice in a row works only if it is released in between; otherwise the watcher
    // would count one press. The expectation leaves out the quotes, which a single word does not
    // need.
    const ScriptResult result = t.Run("key press T\nkey press T\ntype Canvas/Name \"Ana\"\nexpect text Canvas/Name Ana\n");
    EXPECT_TRUE(result.passed()) << result.message;
    EXPECT_EQ(watcher->downs, 2) << "two presses, each seen once";
    EXPECT_EQ(field->text, "Ana");
}

TEST(ScriptRunner, AWaitTimesOutAndAnExpectationFailsWithTheirLines) {
    {
        // The inner block ends the first engine before the second one starts.
        SmallUi t;
        t.Rect("Label", t.canvas->gameObject(), {400, 80})->gameObject()->AddComponent<Text>()->SetText("Level 1 of 9");
        // Nothing changes the label, so the wait can end only by its time-out, and 10 frames is
        // well below the 200 that Run allows. The message has to give both the wanted text and the
        // one shown.
        const ScriptResult result = t.Run("wait text Canvas/Label \"Level 2\" timeout 10f\n");
        EXPECT_EQ(result.line, 1);
        EXPECT_NE(result.message.find("timed out after 10 frames waiting for 'Canvas/Label' to show \"Level 2\" (it "
                                      "shows \"Level 1 of 9\")"),
                  std::string::npos)
            << result.message;
    }
    SmallUi again;
    again.Rect("Label", again.canvas->gameObject(), {400, 80})->gameObject()->AddComponent<Text>()->SetText("Paused");
    const ScriptResult result = again.Run("expect object Canvas/Label\nexpect text Canvas/Label Running\n");
    EXPECT_EQ(result.line, 2);
    EXPECT_NE(result.message.find("'Canvas/Label' shows \"Paused\", not \"Running\""), std::string::npos) << result.message;
}

}  // namespace
