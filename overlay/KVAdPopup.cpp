/*
 * Fills the sponsor-ad popup with a picture, a text and a link, shows it over the darkened
 * overlay, and opens the link on a tap.
 */
#include "overlay/KVAdPopup.h"

#include "engine/core/Log.h"
#include "overlay/KestravaUIManager.h"

namespace Orvane::Kestrava {

void KVAdPopup::Reflect(engine::FieldVisitor& v) {
    v("popupPanel", popupPanel);
    v("zoomImage", zoomImage);
    v("descLabel", descLabel);
    v("openURL", openURL);
}

// The content is set before the panel appears, so the previous ad is not seen. Without a living
// overlay the popup still shows, just with no darkening.
void KVAdPopup::ShowAd(std::shared_ptr<engine::Texture> texture, const std::string& text, const std::string& _url) {
    Set(std::move(texture), text, _url);
    if (popupPanel) popupPanel->Show();
    if (KestravaUIManager* overlay = KestravaUIManager::instance.Get())
        if (overlay->overlayFade) overlay->overlayFade->Darken();
}

void KVAdPopup::Set(std::shared_ptr<engine::Texture> texture, const std::string& text, const std::string& _url) {
    if (zoomImage) zoomImage->SetTexture(std::move(texture));
    if (descLabel) descLabel->SetText(text);
    if (openURL) openURL->URL = _url;
}

void KVAdPopup::Hide() {
    // Leaves the overlay's fade alone; whoever closes the popup has to lift it.
    if (popupPanel) popupPanel->Hide();
}

void KVAdPopup::VisitLink_OnClick() {
    if (openURL)
        openURL->Launch();
    else
        engine::Log::Warn("The ad popup has no link opener");
}

}  // namespace Orvane::Kestrava
