#pragma once
// A panel of the game scene (the grade panel, the loading panel): a backdrop, a title, an
// optional damaged mark and side pieces, shown and hidden by their tweens in unscaled time.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Tween.h"

class LevelCompleteAnimator final : public engine::Behaviour {
    TESSVALE_COMPONENT(LevelCompleteAnimator)
public:
    engine::Ref<engine::TweenAlpha> background;
    engine::Ref<engine::TweenAlpha> text;    // its object also carries the title's Text
    engine::Ref<engine::TweenAlpha> detail;  // each task's grade, or why the level failed (a Text too)
    engine::Ref<engine::TweenAlpha> damaged;
    engine::Ref<engine::TweenScale> damagedScale;
    engine::Ref<engine::TweenPosition> left;
    engine::Ref<engine::TweenPosition> right;
    bool showDamage = false;

    void Reflect(engine::FieldVisitor& v) override;

    void Set(const std::string& title, bool damageDone, const std::string& details = {});
    // Timed sequences; callers may co_await them or start them on their own.
    engine::Routine ShowPanel(bool loading);
    engine::Routine HidePanel();
};
