/*
 * Shows one badge in a popup and, when the player continues, reports it as viewed. ShowBadge keeps
 * the badge and the offline flag, and ContinueButton_OnTap later reads both to decide whether to
 * confirm. The continue step then hands over to KVManager; the popup does not hide itself there.
 */
#include "overlay/ui/KVBadgePopup.h"

#include "engine/render/Texture.h"
#include "overlay/BadgeController.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/OKVLocalizationManager.h"

namespace Orvane::Kestrava::UI {

void KVBadgePopup::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("KVManager", KVManager);
    v("popupPanel", popupPanel);
    v("badgeImage", badgeImage);
    v("badgeTitleLabel", badgeTitleLabel);
    v("badgeDescLabel", badgeDescLabel);
}

void KVBadgePopup::ShowBadge(std::shared_ptr<Badge> newBadge, bool offline) {
    currentBadge = std::move(newBadge);
    if (badgeImage) {
        // A badge whose picture did not load is shown without one.
        const bool hasPicture = currentBadge && currentBadge->image && currentBadge->image->width() > 0;
        badgeImage->SetTexture(hasPicture ? engine::Texture::Create(*currentBadge->image) : nullptr);
        // Without a picture the image stays enabled only if it has a sprite name of its own;
        // otherwise it is switched off.
        badgeImage->SetEnabled(hasPicture || !badgeImage->sprite.empty());
    }
    if (currentBadge) {
        const bool spanish = OKVLocalizationManager::ShownLanguage() == Language::SPANISH;
        if (badgeTitleLabel) badgeTitleLabel->SetText(spanish ? currentBadge->title_sp : currentBadge->title);
        if (badgeDescLabel) badgeDescLabel->SetText(spanish ? currentBadge->desc_sp : currentBadge->desc);
    }
    lastBadgeWasOfflineMode = offline;
    if (popupPanel) popupPanel->Show();
}

void KVBadgePopup::ContinueButton_OnTap() {
    // A badge shown offline is neither confirmed nor released here.
    if (!lastBadgeWasOfflineMode) {
        if (currentBadge) BadgeController::ConfirmedViewedBadge(currentBadge);
        currentBadge.reset();
    }
    if (KVManager) KVManager->BadgePopupContinueButton_OnTap();
}

void KVBadgePopup::Hide() {
    if (popupPanel) popupPanel->Hide();
}

}  // namespace Orvane::Kestrava::UI
