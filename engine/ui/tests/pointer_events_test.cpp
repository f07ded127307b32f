// Touches reach the topmost touch target under the finger; drags and clicks per finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/tests/UiTestSupport.h"

using namespace engine;

namespace {

// Writes every pointer event it gets as "event:finger" into a shared journal.
class Recorder final : public Behaviour,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
    TESSVALE_COMPONENT(Recorder)
public:
    std::vector<std::string>* journal = nullptr;
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const PointerEventData& e) override {
        Note("drag", e);
        lastDrag = e;
    }
    void OnEndDrag(const PointerEventData& e) override { Note("end", e); }
    PointerEventData lastDrag;

private:
    void Note(const char* what, const PointerEventData& e) {
        journal->push_back(name() + ":" + what + ":" + std::to_string(e.pointerId));
    }
};

class PointerEvents : public engine::testing::UiTest {
protected:
    PointerEvents() {
        canvas = MakeCanvas();
        canvas->GetComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    }
    Recorder* MakeTarget(std::string name, Component* parent, Vector2 size, Vector2 position) {
        Image* image = MakeImage(std::move(name), parent, size, position);
        auto* recorder = image->gameObject()->AddComponent<Recorder>();
        recorder->journal = &journal;
        return recorder;
    }
    Canvas* canvas = nullptr;
    std::vector<std::string> journal;
};

TEST_F(PointerEvents, HitTestingPicksTheTopmostTargetAndHonoursGroupsAndFlags) {
    // Screen centre is (640, 360). Back panel, a front panel over its right half, a label
    // over both that is not a touch target, and a second canvas sorted above with a popup.
    Image* back = MakeImage("Back", canvas, {400, 200});
    Image* front = MakeImage("Front", canvas, {200, 200}, {100, 0});
    Image* label = MakeImage("Label", canvas, {400, 50});
    label->raycastTarget = false;
    Canvas* top = MakeCanvas("Popups", 5);
    top->GetComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    Image* popup = MakeImage("Popup", top, {100, 100}, {-150, 0});
    Step();

    auto hit = [](float x, float y) {
        GameObject* o = EventSystem::Raycast({x, y});
        return o ? o->name() : std::string("-");
    };
    EXPECT_EQ(hit(560, 360), "Back");
    EXPECT_EQ(hit(700, 360), "Front") << "a later sibling draws, and is hit, on top";
    EXPECT_EQ(hit(700, 360), EventSystem::RaycastAll({700, 360}).front()->name());
    EXPECT_EQ(EventSystem::RaycastAll({700, 360}).size(), 2u) << "the label is no touch target";
    EXPECT_EQ(hit(490, 360), "Popup") << "a canvas of higher sort order is on top";
    EXPECT_EQ(hit(100, 100), "-");

    // A group that lets touches through hides its whole subtree from hit-testing; a
    // non-interactable one still blocks touches.
    auto* group = front->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_EQ(hit(700, 360), "Front");
    group->blocksRaycasts = false;
    EXPECT_EQ(hit(700, 360), "Back");
    front->gameObject()->SetActive(false);
    popup->SetEnabled(false);
    EXPECT_EQ(hit(490, 360), "Back");
    back->transform()->SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(hit(490, 360), "-") << "hit-testing follows the scaled rectangle";
    (void)label;
}

TEST_F(PointerEvents, TwoFingersDragTwoElementsAtOnceAndOnlyAStillTapClicks) {
    MakeTarget("Left", canvas, {200, 200}, {-300, 0});  // (240..440, 260..460)
    MakeTarget("Right", canvas, {200, 200}, {300, 0});  // (840..1040, ...)
    MakeTarget("Tap", canvas, {100, 100}, {0, -250});   // (590..690, 60..160)
    Step();

    Finger(1, {300, 300});
    Finger(2, {900, 300});
    Finger(1, {303, 302});  // under the drag threshold: no drag yet
    EXPECT_EQ(journal, (std::vector<std::string>{"Left:down:1", "Right:down:2"}));
    Finger(1, {330, 340});
    input->InjectTouch(2, {950, 380}, true);  // both fingers move in one frame
    input->InjectTouch(1, {360, 380}, true);
    Step();
    Finger(1, {360, 380}, false);
    Finger(2, {1200, 600}, false);  // lifted outside: still the same drag
    // Fingers are handled in id order within a frame; the last movement before a lift
    // still drags.
    EXPECT_EQ(journal, (std::vector<std::string>{"Left:down:1", "Right:down:2", "Left:begin:1", "Left:drag:1",
                                                 "Left:drag:1", "Right:begin:2", "Right:drag:2", "Left:end:1",
                                                 "Left:up:1", "Right:drag:2", "Right:end:2", "Right:up:2"}));
    auto* left = GameObject::Find("Left")->GetComponent<Recorder>();
    EXPECT_EQ(left->lastDrag.pressPosition, Vector2(300, 300));
    EXPECT_EQ(left->lastDrag.delta, Vector2(30, 40));

    journal.clear();
    Finger(3, {640, 100});
    Finger(3, {645, 104});  // a small wobble is still a tap
    Finger(3, {645, 104}, false);
    Finger(4, {640, 100});
    Finger(4, {1000, 100}, false);  // slid off and lifted: a drag, so no click
    EXPECT_EQ(journal, (std::vector<std::string>{"Tap:down:3", "Tap:up:3", "Tap:click:3", "Tap:down:4", "Tap:begin:4",
                                                 "Tap:drag:4", "Tap:end:4", "Tap:up:4"}));
}

TEST_F(PointerEvents, EventsBubbleToTheNearestParentWithAHandler) {
    Recorder* card = MakeTarget("Card", canvas, {300, 300}, {});
    Image* icon = MakeImage("Icon", card, {50, 50});  // a touch target without handlers
    Step();
    Finger(0, {640, 360});
    Finger(0, {640, 360}, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"Card:down:0", "Card:up:0", "Card:click:0"}));
    EXPECT_EQ(EventSystem::Raycast({640, 360}), icon->gameObject());
}

}  // namespace
