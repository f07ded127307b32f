// The intro's full-screen ad gate and timed reveal, the tutorial's lessons (through the
// gamepad's sticks) and end point, and the map tester's start and grading key, in the shipped
// scenes.
#include <gtest/gtest.h>

#include "dozer/DozerController.h"
#include "dozer/DozerUserControl.h"
#include "dozer/SimpleBladeControl.h"
#include "game/FloatingInstructions.h"
#include "game/IntroController.h"
#include "game/MapTester.h"
#include "game/OverlayHooks.h"
#include "game/TaskBase.h"
#include "game/TutorialController.h"
#include "game/tests/SceneWalk.h"

using namespace engine;

namespace {

// Sponsor ads whose full-screen ad stays on screen for `showFor` seconds once asked for
// (never, when 0: the ad has no content).
class FakeSponsorAds final : public Behaviour, public SponsorAds {
    TESSVALE_COMPONENT(FakeSponsorAds)
public:
    float showFor = 0.0f;
    int fullScreenRequests = 0;
    int searches = 0;
    std::string lastAd;

    void SearchForAds() override { ++searches; }
    void ShowFullScreenAd(const std::string& adName) override {
        ++fullScreenRequests;
        lastAd = adName;
        // Starts the countdown that Update runs down by the frame time. The ad counts as active
        // while the rest is above zero, so a showFor of 0 is never active, not even in the frame
        // of the request.
        remaining_ = showFor;
    }
    bool FullScreenAdIsActive() const override { return remaining_ > 0.0f; }
    void Update() override { remaining_ -= Time::deltaTime(); }

private:
    float remaining_ = 0.0f;
};

class IntroAdTest : public SceneWalkTest {
protected:
    // Call this before opening the intro, so that the ads are there when it asks for them. The
    // object survives scene loads, which keeps the returned pointer valid and lets its counters
    // run on across several scenes.
    FakeSponsorAds* InstallAds(float showFor) {
        GameObject* object = GameObject::Create("Sponsor Ads");
        DontDestroyOnLoad(object);
        auto* ads = object->AddComponent<FakeSponsorAds>();
        ads->showFor = showFor;
        return ads;
    }
    // Seconds from the intro's start until the text panel begins to show.
    double OpenIntroAndTimeThePanel() {
        // A scene that fails to open gives -1, which no expected time comes near, so the caller's
        // check fails too.
        if (!Open("Intro")) return -1.0;
        auto* panel = GameObject::Find("Canvas/Panel")->GetComponent<CanvasGroup>();
        return StepUntil([panel] { return panel->alpha > 0.0f; }, 10.0);
    }
};

TEST_F(IntroAdTest, TheGreetingWaitsForAFullScreenAdThatIsShown) {
    FakeSponsorAds* ads = InstallAds(3.0f);
    const double panel = OpenIntroAndTimeThePanel();
    EXPECT_EQ(ads->fullScreenRequests, 1);
    EXPECT_EQ(ads->lastAd, "FullScreenAd_A");
    EXPECT_TRUE(GlobalData::sawAdThisGame);
    // 3 s of ad, then 0.5 s, the greeting, 0.5 s more before the panel.
    EXPECT_NEAR(panel, 4.0, 0.1);
}

TEST_F(IntroAdTest, WithoutAnAdOnScreenTheGreetingStartsHalfASecondInAndTheAdShowsOncePerRun) {
    FakeSponsorAds* ads = InstallAds(0.0f);
    EXPECT_NEAR(OpenIntroAndTimeThePanel(), 1.0, 0.1);
    const double button = StepUntil([] { return GameObject::Find("Canvas/ScreenButton") != nullptr; }, 3.0);
    EXPECT_NEAR(button, 1.0, 0.1) << "the screen button shows a second after the panel";
    EXPECT_EQ(ads->fullScreenRequests, 1);
    // The ads object and its count are still those of the first intro, so a second request would
    // show up as 2. The timing is the same as before: 0.5 s, the greeting, 0.5 s.
    EXPECT_NEAR(OpenIntroAndTimeThePanel(), 1.0, 0.1);
    EXPECT_EQ(ads->fullScreenRequests, 1) << "a second intro in the same run shows no ad";
    // Each NEWLINE marker becomes two line breaks, the one at the very end included.
    EXPECT_EQ(IntroController::ConvertIntro("OneNEWLINETwoNEWLINE"), "One\n\nTwo\n\n");
}

TEST_F(IntroAdTest, TheMenuAsksTheAdsToSearch) {
    FakeSponsorAds* ads = InstallAds(0.0f);
    ASSERT_TRUE(Open("MainMenu"));
    // Two frames, so that a search repeated every frame would be counted twice.
    Step(2, kFrame);
    EXPECT_EQ(ads->searches, 1);
}

class TutorialTest : public SceneWalkTest {
protected:
    // The base set-up has to come first, as it prepares what Open needs. The frame after loading
    // lets the controller start before its instance is read.
    void SetUp() override {
        SceneWalkTest::SetUp();
        ASSERT_TRUE(Open("Tutorial"));
        Step(1, kFrame);
        lessons = TutorialController::instance.Get();
        ASSERT_NE(lessons, nullptr);
    }
    using Stage = TutorialController::TutStage;
    TutorialController* lessons = nullptr;
};

TEST_F(TutorialTest, StagesAdvanceOnShortDrivesAndADownThenUpBladeAndTheEndPointCountsOnlyWhenDone) {
    EXPECT_EQ(lessons->currentStep, Stage::Start);
    EXPECT_TRUE(lessons->dozer->userControl->canDrive) << "the player can drive from the first frame";
    EXPECT_EQ(GameObject::Find("Canvas/LeftHighlight")->transform()->localScale().x, 0.0f) << "hints start hidden";
    // The waits add up: after 2.6 s the Intro stage is on, and 1.1 s later, at about 3.7 s, the
    // left stick lesson.
    StepSeconds(2.6, kFrame);
    EXPECT_EQ(lessons->currentStep, Stage::Intro);
    StepSeconds(1.1, kFrame);
    ASSERT_EQ(lessons->currentStep, Stage::LeftStick);
    StepSeconds(0.5, kFrame);
    EXPECT_EQ(GameObject::Find("Canvas/LeftHighlight")->transform()->localScale().x, 1.0f);

    lessons->EndPointHit();
    EXPECT_FALSE(lessons->hitEnd) << "the end point counts for nothing during the lessons";

    // Three bursts of 0.3 s fall short of a second of driving; the fourth passes it.
    for (int burst = 0; burst < 3; ++burst) {
        // Three bursts give about 0.9 s of driving, inside the 0.8 to 1.0 checked below. The
        // fourth brings it to about 1.2 s.
        HoldAxis("Drive", 1.0f, 0.3);
        StepSeconds(0.3, kFrame);
    }
    EXPECT_GT(lessons->timeOfDriving, 0.8f);
    EXPECT_LT(lessons->timeOfDriving, 1.0f);
    // Longer than the 3.2 s in which the stage does advance further down, so a lesson that counted
    // idle time would have moved on here.
    StepSeconds(3.5, kFrame);
    EXPECT_EQ(lessons->currentStep, Stage::LeftStick) << "pauses between bursts do not reset or count";
    HoldAxis("Drive", 1.0f, 0.3);
    EXPECT_GT(lessons->timeOfDriving, 1.0f);
    StepSeconds(3.2, kFrame);
    ASSERT_EQ(lessons->currentStep, Stage::RightStick);

    // On this axis -1 raises and 1 lowers. Raising counts only after a lowering has been seen, so
    // this first pull must leave `up` false.
    HoldAxis("PlowControl", -1.0f, 0.4);  // raise a blade that was never lowered
    StepSeconds(0.3, kFrame);
    EXPECT_FALSE(lessons->up);
    EXPECT_EQ(lessons->currentStep, Stage::RightStick);
    HoldAxis("PlowControl", 1.0f, 0.4);   // lower it
    EXPECT_TRUE(lessons->down);
    StepSeconds(2.0, kFrame);
    EXPECT_EQ(lessons->currentStep, Stage::RightStick) << "lowered, it still has to come up";
    HoldAxis("PlowControl", -1.0f, 0.4);  // and raise it
    EXPECT_EQ(lessons->currentStep, Stage::Done);

    auto signs = GameObject::FindObjectsOfType<FloatingInstructions>();
    ASSERT_FALSE(signs.empty());
    // Checked before the wait, to show that the signs appear because the lessons are done.
    EXPECT_EQ(signs.front()->transform()->localScale().x, 0.0f);
    StepSeconds(7.0, kFrame);
    for (FloatingInstructions* sign : signs)
        EXPECT_NEAR(sign->transform()->localScale().x, 1.0f, 1e-4f) << sign->gameObject()->name() << " popped up";

    // The same call that was ignored during the lessons now ends the tutorial: it takes the
    // controls away and blocks the pause.
    lessons->EndPointHit();
    EXPECT_TRUE(lessons->hitEnd);
    EXPECT_TRUE(GlobalData::disablePause);
    EXPECT_FALSE(lessons->dozer->userControl->canDrive);
    StepSeconds(1.0, kFrame);
    EXPECT_EQ(Time::timeScale(), 0.01f) << "time slows down as in a game";
    EXPECT_EQ(SceneName(), "Tutorial");
    // With the 1.0 s already stepped this makes about two seconds. The delay cannot run on scaled
    // time: at a time scale of 0.01 one second of it would take 100 s, far past the limit of 1.5.
    EXPECT_GE(StepUntilScene("MainMenu", 1.5), 0.9) << "two seconds after the end point";
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TutorialTest, OnAKeyboardDownLowersTheBladeAndUpRaisesIt) {
    auto* blade = lessons->dozer->bladeControl.Get();
    ASSERT_NE(blade, nullptr);
    input->InjectKey(KeyCode::DownArrow, true);
    Step(2, kFrame);
    EXPECT_TRUE(blade->bladeDown);
    // Down is released and Up pressed before the same frame, so the blade never sees both keys
    // held.
    input->InjectKey(KeyCode::DownArrow, false);
    input->InjectKey(KeyCode::UpArrow, true);
    Step(2, kFrame);
    EXPECT_FALSE(blade->bladeDown);
}

TEST_F(TutorialTest, AHintSignFollowsItsTargetAcrossTheGroundKeepingItsHeight) {
    FloatingInstructions* sign = nullptr;
    for (FloatingInstructions* s : GameObject::FindObjectsOfType<FloatingInstructions>())
        if (s->followTarget) sign = s;
    ASSERT_NE(sign, nullptr);
    const float height = sign->transform()->position().y;
    // The target moves in height as well, to 5, but the sign may take over x and z alone.
    sign->followTarget->SetPosition({3.0f, 5.0f, 12.0f});
    Step(2, kFrame);
    EXPECT_NEAR(sign->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(sign->transform()->position().z, 12.0f, 1e-4f);
    EXPECT_NEAR(sign->transform()->position().y, height, 1e-4f);
}

class MapTesterTest : public SceneWalkTest {
protected:
    // The template name is static and would otherwise carry over into the next test that opens the
    // map tester.
    void TearDown() override { MapTester::levelTemplate.clear(); }
};

TEST_F(MapTesterTest, StartsLikeAGameLevelAndCGradesTheFirstTask) {
    // Set before the scene opens, so the false found at the end shows that the start sequence
    // cleared it.
    GlobalData::disablePause = true;
    ASSERT_TRUE(Open("MapTester"));
    Step(1, kFrame);
    auto* tester = GameObject::FindObjectOfType<MapTester>();
    ASSERT_NE(tester, nullptr);
    EXPECT_EQ(Time::timeScale(), 0.01f);
    EXPECT_TRUE(tester->dozer->userControl->canDrive) << "drivable through the whole start";
    // 0.5 s, half the level's 1.5 s arrival, 0.7 s: then full speed.
    const double fullSpeed = StepUntil([] { return Time::timeScale() == 1.0f; }, 5.0);
    // The sum is 1.95 s of stepped time. The game crawls at 0.01 meanwhile, so these waits must
    // not be slowed by the time scale.
    EXPECT_NEAR(fullSpeed, 0.5 + 0.75 + 0.7, 0.06);
    // The two checks stand at 2.3 s and 2.6 s after full speed, on either side of the 2.5 s at
    // which pausing is allowed again.
    StepSeconds(2.3, kFrame);
    EXPECT_TRUE(GlobalData::disablePause);
    StepSeconds(0.3, kFrame);
    EXPECT_FALSE(GlobalData::disablePause) << "the start sequence ends 2.5 s after full speed";

    PressKey(KeyCode::C);
    TaskBase* first = GameObject::FindObjectOfType<TaskBase>();
    ASSERT_NE(first, nullptr);
    const std::string shown = GameObject::Find("Canvas/GradeBar/Grade")->GetComponent<Text>()->GetText();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the grade; more may follow it.
    EXPECT_EQ(shown.rfind(std::string("Grade: ") + GradeName(first->grade), 0), 0u) << shown;
    EXPECT_TRUE(log.Contains(std::string("Map tester: task ") + first->TypeName())) << "and logged";
}

TEST_F(MapTesterTest, ALevelTemplateTakesTheScenesPlaceAndCWithNoTaskSaysSo) {
    // Has to be set before the scene opens, since the tester picks its level as it starts.
    MapTester::levelTemplate = "EasyCrates";
    ASSERT_TRUE(Open("MapTester"));
    Step(2, kFrame);
    auto* tester = GameObject::FindObjectOfType<MapTester>();
    ASSERT_NE(tester, nullptr);
    ASSERT_TRUE(tester->currentLevel);
    // The "(Clone)" suffix marks an instance made from a prefab. The scene's own level, checked
    // further down, has a plain name.
    EXPECT_EQ(tester->currentLevel->gameObject()->name(), "EasyCrates(Clone)");
    EXPECT_EQ(GameObject::FindObjectsOfType<LevelBase>().size(), 1u) << "the scene's own level is gone";

    MapTester::levelTemplate = "NoSuchLevel";
    ASSERT_TRUE(Open("MapTester"));
    Step(2, kFrame);
    EXPECT_TRUE(log.Contains("Map tester: no level template 'Levels/NoSuchLevel'; testing the scene's own level"));
    // Opening the scene again replaced the earlier tester, so the old pointer must not be used.
    tester = GameObject::FindObjectOfType<MapTester>();
    ASSERT_TRUE(tester->currentLevel);
    EXPECT_EQ(tester->currentLevel->gameObject()->name(), "EasyStraightPush");

    // Destroys the task components and not their objects, so the level stays and just has nothing
    // to grade. The frame after it lets the removal take effect before C is pressed.
    for (TaskBase* task : GameObject::FindObjectsOfType<TaskBase>()) engine::Destroy(task);
    Step(1, kFrame);
    PressKey(KeyCode::C);
    EXPECT_TRUE(log.Contains("Map tester: the scene has no task to grade"));
    EXPECT_EQ(GameObject::Find("Canvas/GradeBar/Grade")->GetComponent<Text>()->GetText(), "No task to grade in this level");
}

}  // namespace
