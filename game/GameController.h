#pragma once
// The spine of the "Game" scene: draws nine levels (six easy, then three hard), runs each
// from loading to its grade, and after the last stores the results in GlobalData and
// changes to "Feedback". Its sequences wait in unscaled time, since it slows the game to a
// time scale of 0.01 between levels.

#include <string>
#include <vector>

#include "dozer/DozerHooks.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"
#include "game/Grade.h"
#include "game/LevelBase.h"
#include "game/LevelCompleteAnimator.h"
#include "presentation/OrbitCamera.h"

class DozerController;

class GameController final : public engine::Behaviour, public FailZoneReceiver {
    TESSVALE_COMPONENT(GameController)
public:
    static engine::Ref<GameController> instance;
    // When set, a game plays this one level instead of drawing from the pools (--level).
    static std::string onlyLevel;

    std::vector<std::string> easyLevelNames;
    std::vector<std::string> hardLevelNames;
    std::vector<std::string> levelNames;
    engine::Ref<LevelBase> currentLevel;
    int currentLevelIndex = 0;
    engine::Ref<engine::Text> currentLevelText;
    engine::Ref<engine::Text> levelTaskText;  // the level's ask, under the caption (with a TweenAlpha)
    engine::Ref<DozerController> dozer;
    engine::Ref<engine::TweenAlpha> gameUITween;
    engine::Ref<engine::TweenAlpha> startPanelTween;
    engine::Ref<LevelCompleteAnimator> gradePanel;
    engine::Ref<LevelCompleteAnimator> loadingPanel;
    std::vector<Grade> levelGrades;
    std::vector<int> levelDamages;
    engine::Ref<OrbitCamera> cameraController;
    bool failZoneHit = false;
    bool canFail = false;
    bool hitEnd = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void StartGame_OnClick();
    void EndPointHit();
    void FailZoneHit(const std::string& zoneName) override;

private:
    engine::Routine startRoutine();
    engine::Routine loadLevel(std::string name);
    engine::Routine endLevelRoutine();
    void StartLevel();
    void EndLevel();
    void EndGame();
    void HideGameUI();
    void HidePausePanel();
    // A level that cannot be played is replaced by an unused name of its pool, or dropped.
    void ReplaceUnplayableLevel();
    DozerController* Dozer();

    engine::Ref<engine::TweenAlpha> captionAlpha_;
    engine::Ref<engine::TweenAlpha> taskAlpha_;
    std::string failReason_;  // a localization key, set when the level fails early
    engine::Ref<engine::TweenPosition> captionMove_;
    engine::Ref<engine::TweenScale> captionScale_;
    std::vector<std::string> spareEasy_;
    std::vector<std::string> spareHard_;
    bool registered_ = false;
};

// Shuffles in place on the engine's shared random generator.
void Shuffle(std::vector<std::string>& list);
