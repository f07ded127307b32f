/*
 * Fills a panel and plays its tweens as timed coroutines. Set comes first, since it stores the
 * texts and the damage flag that ShowPanel reads later. Each piece is optional and skipped when
 * unassigned, but the waits run regardless, so a caller's timing does not depend on the panel's
 * parts.
 */
#include "game/LevelCompleteAnimator.h"

#include "engine/ui/Graphic.h"
#include "game/AudioManager.h"

using namespace engine;

void LevelCompleteAnimator::Reflect(FieldVisitor& v) {
    v("background", background);
    v("text", text);
    v("detail", detail);
    v("damaged", damaged);
    v("damagedScale", damagedScale);
    v("left", left);
    v("right", right);
    v("showDamage", showDamage);
}

void LevelCompleteAnimator::Set(const std::string& title, bool damageDone, const std::string& details) {
    if (text)
        if (auto* label = text->GetComponent<Text>()) label->SetText(title);
    // Leaving out the details writes an empty text, so those of an earlier level do not stay on
    // the panel.
    if (detail)
        if (auto* label = detail->GetComponent<Text>()) label->SetText(details);
    showDamage = damageDone;
}

Routine LevelCompleteAnimator::ShowPanel(bool loading) {
    if (!loading) PlaySound("Task Complete");
    if (background) background->Play(true, true);
    if (text) text->Play(true, true);
    if (detail) detail->Play(true, true);
    if (left) left->Play(true, true);
    if (right) right->Play(true, true);
    // The damaged mark follows after the other pieces; showing takes one second without damage and
    // two with it.
    co_await WaitForSecondsRealtime(1.0);
    if (showDamage) {
        if (damaged) damaged->PlayForward();
        if (damagedScale) damagedScale->Play(true, true);
        co_await WaitForSecondsRealtime(1.0);
    }
}

Routine LevelCompleteAnimator::HidePanel() {
    if (right) right->PlayReverse();
    if (left) left->PlayReverse();
    if (text) text->PlayReverse();
    if (detail) detail->PlayReverse();
    if (damaged) damaged->PlayReverse();
    if (background) background->PlayReverse();
    // Gives the tweens a second to run back before an awaiting caller goes on.
    co_await WaitForSecondsRealtime(1.0);
}
