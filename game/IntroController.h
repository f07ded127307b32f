#pragma once
// The intro: a full-screen sponsor ad once per run, then the guide greets the player, the
// text panel fades in with the intro text ("NEWLINE" marks a paragraph break) and a tap on
// the screen-wide button leads on. Its waits run in scaled time.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

class IntroController final : public engine::Behaviour {
    TESSVALE_COMPONENT(IntroController)
public:
    engine::Ref<engine::Animator> animator;  // the guide; has a trigger "Greet"
    std::string intro;
    engine::Ref<engine::Text> introText;
    engine::Ref<engine::TweenAlpha> panel;
    engine::Ref<engine::TweenAlpha> bodyText;
    engine::Ref<engine::TweenAlpha> tapText;
    engine::Ref<engine::Button> screenButton;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    void GoToScene(const std::string& scene);

    // The intro text with every "NEWLINE" made a paragraph break.
    static std::string ConvertIntro(const std::string& text);

private:
    engine::Routine IntroSequence(std::string text);
};
