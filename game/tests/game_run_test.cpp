// A whole game played by the autoplay driver on a fixed clock of 0.02 s frames, with the real
// "Game" scene, level templates, dozer and physics. One run serves every test here.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "app/GameSetup.h"
#include "dozer/DozerUserControl.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/testing/LogCapture.h"
#include "game/AutoplayDriver.h"
#include "game/GameController.h"
#include "game/GlobalData.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

constexpr double kFrame = 0.02;
// A wait ends on the first frame at or after its length, and a contact is seen by the
// controller in the frame's physics step: measured spans may run up to two frames long.
constexpr double kSlack = 2 * kFrame + 1e-6;
const std::set<std::string> kEasy = {"EasyStraightPush", "EasyCrates",     "EasyFillHole", "EasyDogleg",
                                     "EasyTwistGap",     "EasyCauseway",   "EasyTwoPiles", "DigTrench",
                                     "DigTrenchToHole",  "DigTwoFields",   "DigCubeBlock", "DigTileTrench",
                                     "DigPaintedLane",   "DigThroughRidge"};
const std::set<std::string> kHard = {"HardOpenHole", "HardTwoHoles", "HardSlalom", "HardGateYard", "HardPatchTiles"};

// What one frame of the run looked like.
struct Sample {
    double time = 0.0;  // unscaled seconds since the scene loaded
    float timeScale = 1.0f;
    bool canDrive = false;
    bool hitEnd = false;
    bool failZoneHit = false;
    size_t recorded = 0;  // levels recorded so far
    bool captionMoving = false;
};

// One level as recorded, with the grade its tasks and damage called for.
struct RecordedLevel {
    std::string name;
    Grade grade = Grade::Failed;
    int damage = 0;
    Grade taskMean = Grade::Failed;
    double failToRecord = -1.0;  // seconds from the fail zone to the record, when it failed
};

struct GameRun {
    std::vector<Sample> samples;
    std::vector<std::string> captions;
    std::vector<std::string> levelNames;
    std::vector<RecordedLevel> levels;
    std::string finalScene;
    Grade finalGrade = Grade::Failed;
    int finalDamage = 0;
    int perfectScores = 0;
    std::vector<std::string> infoLines;  // what a player's log shows by default
    std::vector<std::string> debugLines;
};

GameRun PlayOneGame() {
    GameRun run;
    engine::testing::LogCapture log;
    // The game's own set-up, with input and physics.
    EngineSetup setup = GameEngineSetup();
    setup.assets = engine::testing::ProjectAssetsPath();
    setup.parts = kPlatformPart | kInputPart | kPhysicsPart;
    setup.seed = 25;  // a game that draws the crates level, the open hole and pile levels
    engine::testing::HeadlessEngine headless(std::move(setup));
    Engine& engine = headless.engine();
    engine.scenes().LoadBuildList();
    if (!engine.scenes().LoadSceneNow("Game")) return run;
    GameObject* bot = GameObject::Create("Autoplay");
    DontDestroyOnLoad(bot);
    bot->AddComponent<AutoplayDriver>();

    double time = 0.0, failAt = -1.0;
    Ref<LevelBase> level;
    const double limit = 20 * 60.0;  // the game takes a few minutes of game time; this is a stop for a stall
    while (time < limit) {
        headless.Step(1, kFrame);
        time += kFrame;
        Scene* scene = engine.scenes().activeScene();
        if (scene && scene->name == "Feedback") {
            run.finalScene = scene->name;
            break;
        }
        GameController* controller = GameController::instance.Get();
        if (!controller) continue;
        if (controller->currentLevel) level = controller->currentLevel;
        auto* controls = GameObject::FindObjectOfType<DozerUserControl>();
        Sample s;
        s.time = time;
        s.timeScale = Time::timeScale();
        s.canDrive = controls && controls->canDrive;
        s.hitEnd = controller->hitEnd;
        s.failZoneHit = controller->failZoneHit;
        s.recorded = controller->levelGrades.size();
        auto* move =
            controller->currentLevelText ? controller->currentLevelText->GetComponent<TweenPosition>() : nullptr;
        s.captionMoving = move && move->isPlaying();
        if (s.failZoneHit && (run.samples.empty() || !run.samples.back().failZoneHit)) failAt = time;
        if (s.recorded > run.levels.size()) {
            RecordedLevel r;
            r.name = controller->levelNames[run.levels.size()];
            r.grade = controller->levelGrades.back();
            r.damage = controller->levelDamages.back();
            r.taskMean = level ? level->GetGrade() : Grade::Perfect;  // the level lives until after its panel
            if (s.failZoneHit && failAt >= 0) r.failToRecord = time - failAt;
            run.levels.push_back(r);
        }
        const std::string caption = controller->currentLevelText ? controller->currentLevelText->GetText() : "";
        if (!caption.empty() && (run.captions.empty() || run.captions.back() != caption))
            run.captions.push_back(caption);
        run.levelNames = controller->levelNames;
        run.samples.push_back(s);
    }
    run.finalGrade = GlobalData::finalGrade;
    run.finalDamage = GlobalData::finalDamage;
    run.perfectScores = GlobalData::perfectScores;
    for (const auto& entry : log.Entries())
        (entry.level >= LogLevel::Info ? run.infoLines : run.debugLines).push_back(entry.text);
    return run;
}

class GameRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = new GameRun(PlayOneGame()); }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    static GameRun* run;
};
GameRun* GameRunTest::run = nullptr;

TEST_F(GameRunTest, NineLevelsSixEasyThenThreeHardWithoutRepeatsAndTheirCaptions) {
    ASSERT_EQ(run->levelNames.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_TRUE((i < 6 ? kEasy : kHard).count(run->levelNames[i])) << i << ": " << run->levelNames[i];
    EXPECT_EQ(std::set<std::string>(run->levelNames.begin(), run->levelNames.end()).size(), 9u);
    std::vector<std::string> expected;
    for (int i = 1; i <= 9; ++i) expected.push_back("Level " + std::to_string(i) + " of 9");
    EXPECT_EQ(run->captions, expected);
    ASSERT_EQ(run->levels.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(run->levels[i].name, run->levelNames[i]);
}

TEST_F(GameRunTest, EachLevelIsGradedFromItsTasksAndDamageCostsOneStep) {
    ASSERT_EQ(run->levels.size(), 9u);
    bool sawPenalty = false;
    for (const RecordedLevel& level : run->levels) {
        EXPECT_EQ(level.grade, ApplyDamagePenalty(level.taskMean, level.damage)) << level.name;
        if (level.damage > 0 && level.taskMean > Grade::Failed) {
            sawPenalty = true;
            EXPECT_EQ(int(level.grade), int(level.taskMean) - 1) << level.name;
        }
    }
    EXPECT_TRUE(sawPenalty) << "the crates level damages a level whose task is done";
}

TEST_F(GameRunTest, AFailZoneFailsTheLevelTwoSecondsLater) {
    const auto open = std::find_if(run->levels.begin(), run->levels.end(),
                                   [](const RecordedLevel& l) { return l.name == "HardOpenHole"; });
    ASSERT_NE(open, run->levels.end());
    EXPECT_EQ(open->grade, Grade::Failed);
    EXPECT_NEAR(open->failToRecord, 2.0, kSlack) << "the bot drives straight into the open hole";
}

// Pile levels: the bot carries each pile into its area, drops it there and reaches the end
// point without scooping it again.
TEST_F(GameRunTest, TheBotDeliversThePilesOfThePileLevels) {
    const std::set<std::string> piles = {"EasyStraightPush", "EasyCauseway", "EasyTwoPiles", "EasyDogleg",
                                         "HardSlalom"};
    int played = 0;
    for (const RecordedLevel& level : run->levels) {
        if (!piles.count(level.name)) continue;
        ++played;
        EXPECT_EQ(level.taskMean, Grade::Perfect) << level.name;
        EXPECT_EQ(level.damage, 0) << level.name;
        EXPECT_LT(level.failToRecord, 0.0) << level.name << " ended in a fail zone";
    }
    EXPECT_GE(played, 2) << "the game under test draws pile levels";
}

TEST_F(GameRunTest, GameEndsInFeedbackWithTheLevelsResults) {
    EXPECT_EQ(run->finalScene, "Feedback");
    std::vector<Grade> grades;
    int damage = 0, perfect = 0;
    for (const RecordedLevel& level : run->levels) {
        grades.push_back(level.grade);
        damage += level.damage;
        perfect += level.grade == Grade::Perfect;
    }
    EXPECT_EQ(run->finalGrade, MeanGrade(grades));
    EXPECT_EQ(run->finalDamage, damage);
    EXPECT_EQ(run->perfectScores, perfect);
    EXPECT_GT(perfect, 0);
}

TEST_F(GameRunTest, AGameLogsNoPerStepNoiseAtInfo) {
    auto noise = [](const std::string& line) {
        return line == "STopAUdio" || line == "Dig" || line.rfind("Start state%:", 0) == 0 ||
               line.find(" exists: ") != std::string::npos;
    };
    for (const std::string& line : run->infoLines) EXPECT_FALSE(noise(line)) << line;
    EXPECT_TRUE(std::any_of(run->debugLines.begin(), run->debugLines.end(), noise)) << "kept at debug";
    EXPECT_LT(run->infoLines.size(), 200u) << "a game's info log stays readable";
}

// 0.01 while a level loads and arrives, 1 from step 6 of its start (2.5 s before driving
// opens, 0.5 s after the caption starts to move), falling to 0.01 within about half a
// second of real time after the end point.
TEST_F(GameRunTest, TimeScaleCourseOverTheFirstLevel) {
    const auto& s = run->samples;
    ASSERT_FALSE(s.empty());
    const auto firstFull = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.timeScale == 1.0f; });
    const auto driving = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.canDrive; });
    const auto moving = std::find_if(s.begin(), s.end(), [](const Sample& x) { return x.captionMoving; });
    ASSERT_NE(firstFull, s.end());
    ASSERT_NE(driving, s.end());
    ASSERT_NE(moving, s.end());
    for (auto it = s.begin(); it != firstFull; ++it) ASSERT_FLOAT_EQ(it->timeScale, 0.01f) << "at " << it->time;
    EXPECT_NEAR(driving->time - firstFull->time, 2.5, kSlack);
    EXPECT_NEAR(firstFull->time - moving->time, 0.5, kSlack);

    const auto ended = std::find_if(driving, s.end(), [](const Sample& x) { return x.hitEnd || x.failZoneHit; });
    ASSERT_NE(ended, s.end());
    for (auto it = firstFull; it != ended; ++it) ASSERT_FLOAT_EQ(it->timeScale, 1.0f) << "at " << it->time;
    // Fail zones keep 1 for 2 s first; this level's end is taken from where the slow-down starts.
    auto slowing = std::find_if(ended, s.end(), [](const Sample& x) { return x.timeScale < 1.0f; });
    ASSERT_NE(slowing, s.end());
    float previous = 1.0f;
    auto it = slowing;
    for (; it != s.end() && it->time - slowing->time < 0.5 - 1e-6; ++it) {
        EXPECT_LE(it->timeScale, previous) << "falls at " << it->time;
        previous = it->timeScale;
    }
    ASSERT_NE(it, s.end());
    EXPECT_FLOAT_EQ(it->timeScale, 0.01f) << "reaches 0.01 after half a second of real time";
    const auto nextFull = std::find_if(it, s.end(), [](const Sample& x) { return x.timeScale == 1.0f; });
    for (auto held = it; held != nextFull; ++held) ASSERT_FLOAT_EQ(held->timeScale, 0.01f) << "held at " << held->time;
}

}  // namespace
