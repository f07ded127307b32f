// The localization table and its texts, and the panel kit's own rules, on small trees built in
// code (the overlay's template is exercised end to end elsewhere).

#include <gtest/gtest.h>

#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/EngineFixture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"
#include "net/CurrentTrellan.h"
#include "overlay/BadgeController.h"
#include "overlay/OKVLocalizationManager.h"
#include "overlay/OKVLocalizedText.h"
#include "overlay/tests/OverlayFixture.h"
#include "overlay/ui/KVBadgePopup.h"
#include "overlay/ui/KVMessageBanner.h"
#include "overlay/ui/KestravaButton.h"

namespace Orvane::Kestrava::testing {
namespace {

using engine::GameObject;

// An engine whose assets hold only the table this test writes.
class OverlayKitTest : public engine::testing::EngineTest {
public:
    // The base fixture has started an engine by the time this runs, before `assets` existed for it
    // to use. That engine is destroyed first and a second one is started on the temporary folder.
    // Resources is created up front because WriteTable opens a file in it and ofstream makes no
    // folders. The static instances are reset so that no manager from an earlier test is left.
    OverlayKitTest() {
        std::filesystem::create_directories(assets / "Resources");
        headless.reset();  // one engine at a time
        headless = std::make_unique<engine::testing::HeadlessEngine>(assets.Path());
        OKVLocalizationManager::instance.Reset();
        BadgeController::instance.Reset();
        ResetOverlayState();
    }
    // The engine goes first, while `assets` still exists, since members are destroyed after this
    // body. The static pointers and the player's data outlive the fixture and are emptied by hand.
    ~OverlayKitTest() override {
        headless.reset();
        OKVLocalizationManager::instance.Reset();
        BadgeController::instance.Reset();
        Net::CurrentTrellan::ClearTrellan();
    }
    void WriteTable(const std::string& json) {
        // The unnamed stream closes at the end of the statement, so the table is complete on disk
        // before a manager is created to read it.
        std::ofstream(assets / "Resources" / "OKVLocalizationFile.json") << json;
    }

    // A text object under `parent` bound to `key`.
    OKVLocalizedText* MakeText(GameObject* parent, const std::string& key, const std::string& shown = "") {
        GameObject* object = GameObject::Create(key);
        object->transform()->SetParent(parent->transform(), false);
        object->AddComponent<engine::Text>()->SetText(shown);
        auto* text = object->AddComponent<OKVLocalizedText>();
        text->key = key;
        return text;
    }
    static std::string Shown(OKVLocalizedText* text) { return text->GetComponent<engine::Text>()->GetText(); }

    engine::testing::TempDir assets{"overlay-assets"};
};

// Four rows but three distinct keys: "Hello" comes twice, with different texts so that the winner
// can be told. "Other" has an {address} mark although it is not an e-mail text, and its Spanish
// text is empty.
constexpr const char* kTable = R"({"items": [
  {"Key": "Hello", "English": "Hi there!", "Spanish": "¡Hola!"},
  {"Key": "Email1", "English": "Send to {address}?", "Spanish": "¿Enviar a {address}?"},
  {"Key": "Other", "English": "Keep {address}", "Spanish": ""},
  {"Key": "Hello", "English": "Second hello", "Spanish": "Segundo"}]})";

TEST_F(OverlayKitTest, TheTableCountsDistinctKeysAndTheFirstOfADuplicateWins) {
    WriteTable(kTable);
    auto* manager = GameObject::Create("Localization")->AddComponent<OKVLocalizationManager>();
    EXPECT_TRUE(manager->GetIsReady());
    EXPECT_TRUE(log.Contains("Data loaded, dictionary contains: 3 entries"));
    const auto errors = log.Lines(engine::LogLevel::Error);
    // The duplicate row leads to two error lines, the first of which is the bare key.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Hello");
    EXPECT_EQ(manager->GetLocalizedValue("Hello"), "Hi there!");
    EXPECT_EQ(manager->GetLocalizedValue("hello"), "Localized text not found") << "keys are case-sensitive";
}

TEST_F(OverlayKitTest, AMissingFileLeavesAnEmptyTable) {
    // No table was written, so Resources is empty. The manager still becomes ready, and a lookup
    // gives the same fallback text as an unknown key.
    auto* manager = GameObject::Create("Localization")->AddComponent<OKVLocalizationManager>();
    EXPECT_TRUE(log.Contains("Cannot find file!"));
    EXPECT_TRUE(manager->GetIsReady());
    EXPECT_EQ(manager->GetLocalizedValue("Hello"), "Localized text not found");
}

TEST_F(OverlayKitTest, ASpanishDeviceIsStoredButTheOverlayStartsInEnglishUntilSwitched) {
    WriteTable(kTable);
    // Set before the manager wakes, so that the language it stores comes out as Spanish.
    engine::PlatformServices::Get().device().language = "Spanish";
    Net::CurrentTrellan::emailAddr = "ana@example.test";
    GameObject* canvas = GameObject::Create("Canvas");
    OKVLocalizedText* hello = MakeText(canvas, "Hello");
    hello->isSized = true;
    hello->englishSize = 40;
    hello->spanishSize = 32;
    hello->isChangedPosition = true;
    hello->englishPosition = {0, 10};
    hello->spanishPosition = {5, -20};
    OKVLocalizedText* email = MakeText(canvas, "Email1");
    OKVLocalizedText* other = MakeText(canvas, "Other");
    OKVLocalizedText* owned = MakeText(canvas, "Hello", "Ana Lee");
    owned->suppress = true;
    GameObject* host = GameObject::Create("Localization");
    // While the host is inactive the added component does not start, which leaves room to set
    // `canvas`, the root of the texts to be localized.
    host->SetActive(false);
    auto* manager = host->AddComponent<OKVLocalizationManager>();
    manager->canvas = canvas;
    host->SetActive(true);  // created with its canvas set
    Step();

    // 1 stands for Spanish, and the default of -1 tells a missing entry from a stored 0. The
    // stored language and the one in use differ here: the device's is kept, but the texts start in
    // English.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Language", -1), 1);
    EXPECT_EQ(manager->GameLanguage(), Language::ENGLISH);
    EXPECT_EQ(Shown(hello), "Hi there!");
    EXPECT_EQ(hello->GetComponent<engine::Text>()->fontSize, 40);
    EXPECT_EQ(Shown(email), "Send to ana@example.test?");
    EXPECT_EQ(Shown(other), "Keep {address}") << "only the two e-mail texts fill in the address";
    EXPECT_EQ(Shown(owned), "Ana Lee");

    // The switch replaces size and position along with the text: 40 gives way to 32, and the
    // position becomes (5, -20) with z at 0. The suppressed text keeps the player's name although
    // its key is in the table.
    manager->SetGameLanguage(Language::SPANISH);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Language", -1), 1);
    EXPECT_EQ(Shown(hello), "¡Hola!");
    EXPECT_EQ(hello->GetComponent<engine::Text>()->fontSize, 32);
    EXPECT_EQ(hello->transform()->localPosition(), engine::Vector3(5, -20, 0));
    EXPECT_EQ(Shown(email), "¿Enviar a ana@example.test?");
    EXPECT_EQ(Shown(other), "Keep {address}") << "an empty translation leaves the text as it was";
    EXPECT_EQ(Shown(owned), "Ana Lee");

    manager->SetGameLanguageSilently(Language::ENGLISH);
    EXPECT_EQ(Shown(hello), "¡Hola!") << "the property alone refreshes nothing";
}

// ---- panels ---------------------------------------------------------------------------

TEST_F(OverlayKitTest, TheMainButtonPlaysEachStateOnceAndTakesTouchesOnlyWhenShown) {
    GameObject* object = GameObject::Create("MainButton");
    auto* animator = object->AddComponent<engine::Animator>();
    // One-second clips make the normalized time equal to the seconds played, so half a second of
    // steps lands near 0.5.
    animator->clips = {{"Appear", 1.0f, {}}, {"Disappear", 1.0f, {}}};
    engine::AnimatorState appear, disappear;
    appear.name = "LoginButtonAppear";
    appear.clip = "Appear";
    disappear.name = "LoginButtonDisappear";
    disappear.clip = "Disappear";
    animator->layers = {{"Base", "", {appear, disappear}}};
    auto* image = object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<UI::KestravaButton>();
    button->_buttonImage = image;
    button->SetTouchable(false);
    EXPECT_FALSE(image->raycastTarget);

    button->PlayAppearAnimation();
    StepSeconds(0.5);
    const float halfway = animator->NormalizedTime();
    button->PlayAppearAnimation();  // again: only touch is switched on again
    // No step runs between the two readings, so an exact comparison holds unless the second call
    // restarted the clip, which would put the time back to 0.
    EXPECT_EQ(animator->NormalizedTime(), halfway);
    EXPECT_TRUE(button->visible);
    EXPECT_TRUE(image->raycastTarget);

    button->PlayDisappearAnimation();
    EXPECT_EQ(animator->CurrentStateName(), "LoginButtonDisappear");
    StepSeconds(0.3);
    const float leaving = animator->NormalizedTime();
    button->PlayDisappearAnimation();
    EXPECT_EQ(animator->NormalizedTime(), leaving);
    EXPECT_FALSE(image->raycastTarget);
}

TEST_F(OverlayKitTest, ToggleOnANeverShownPanelPlaysItForward) {
    GameObject* object = GameObject::Create("Panel");
    auto* tween = object->AddComponent<engine::TweenAlpha>();
    tween->duration = 0.2f;
    auto* panel = object->AddComponent<UI::SimplePanel>();
    // `showing` starts out false, so the first toggle shows the panel. Each wait of 0.3 s outlasts
    // the 0.2 s tween, which makes the end factors exactly 1 and 0.
    panel->Toggle();
    EXPECT_TRUE(panel->showing);
    StepSeconds(0.3);
    EXPECT_EQ(tween->factor(), 1.0f);
    panel->Toggle();
    EXPECT_FALSE(panel->showing);
    StepSeconds(0.3);
    EXPECT_EQ(tween->factor(), 0.0f);
}

TEST_F(OverlayKitTest, ABannerShownTwiceWithAutoHideHidesAfterTheFirstTimer) {
    WriteTable(kTable);
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject::Create("Localization")->AddComponent<OKVLocalizationManager>();
    auto* panel = canvas->AddComponent<UI::SimplePanel>();
    canvas->AddComponent<engine::TweenAlpha>();
    auto* banner = canvas->AddComponent<UI::KVMessageBanner>();
    banner->thisPanel = panel;
    banner->main = MakeText(canvas, "Hello");
    banner->sub = MakeText(canvas, "Sub");
    banner->subTextLabel = banner->sub->GetComponent<engine::Text>();
    banner->showTime = 1.0f;

    // "Ana Lee" is no key of the table. The sub line takes it as plain text and is suppressed,
    // which keeps localization from replacing it.
    banner->ShowMessage("Hello", "Ana Lee", true, false);
    EXPECT_EQ(Shown(banner->main.Get()), "Hi there!");
    EXPECT_EQ(Shown(banner->sub.Get()), "Ana Lee");
    EXPECT_TRUE(banner->sub->suppress);
    StepSeconds(0.6);
    // The second message comes at 0.6 s and the check at 1.1 s. A timer restarted by it would run
    // until 1.6 s, so a panel hidden at 1.1 s shows that the first timer, due at 1.0 s, still ran.
    banner->ShowMessage("Hello", "Ana Lee", true, false);
    StepSeconds(0.5);
    EXPECT_FALSE(panel->showing) << "the first timer hid it";
}

TEST_F(OverlayKitTest, TheBadgePopupShowsSpanishTextsEvenEmptyAndNeverConfirmsAnOfflineBadge) {
    WriteTable(kTable);
    auto* manager = GameObject::Create("Localization")->AddComponent<OKVLocalizationManager>();
    GameObject* object = GameObject::Create("BadgePopup");
    object->AddComponent<engine::TweenAlpha>();
    auto* popup = object->AddComponent<UI::KVBadgePopup>();
    popup->popupPanel = object->AddComponent<UI::SimplePanel>();
    popup->badgeTitleLabel = GameObject::Create("Title")->AddComponent<engine::Text>();
    popup->badgeDescLabel = GameObject::Create("Desc")->AddComponent<engine::Text>();

    manager->SetGameLanguage(Language::SPANISH);
    // The last two arguments are the Spanish title and description. They are empty, and the popup
    // shows the empty title rather than falling back to "Bronze".
    auto badge = std::make_shared<Badge>("Bronze", "Well done", "", "");
    popup->ShowBadge(badge, true);
    EXPECT_EQ(popup->badgeTitleLabel->GetText(), "");
    EXPECT_TRUE(popup->popupPanel->showing);

    BadgeController::CreateInstance();
    // The badge is queued by hand so that a wrong confirmation would show as a shorter queue.
    BadgeController::instance->currentBadgesQueue.push_back(badge);
    popup->ContinueButton_OnTap();
    EXPECT_EQ(BadgeController::instance->currentBadgesQueue.size(), 1u) << "an offline badge is never confirmed";
    // The same badge shown as an awarded one: Continue now takes it off the queue and clears
    // `currentBadge`.
    popup->ShowBadge(badge, false);
    popup->ContinueButton_OnTap();
    EXPECT_TRUE(BadgeController::instance->currentBadgesQueue.empty());
    EXPECT_EQ(popup->currentBadge, nullptr);
}

}  // namespace
}  // namespace Orvane::Kestrava::testing
