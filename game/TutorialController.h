#pragma once
// The tutorial: on its own fixed level it starts the engine, highlights the drive stick until
// the player has driven for a second, the blade stick until the blade has been lowered and
// raised, then sends the player off and pops up the hint signs; reaching the end point after
// that fades out and returns to "MainMenu". Lessons wait in scaled time, the start in real time.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Tween.h"
#include "game/LevelBase.h"

class DozerController;

class TutorialController final : public engine::Behaviour {
    TESSVALE_COMPONENT(TutorialController)
public:
    enum class TutStage { Start = 0, Intro = 1, LeftStick = 2, RightStick = 3, GoPlay = 4, Done = 5 };

    static engine::Ref<TutorialController> instance;

    engine::Ref<engine::TweenScale> leftStickTween;
    engine::Ref<engine::TweenScale> rightStickTween;
    engine::Ref<engine::TweenScale> greatTween;
    engine::Ref<engine::TweenAlpha> leftStickText;
    engine::Ref<engine::TweenAlpha> rightStickText;
    engine::Ref<engine::TweenAlpha> goDriveText;
    engine::Ref<engine::TweenAlpha> gameControlsTween;
    TutStage currentStep = TutStage::Start;
    bool up = false;
    bool down = false;
    float timeOfDriving = 0.0f;
    engine::Ref<DozerController> dozer;
    engine::Ref<LevelBase> level;
    bool hitEnd = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Called by the level's end point (its `tutorial` flag set).
    void EndPointHit();

private:
    engine::Routine StartSequence();
    engine::Routine IntroLesson();
    engine::Routine LeftStickEnding();
    engine::Routine ClosingLesson();

    bool registered_ = false;
    bool introStarted_ = false;
    bool leftEndingStarted_ = false;
};
