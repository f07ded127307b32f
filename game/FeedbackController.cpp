/*
 * Presents the results held in GlobalData. Start hides the elements, fills in grade, damage and
 * level rows, and hands out badges; a second later it starts the reveal coroutine, which shows the
 * parts in turn. The side buttons cannot be used until that coroutine ends. Retry and home then
 * leave through ChangeScene.
 */
#include "game/FeedbackController.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/AudioManager.h"
#include "game/MusicBox.h"
#include "game/PlatformResults.h"
#include "game/SceneChanger.h"
#include "tasks/Task.h"

using namespace engine;

namespace {

// Without a SceneChanger the scene is loaded directly, so the buttons still work.
void ChangeScene(const std::string& scene) {
    if (SceneChanger* changer = SceneChanger::instance.Get())
        changer->LoadScene(scene);
    else
        Engine::Current().scenes().LoadScene(scene);
}

// Shows or hides an element by its object; an alpha tween beside it fades it in on showing.
void SetShown(Component* element, bool shown) {
    if (!element) return;
    element->gameObject()->SetActive(shown);
    // Only showing fades; hiding takes effect at once.
    if (shown)
        if (auto* fade = element->GetComponent<TweenAlpha>()) fade->Play(true, true);
}
void SetShown(GameObject* element, bool shown) {
    if (!element) return;
    element->SetActive(shown);
    if (shown)
        if (auto* fade = element->GetComponent<TweenAlpha>()) fade->Play(true, true);
}

}  // namespace

void FeedbackController::Reflect(FieldVisitor& v) {
    v("panel", panel);
    v("titleText", titleText);
    v("leftLine", leftLine);
    v("rightLine", rightLine);
    v("feedbackText", feedbackText);
    v("gradeText", gradeText);
    v("damageText", damageText);
    v("sideButtons", sideButtons);
    v("inspectorAnimator", inspectorAnimator);
    v("goodFeedback", goodFeedback);
    v("badFeedback", badFeedback);
    v("levelList", levelList);
    v("levelRows", levelRows);
}

void FeedbackController::Start() {
    for (Component* element :
         std::initializer_list<Component*>{panel.Get(), feedbackText.Get(), gradeText.Get(), leftLine.Get(),
                                           titleText.Get(), rightLine.Get(), damageText.Get()})
        SetShown(element, false);
    SetShown(levelList.Get(), false);
    DisplayButtons(false);

    // Strictly above OK, so a grade of exactly OK gets the bad reaction, sound and text.
    isGood = GlobalData::finalGrade > Grade::OK;
    if (inspectorAnimator)
        inspectorAnimator->SetTrigger(isGood ? "Show" : "ShowBad");
    else
        Log::Warn("FeedbackController: no guide animator; the guide does not react");

    if (gradeText) gradeText->SetText(GradeName(GlobalData::finalGrade));
    if (damageText) damageText->SetText(GlobalData::finalDamage > 0 ? "DAMAGED" : "NO DAMAGE");
    FillLevelList();

    SetBadges();

    // The delayed call may run after this object is gone, so it holds a Ref and tests it instead
    // of capturing a bare this.
    Ref<FeedbackController> self(this);
    Task::DeferredCall(1.0f, [self] {
        if (self) self->StartCoroutine(self->reveal());
    });
    if (MusicBox* music = MusicBox::instance.Get()) music->FadeIn();
}

void FeedbackController::SetBadges() {
    PlatformResults* platform = GameObject::FindObjectOfType<PlatformResults>(true);
    if (!platform) {
        Log::Warn("FeedbackController: no platform link in this scene; no badge is recorded or sent");
        return;
    }
    // The thresholds nest, so higher counts also give the lower badges again: 6 perfect scores
    // give bronze and silver but not gold. A player who is not logged in gets bronze at most.
    const int perfect = GlobalData::perfectScores;
    if (platform->LoggedIn()) {
        if (perfect >= 1) {
            platform->GiveBronzeBadge();
            if (perfect >= 5) {
                platform->GiveSilverBadge();
                if (perfect >= 9) platform->GiveGoldBadge();
            }
        }
        // Sent for a logged-in player even when no badge was earned.
        platform->SendBadgeEvent();
        platform->SendScoreUpdate(GlobalData::finalGrade);
    } else if (perfect >= 1) {
        platform->GiveBronzeBadge();
        platform->ShowOfflineBronzeBadge();
    }
}

void FeedbackController::FillLevelList() {
    const auto& results = GlobalData::levelResults;
    if (!levelRows.empty() && results.size() > levelRows.size())
        Log::Warn("FeedbackController: {} levels played, the list shows the first {}", results.size(),
                  levelRows.size());
    // Runs over the rows rather than the results, so spare rows are switched off: 3 results in 5
    // rows fill the first three and hide the other two. Results beyond the last row are left out.
    for (size_t i = 0; i < levelRows.size(); ++i) {
        FeedbackLevelRow& row = levelRows[i];
        const bool played = i < results.size();
        if (row.row) row.row->SetActive(played);
        if (!played) continue;
        if (row.number) row.number->SetText(std::to_string(i + 1));
        if (row.level) row.level->SetText(LevelTitle(results[i].name));
        if (row.grade) row.grade->SetText(GradeName(results[i].grade));
        if (row.damage) row.damage->SetText(LevelDamageText(results[i].damage));
    }
}

void FeedbackController::SetUpFeedback() {
    if (feedbackText) feedbackText->SetText(isGood ? goodFeedback : badFeedback);
}

// The text is set while still hidden. The panel and sound come after 1 s, the grade and level list
// at 1.3 s, the damage at 1.6 s and the buttons at 2.6 s, which is about 3.6 s after Start.
Routine FeedbackController::reveal() {
    SetUpFeedback();
    co_await WaitForSeconds(1.0);

    PlaySound(isGood ? "GuideGood" : "GuideBad");
    for (Component* element : std::initializer_list<Component*>{panel.Get(), feedbackText.Get(), leftLine.Get(),
                                                                titleText.Get(), rightLine.Get()})
        SetShown(element, true);
    co_await WaitForSeconds(0.3);

    SetShown(gradeText.Get(), true);
    SetShown(levelList.Get(), !GlobalData::levelResults.empty());  // none when the scene opens without a game
    co_await WaitForSeconds(0.3);

    SetShown(damageText.Get(), true);
    co_await WaitForSeconds(1.0);

    DisplayButtons(true);
}

void FeedbackController::DisplayButtons(bool isActive) {
    // The buttons are not hidden here, only made unresponsive.
    for (const auto& button : sideButtons)
        if (button) button->interactable = isActive;
}

void FeedbackController::HomeButton_OnClick() {
    PlaySound("Button Press");
    ChangeScene("MainMenu");
}

void FeedbackController::RetryButton_OnClick() {
    PlaySound("Button Press");
    ChangeScene("Game");
}

// Turns a level's template name into a title by dropping the pool prefix and splitting the words:
// "EasySandPit" becomes "Sand Pit".
std::string FeedbackController::LevelTitle(const std::string& templateName) {
    std::string name = templateName;
    for (const char* pool : {"Easy", "Hard"}) {
        const std::string prefix(pool);
        // The prefix goes only when a capital follows it, so "Easy" alone and "Easygoing" stay
        // whole.
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            std::isupper(static_cast<unsigned char>(name[prefix.size()])))
            name.erase(0, prefix.size());
    }
    std::string title;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A space goes before a capital only if the previous character is not one, which keeps
        // runs of capitals together: "OldABC" becomes "Old ABC". The unsigned casts matter because
        // isupper is undefined for negative char values.
        if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(name[i - 1]))) title += ' ';
        title += char(c);
    }
    return title;
}

std::string FeedbackController::LevelDamageText(int damage) {
    // Zero and negative counts read the same; 1 gives "1 hit" and 3 gives "3 hits".
    if (damage <= 0) return "no damage";
    return damage == 1 ? "1 hit" : std::to_string(damage) + " hits";
}
