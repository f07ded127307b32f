/*
 * Runs a full-screen ad window on top of the slot's usual content. Showing and hiding go through
 * the SimplePanel on the same object, whose showing flag is also what IsVisible reports. The
 * window shares the darkened background with the badge popup, so both Update and HideAd look at
 * whether that popup is showing.
 */
#include "overlay/DynamicPopupAd.h"

#include "engine/core/Log.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/ui/KVBadgePopup.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {

void DynamicPopupAd::Reflect(engine::FieldVisitor& v) {
    DynamicAd::Reflect(v);
    v("image", image);
    v("openUrl", openUrl);
    v("windowCloser", windowCloser);
}

namespace {
bool BadgePopupShowing() {
    KestravaUIManager* overlay = KestravaUIManager::instance.Get();
    return overlay && overlay->badgePopup && overlay->badgePopup->showing();
}
}  // namespace

void DynamicPopupAd::Start() {
    // Hidden at the start; Update brings it out.
    if (windowCloser) windowCloser->SetActive(false);
    DynamicAd::Start();
}

void DynamicPopupAd::Update() {
    // Switched on once the badge popup shows while this ad is visible. It then stays on, even if
    // the popup goes away, until HideAd.
    if (windowCloser && IsVisible() && BadgePopupShowing() && !windowCloser->activeSelf()) windowCloser->SetActive(true);
}

bool DynamicPopupAd::IsVisible() const {
    const auto* panel = GetComponent<UI::SimplePanel>();
    return panel && panel->showing;
}

void DynamicPopupAd::SetMainTexture(std::shared_ptr<engine::Texture> texture) {
    if (image) image->SetTexture(texture);
    DynamicAd::SetMainTexture(std::move(texture));
}

void DynamicPopupAd::ShowAd() {
    if (auto* panel = GetComponent<UI::SimplePanel>())
        panel->Show();
    else
        engine::Log::Warn("Full-screen ad '{}' has no panel to show", AdID);
}

void DynamicPopupAd::HideAd() {
    if (auto* panel = GetComponent<UI::SimplePanel>()) panel->Hide();
    KestravaUIManager* overlay = KestravaUIManager::instance.Get();
    // With the badge popup still showing, the background stays dark for it.
    if (overlay && overlay->overlayFade && !BadgePopupShowing()) overlay->overlayFade->Undarken();
    if (windowCloser) windowCloser->SetActive(false);
}

void DynamicPopupAd::Visit_OnClick() {
    if (!openUrl) {
        engine::Log::Warn("Full-screen ad '{}' has no link opener", AdID);
        return;
    }
    // Copied at the click, so the opener gets the content in use now: the ad's text as page title
    // and its sponsor link.
    openUrl->pageTitle = loadedText;
    openUrl->URL = loadedSponsorURL;
    openUrl->Launch();
}

}  // namespace Orvane::Kestrava
