// Every level of the game's pools has a recording of a run that reaches Perfect
// (app/tests/replays/LEVEL.replay, made by tools/replays/record_replays.py by playing the
// level): played back, its input alone earns the level Perfect with no damage. The runs in
// replays/bad play a level badly; their grade must be what the task outcomes the run logs
// work out to by the grading rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/testing/GameScript.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/testing/LogCapture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReplays = fs::path(TESSVALE_SOURCE_DIR) / "app" / "tests" / "replays";
constexpr int kFailed = 0, kOK = 1, kGreat = 3, kPerfect = 4;

// The easy and hard pools of the Game scene's game controller.
std::vector<std::string> PoolLevels() {
    std::vector<std::string> levels;
    const auto text = engine::ReadTextFile(fs::path(TESSVALE_SOURCE_DIR) / "assets" / "Scenes" / "Game.scene.json");
    if (!text) return levels;
    const nlohmann::json scene = engine::ParseJson(*text);
    if (scene.is_discarded() || !scene.contains("objects")) return levels;
    std::vector<nlohmann::json> stack(scene["objects"].begin(), scene["objects"].end());
    while (!stack.empty()) {
        const nlohmann::json object = std::move(stack.back());
        stack.pop_back();
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "GameController")
                for (const char* pool : {"easyLevelNames", "hardLevelNames"})
                    for (const auto& name : component.value(pool, nlohmann::json::array()))
                        levels.push_back(name.get<std::string>());
        for (const auto& child : object.value("children", nlohmann::json::array())) stack.push_back(child);
    }
    return levels;
}

GameRun Replay(const fs::path& file) {
    GameRunOptions options;
    options.replayFile = file.string();
    return RunGame(options);
}

// Also here, not only per level below: ctest lists the levels when the tests are built.
TEST(LevelReplays, EveryPoolLevelHasOneAndNoneIsLeftOver) {
    const std::vector<std::string> levels = PoolLevels();
    ASSERT_GE(levels.size(), 9u) << "a game draws six easy and three hard levels";
    for (const std::string& level : levels)
        EXPECT_TRUE(fs::exists(kReplays / (level + ".replay")))
            << "no replay of " << level << ": record one with `python3 tools/replays/record_replays.py " << level
            << "`";
    for (const auto& entry : fs::directory_iterator(kReplays))
        if (entry.path().extension() == ".replay")
            EXPECT_NE(std::find(levels.begin(), levels.end(), entry.path().stem().string()), levels.end())
                << entry.path().filename() << " replays a level that is in no pool";
}

class LevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelReplay, ReachesPerfect) {
    const std::string level = GetParam();
    const fs::path file = kReplays / (level + ".replay");
    ASSERT_TRUE(fs::exists(file)) << "no replay of " << level
                                  << ": record one with `python3 tools/replays/record_replays.py " << level << "`";
    const GameRun run = Replay(file);
    ASSERT_TRUE(run.parsed) << run.message;
    // The recording names its level, so the replay plays that level alone.
    ASSERT_EQ(run.levelNames, std::vector<std::string>{level});
    EXPECT_EQ(run.levelGrades, std::vector<int>{kPerfect})
        << "the replay no longer reaches Perfect: re-record it (tools/replays/record_replays.py " << level << ")";
    EXPECT_EQ(run.levelDamages, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Pools, LevelReplay, ::testing::ValuesIn(PoolLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- runs done badly ----

// A task's grade as the run logged it, with what it came to.
struct TaskOutcome {
    std::string name, type;
    int loggedGrade = -1;
    bool completed = false, failedWithLevel = false;
    bool measured = false;
    float start = 0.0f, current = 0.0f;  // the measurement, for tasks graded on worked ground
};

int GradeFromName(const std::string& name) {
    const char* names[] = {"Failed", "OK", "Good", "Great", "Perfect"};
    for (int g = 0; g <= kPerfect; ++g)
        if (name == names[g]) return g;
    return -1;
}

// Reads the level end's task lines, each measuring task with the measurement logged just
// before it.
std::vector<TaskOutcome> TaskOutcomes(const std::vector<std::string>& log) {
    const std::regex task(R"(^Task '(.*)' \((\w+)\): (\w+)(, completed|, failed with the level)?$)");
    const std::regex measure(R"(^Start state%: (\S+)  Current state%: (\S+)  Scaled %: \S+$)");
    std::vector<TaskOutcome> tasks;
    bool measured = false;
    float start = 0.0f, current = 0.0f;
    for (const std::string& line : log) {
        std::smatch m;
        if (std::regex_match(line, m, measure)) {
            measured = true;
            start = std::strtof(m[1].str().c_str(), nullptr);
            current = std::strtof(m[2].str().c_str(), nullptr);
        } else if (std::regex_match(line, m, task)) {
            TaskOutcome t{m[1], m[2], GradeFromName(m[3]), m[4] == ", completed", m[4] == ", failed with the level"};
            const bool byCompletion = t.type == "FillHole" || t.type == "PushTargetArea";
            if (!byCompletion && !t.failedWithLevel && measured) {
                t.measured = true;
                t.start = start;
                t.current = current;
            }
            measured = false;
            tasks.push_back(t);
        }
    }
    return tasks;
}

// The grading rules: a level failed in a fail zone fails every task; a hole or a target area
// is Perfect when completed, else Failed; worked ground by its share of the possible
// improvement (0.6 OK, 0.7 Good, 0.8 Great, 0.9 Perfect, in single precision).
int ExpectedTaskGrade(const TaskOutcome& t) {
    if (t.failedWithLevel) return kFailed;
    if (!t.measured) return t.completed ? kPerfect : kFailed;
    const float scaled = (t.current - t.start) / (1.0f - t.start);
    int grade = kFailed;
    for (float step : {0.6f, 0.7f, 0.8f, 0.9f})
        if (scaled >= step) ++grade;
    return grade;
}

// The level: the integer mean of its tasks, one step lower for any damage (never below Failed).
int ExpectedLevelGrade(const std::vector<TaskOutcome>& tasks, int damage) {
    if (tasks.empty()) return kFailed;
    int sum = 0;
    for (const TaskOutcome& t : tasks) sum += ExpectedTaskGrade(t);
    const int mean = sum / int(tasks.size());
    return damage > 0 && mean > kFailed ? mean - 1 : mean;
}

TEST(BadRunGrades, TheArithmeticOfTheRules) {
    TaskOutcome dug{"Dig Field", "VoxelsFromTexture", -1, false, false, true, 0.5f, 0.95f};  // 0.9 exactly
    TaskOutcome pile{"Target Area", "PushTargetArea", -1, true};
    TaskOutcome hole{"Hole", "FillHole"};
    EXPECT_EQ(ExpectedTaskGrade(dug), kPerfect);
    EXPECT_EQ(ExpectedLevelGrade({pile, pile, hole}, 0), 2);  // 8 / 3
    EXPECT_EQ(ExpectedLevelGrade({pile, hole}, 1), kOK);      // 4 / 2, one step off
    EXPECT_EQ(ExpectedLevelGrade({hole}, 3), kFailed);
}

enum class Fault { Damage, FailZone, LeftUndone };

struct BadRun {
    const char* name;  // replays/bad/NAME.replay
    Fault fault;
};

TEST(BadRunGrades, AreWhatTheTaskOutcomesWorkOutTo) {
    const BadRun runs[] = {
        {"EasyCrates.through-the-crates", Fault::Damage},
        {"HardOpenHole.into-the-hole", Fault::FailZone},
        {"DigTwoFields.second-pass-off-line", Fault::LeftUndone},
        {"DigTrench.under-steered", Fault::LeftUndone},
    };
    for (const BadRun& bad : runs) {
        SCOPED_TRACE(bad.name);
        engine::testing::LogCapture log;
        const GameRun run = Replay(kReplays / "bad" / (std::string(bad.name) + ".replay"));
        ASSERT_TRUE(run.parsed) << run.message;
        ASSERT_EQ(run.levelGrades.size(), 1u) << "the level did not end";
        const std::vector<TaskOutcome> tasks = TaskOutcomes(log.Lines());
        ASSERT_FALSE(tasks.empty()) << "no task outcome logged";
        for (const TaskOutcome& t : tasks) EXPECT_EQ(t.loggedGrade, ExpectedTaskGrade(t)) << t.name;
        const int damage = run.levelDamages[0];
        const int expected = ExpectedLevelGrade(tasks, damage);
        EXPECT_EQ(run.levelGrades[0], expected);
        EXPECT_LT(expected, kPerfect) << "the run was meant to be done badly";

        // The run goes wrong the way it is meant to.
        switch (bad.fault) {
            case Fault::Damage:
                EXPECT_GT(damage, 0);
                EXPECT_EQ(expected, kGreat);
                break;
            case Fault::FailZone:
                for (const TaskOutcome& t : tasks) EXPECT_TRUE(t.failedWithLevel) << t.name;
                break;
            case Fault::LeftUndone: {
                EXPECT_EQ(damage, 0);
                bool partWorked = false;
                for (const TaskOutcome& t : tasks) partWorked |= t.measured && t.current > t.start && t.current < 1.0f;
                EXPECT_TRUE(partWorked) << "no task was left part done";
                break;
            }
        }
    }
}

}  // namespace
