#pragma once
// The "Feedback" scene that closes a game: reads the results in GlobalData, awards the
// platform badges for perfect levels and reports the game (through PlatformResults), lets the
// guide react to the grade, reveals the verdict, the grade, the damage and the nine levels one
// by one, and then enables the buttons home and into a new game. It only reads GlobalData.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/GlobalData.h"

class PlatformResults;

// One line of the level list: number, level, grade, damage.
struct FeedbackLevelRow {
    engine::Ref<engine::GameObject> row;
    engine::Ref<engine::Text> number;
    engine::Ref<engine::Text> level;
    engine::Ref<engine::Text> grade;
    engine::Ref<engine::Text> damage;
    void Reflect(engine::FieldVisitor& v) {
        v("row", row);
        v("number", number);
        v("level", level);
        v("grade", grade);
        v("damage", damage);
    }
};

class FeedbackController final : public engine::Behaviour {
    TESSVALE_COMPONENT(FeedbackController)
public:
    engine::Ref<engine::Image> panel;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Image> leftLine;
    engine::Ref<engine::Image> rightLine;
    engine::Ref<engine::Text> feedbackText;
    engine::Ref<engine::Text> gradeText;
    engine::Ref<engine::Text> damageText;
    std::vector<engine::Ref<engine::Button>> sideButtons;
    engine::Ref<engine::Animator> inspectorAnimator;
    std::string goodFeedback;
    std::string badFeedback;
    bool isGood = false;
    // The level list, shown with the grade.
    engine::Ref<engine::GameObject> levelList;
    std::vector<FeedbackLevelRow> levelRows;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    void HomeButton_OnClick();
    void RetryButton_OnClick();
    void DisplayButtons(bool isActive);
    void SetUpFeedback();

    // "EasyStraightPush" -> "Straight Push", "DigTrenchToHole" -> "Dig Trench To Hole".
    static std::string LevelTitle(const std::string& templateName);
    // A level's damage in the list: "no damage", "1 hit", "3 hits".
    static std::string LevelDamageText(int damage);

private:
    void SetBadges();
    void FillLevelList();
    engine::Routine reveal();
};
