// The grade arithmetic of levels and games: integer means, truncated, and one step off for
// any damage.
#include <gtest/gtest.h>

#include "game/Grade.h"
#include "game/LevelBase.h"
#include "game/tests/GameTestSupport.h"

using namespace engine;

namespace {

// A task whose result the test picks: CalculateGrade copies onEnd into grade, so a level's mean
// can be checked without playing a real task. Left unset, it fails.
class FixedTask final : public TaskBase {
    TESSVALE_COMPONENT(FixedTask)
public:
    Grade onEnd = Grade::Failed;
    void CalculateGrade() override { grade = onEnd; }
    const char* summaryKey() const override { return "TaskFixed"; }
};

using G = Grade;

TEST(GradeArithmetic, GameGradeIsTheTruncatedMeanOfItsLevels) {
    struct Case {
        std::vector<Grade> levels;
        Grade expected;
    };
    // The grades count from Failed = 0 to Perfect = 4. Eight Perfects and a Failed make 32 / 9 =
    // 3.6, cut to 3, which is Great; rounding would give Perfect. Good and Great make 5 / 2, cut
    // to 2. An empty list has no mean and counts as Failed.
    const Case cases[] = {
        {{G::Perfect, G::Perfect, G::Perfect, G::Perfect, G::Perfect, G::Perfect, G::Perfect, G::Perfect, G::Failed},
         G::Great},
        {{G::Good, G::Great}, G::Good},
        {{G::Perfect}, G::Perfect},
        {{}, G::Failed},
    };
    for (const Case& c : cases) EXPECT_EQ(MeanGrade(c.levels), c.expected) << c.levels.size() << " levels";
    EXPECT_STREQ(GradeName(G::OK), "OK");
    EXPECT_STREQ(GradeName(G::Great), "Great");
}

class LevelGradeTest : public GameTest {};

// A level's grade from its tasks, then the damage penalty the game controller applies.
TEST_F(LevelGradeTest, LevelGradeFromTasksAndDamage) {
    struct Case {
        std::vector<Grade> tasks;
        int damage;
        Grade mean;
        Grade recorded;
    };
    const Case cases[] = {
        {{G::Perfect, G::Perfect, G::Failed}, 0, G::Good, G::Good},  // 8 / 3
        {{G::Perfect, G::Failed}, 0, G::Good, G::Good},              // 4 / 2
        {{G::Good, G::Great}, 1, G::Good, G::OK},
        {{G::Perfect}, 3, G::Perfect, G::Great},  // any damage costs one step only
        {{G::Failed}, 2, G::Failed, G::Failed},   // never below Failed
        {{}, 0, G::Failed, G::Failed},
    };
    for (const Case& c : cases) {
        GameObject* root = GameObject::Create("Level");
        auto* level = root->AddComponent<LevelBase>();
        for (Grade g : c.tasks) {
            GameObject* taskObject = GameObject::Create("Task");
            taskObject->transform()->SetParent(root->transform());
            taskObject->AddComponent<FixedTask>()->onEnd = g;
        }
        Step();  // task discovery
        ASSERT_EQ(level->Tasks.size(), c.tasks.size());
        // The damage comes after the grading and must leave GetGrade at the plain mean; the
        // penalty is worked out separately from the two values. Good and Great with one damage
        // stay Good in the level and become OK when recorded.
        level->EndLevel(false);
        for (int i = 0; i < c.damage; ++i) level->AccrueDamage();
        EXPECT_EQ(level->GetGrade(), c.mean) << c.tasks.size() << " tasks";
        EXPECT_EQ(ApplyDamagePenalty(level->GetGrade(), level->GetDamage()), c.recorded) << "damage " << c.damage;
        // Ending the same level again with the fail flag must replace the grade it already has,
        // even a Perfect one.
        level->EndLevel(true);
        EXPECT_EQ(level->GetGrade(), G::Failed) << "a fail zone fails every task";
        // The level goes, and a frame passes, before the next case builds its own.
        engine::Destroy(root);
        Step();
    }
}

}  // namespace
