// The "Feedback" scene as shipped, against a loopback stand-in for the platform's service: the
// badges recorded and the events sent for a game's perfect levels, signed in and signed out,
// what the scene reveals and when, and its buttons pressed by touch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/FeedbackController.h"
#include "game/GlobalData.h"
#include "game/tests/GameTestSupport.h"
#include "net/tests/PlatformServiceFixture.h"
#include "overlay/EventManagerBase.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/ui/KVBadgePopup.h"

namespace {

using namespace engine;
using Orvane::Kestrava::EventManagerBase;
using Orvane::Net::CurrentTrellan;
using Orvane::Net::WebComms;

class FeedbackTest : public Orvane::Net::testing::PlatformServiceTest {
public:
    FeedbackTest() {
        RegisterEverything(engine().componentRegistry());
        input = &engine().AddSubsystem<InputSystem>();
        engine().AddSubsystem<EventSystem>();
        engine().AddSubsystem<PhysicsWorld>();
        engine().scenes().LoadBuildList();
        // The event manager and GlobalData are static and outlive a fixture, so both are cleared
        // here as well as in the destructor; no test depends on what ran before it.
        ResetEvents();
        GlobalData::Reset();
        StartService();
        SetAnswer("/trellans/event", 200, R"({"code":10800})");
    }
    ~FeedbackTest() override {
        ResetEvents();
        GlobalData::Reset();
    }
    static void ResetEvents() {
        EventManagerBase::eventVars.clear();
        EventManagerBase::beenInitilized = false;
        EventManagerBase::UIManagerShouldShowBadges = false;
    }

    // A game of nine levels, `perfect` of them Perfect, the rest `other`.
    static void SetGame(int perfect, Grade finalGrade, int damage, Grade other = Grade::Good) {
        // The final grade and perfect count are stored as given, not worked out from the rows, so
        // a caller must keep them consistent. Rows are appended to whatever levelResults already
        // holds.
        GlobalData::finalGrade = finalGrade;
        GlobalData::finalDamage = damage;
        GlobalData::perfectScores = perfect;
        // With perfect = 2, damage = 2 and other = OK, rows 0 and 1 are Perfect and rows 2 to 8
        // OK; rows 0 to 5 are "EasyCrates", 6 to 8 "HardSlalom", and row 8 alone carries both
        // hits.
        for (int i = 0; i < 9; ++i)
            GlobalData::levelResults.push_back(
                {i < 6 ? "EasyCrates" : "HardSlalom", i < perfect ? Grade::Perfect : other, i == 8 ? damage : 0});
    }
    // The id "p1" is also the prefix of the signed-in player's badge keys in PlayerPrefs, and the
    // token is compared with the one in the event body, so the badge test must change along with
    // these values.
    static void SignIn() {
        WebComms::accessToken = "feedback-access-token";
        CurrentTrellan::trid = "p1";
    }
    // Returns void because gtest's ASSERT macros leave the function with a bare return. The
    // controller is looked up after each load, since a pointer from the previous scene must not be
    // reused.
    void OpenFeedback() {
        ASSERT_TRUE(engine().scenes().LoadSceneNow("Feedback"));
        controller = GameObject::FindObjectOfType<FeedbackController>();
        ASSERT_NE(controller, nullptr);
    }
    // Runs the scene for `seconds`, giving the server's threads time to answer.
    void Run(double seconds) {
        const double until = Time::time() + seconds;
        StepUntil([&] { return Time::time() >= until; });
        StepUntilIdle();
    }
    // Covers every event request since the service started, in order of arrival, so a looping test
    // notes the size beforehand and reads from that offset. A body that is not valid JSON throws
    // and fails the test.
    std::vector<nlohmann::json> EventBodies() {
        std::vector<nlohmann::json> bodies;
        for (const auto& r : Requests())
            if (r.path == "/trellans/event") bodies.push_back(nlohmann::json::parse(r.body));
        return bodies;
    }
    // Gives "<hidden>" for a missing text or one with an inactive ancestor, so one comparison
    // checks both visibility and wording.
    static std::string Shown(const Ref<Text>& text) {
        return text && text->gameObject()->activeInHierarchy() ? text->GetText() : std::string("<hidden>");
    }
    // Press and release share finger id 1 and fall in separate frames, so the interface sees the
    // touch go down before it lifts.
    void Tap(Button* button) {
        const Vector2 at = button->GetComponent<RectTransform>()->ScreenPivot();
        input->InjectTouch(1, at, true);
        Step();
        input->InjectTouch(1, at, false);
        Step();
    }

    InputSystem* input = nullptr;
    FeedbackController* controller = nullptr;
};

struct BadgeCase {
    int perfect;
    bool online;
    bool bronze, silver, gold;  // recorded on the device (and, online, reported)
};

TEST_F(FeedbackTest, BadgesForPerfectLevelsAreRecordedAndReportedOnlineOnly) {
    // The online rows sit on both sides of each threshold: 0 and 1 for bronze, 4 and 5 for silver,
    // 8 and 9 for gold. Offline, 5 and even 9 perfect levels still give bronze only.
    const BadgeCase cases[] = {
        {0, true, false, false, false},  {1, true, true, false, false},  {4, true, true, false, false},
        {5, true, true, true, false},    {8, true, true, true, false},   {9, true, true, true, true},
        {0, false, false, false, false}, {1, false, true, false, false}, {5, false, true, false, false},
        {9, false, true, false, false},
    };
    for (const BadgeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.perfect << " perfect, " << (c.online ? "online" : "offline"));
        // Each case starts signed out with no results; otherwise an online row's sign-in would
        // carry over into the offline rows.
        GlobalData::Reset();
        CurrentTrellan::ClearTrellan();
        WebComms::accessToken.clear();
        const size_t before = EventBodies().size();
        // Badges are stored under a prefixed key when signed in and a bare one when not. Both
        // forms are deleted, or a badge from an earlier case would break a row that expects none.
        for (const char* tag : {"bronzeBadge", "silverBadge", "goldBadge"}) {
            PlayerPrefs::DeleteKey(std::string("p1") + tag);
            PlayerPrefs::DeleteKey(tag);
        }
        SetGame(c.perfect, Grade::Great, 0);
        if (c.online) SignIn();
        OpenFeedback();
        Run(1.0);

        const std::string prefix = c.online ? "p1" : "";
        EXPECT_EQ(PlayerPrefs::GetInt(prefix + "bronzeBadge"), c.bronze ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt(prefix + "silverBadge"), c.silver ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt(prefix + "goldBadge"), c.gold ? 1 : 0);

        const auto bodies = EventBodies();
        // Offline cases end in this branch, because the checks below index the two new bodies,
        // which do not exist here.
        if (!c.online) {
            EXPECT_EQ(bodies.size(), before) << "a signed-out player's game sends nothing";
            auto* overlay = Orvane::Kestrava::KestravaUIManager::instance.Get();
            ASSERT_NE(overlay, nullptr);
            EXPECT_EQ(overlay->badgePopup->showing(), c.bronze) << "the bronze badge shown without the service";
            continue;
        }
        ASSERT_EQ(bodies.size(), before + 2) << "the badge event, then the score event";
        const nlohmann::json& badges = bodies[before];
        EXPECT_EQ(badges["accessToken"], "feedback-access-token");
        // All three badges are reported in a fixed order, the unearned ones with a false flag, so
        // the entries can be checked by index.
        ASSERT_EQ(badges["events"].size(), 3u);
        EXPECT_EQ(badges["events"][0]["event"], "bronzeBadgeChange");
        EXPECT_EQ(badges["events"][0]["data"]["bronzeBadgeCompleted"], c.bronze);
        EXPECT_EQ(badges["events"][1]["data"]["silverBadgeCompleted"], c.silver);
        EXPECT_EQ(badges["events"][2]["data"]["goldBadgeCompleted"], c.gold);
        const nlohmann::json& score = bodies[before + 1];
        ASSERT_EQ(score["events"].size(), 1u);
        EXPECT_EQ(score["events"][0]["event"], "scoreUpdate");
        EXPECT_EQ(score["events"][0]["data"]["rating"], "great");
    }
}

TEST_F(FeedbackTest, TheRevealShowsVerdictGradeDamageAndLevelsThenEnablesTheButtons) {
    struct Case {
        Grade grade;
        int damage;
        const char* trigger;
        const char* damageText;
        const char* lastLevelDamage;
    };
    // Good and OK lie on either side of the verdict's boundary, and damage of 0, 1 and 2 covers
    // "no damage", the singular "1 hit" and the plural "2 hits".
    const Case cases[] = {{Grade::Great, 0, "Show", "NO DAMAGE", "no damage"},
                          {Grade::Good, 2, "Show", "DAMAGED", "2 hits"},
                          {Grade::OK, 0, "ShowBad", "NO DAMAGE", "no damage"},
                          {Grade::Failed, 1, "ShowBad", "DAMAGED", "1 hit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(GradeName(c.grade));
        GlobalData::Reset();
        SetGame(2, c.grade, c.damage, Grade::OK);
        OpenFeedback();
        Step();
        EXPECT_EQ(controller->isGood, c.grade > Grade::OK);
        // The trigger "Show" leads to the state "Cheer" and "ShowBad" to "Shake". The std::string
        // makes this compare text rather than pointers.
        EXPECT_EQ(controller->inspectorAnimator->CurrentStateName(),
                  c.trigger == std::string("Show") ? "Cheer" : "Shake");
        EXPECT_EQ(Shown(controller->gradeText), "<hidden>");
        EXPECT_EQ(Shown(controller->feedbackText), "<hidden>");
        EXPECT_FALSE(controller->sideButtons[0]->IsInteractable());

        Run(2.1);  // 1 s deferred + 1 s: the panel and the verdict
        EXPECT_EQ(Shown(controller->feedbackText),
                  c.grade > Grade::OK ? controller->goodFeedback : controller->badFeedback);
        EXPECT_EQ(Shown(controller->titleText), "Results");
        EXPECT_EQ(Shown(controller->gradeText), "<hidden>");
        // The checks bracket each step: by about 2.4 s the grade and list are up but not the
        // damage, by 2.7 s the damage is up with the buttons still off, and by 3.7 s the buttons
        // work.
        Run(0.3);
        EXPECT_EQ(Shown(controller->gradeText), GradeName(c.grade));
        EXPECT_EQ(Shown(controller->damageText), "<hidden>");
        EXPECT_EQ(Shown(controller->levelRows[0].level), "Crates");
        EXPECT_EQ(Shown(controller->levelRows[0].grade), "Perfect");
        EXPECT_EQ(Shown(controller->levelRows[8].level), "Slalom");
        EXPECT_EQ(Shown(controller->levelRows[8].grade), "OK");
        EXPECT_EQ(Shown(controller->levelRows[8].damage), c.lastLevelDamage);
        Run(0.3);
        EXPECT_EQ(Shown(controller->damageText), c.damageText);
        EXPECT_FALSE(controller->sideButtons[1]->IsInteractable());
        Run(1.0);
        for (const auto& button : controller->sideButtons) EXPECT_TRUE(button->IsInteractable());
    }
}

TEST_F(FeedbackTest, AShortGameHidesTheUnplayedLines) {
    GlobalData::finalGrade = Grade::Good;
    GlobalData::levelResults = {{"DigTrenchToHole", Grade::Good, 1}, {"EasyFillHole", Grade::Great, 0}};
    OpenFeedback();
    Run(3.0);
    // The "Easy" prefix is dropped from a level's name but "Dig" is kept, and the rest is split
    // into words at the capitals.
    EXPECT_EQ(Shown(controller->levelRows[0].level), "Dig Trench To Hole");
    EXPECT_EQ(Shown(controller->levelRows[0].damage), "1 hit");
    EXPECT_EQ(Shown(controller->levelRows[1].level), "Fill Hole");
    EXPECT_FALSE(controller->levelRows[2].row->activeSelf());
}

TEST_F(FeedbackTest, HomeAndPlayAgainLeadOnOnlyOnceTheRevealIsOver) {
    for (const auto& [index, scene] : {std::pair{0, "MainMenu"}, std::pair{1, "Game"}}) {
        SCOPED_TRACE(scene);
        SetGame(0, Grade::OK, 0);
        OpenFeedback();
        Button* button = controller->sideButtons[size_t(index)].Get();
        // At 2 s the buttons are still disabled. The second that follows is as long as the wait
        // after the accepted tap below, so a scene change wrongly started here would show.
        Run(2.0);
        Tap(button);
        Run(1.0);
        EXPECT_EQ(engine().scenes().activeScene()->name, "Feedback") << "a tap before the buttons are enabled";
        Run(1.0);
        Tap(button);
        Run(1.0);  // the cover closes, then the scene loads
        EXPECT_EQ(engine().scenes().activeScene()->name, scene);
    }
}

}  // namespace
