#include "overlay/DynamicPopupAd.h"

#include "engine/core/Log.h"
#include "overlay/AdPanel.h"

namespace Orvane::Kestrava {

void DynamicPopupAd::Reflect(engine::FieldVisitor& v) {
    DynamicAd::Reflect(v);
    v("image", image);
    v("openUrl", openUrl);
    v("windowCloser", windowCloser);
    v("label", label);
}

void DynamicPopupAd::Start() {
    if (windowCloser) windowCloser->SetActive(false);
    SetAdPanelShown(gameObject(), false);
    DynamicAd::Start();
}

void DynamicPopupAd::SetToDefaults() {
    DynamicAd::SetToDefaults();
    if (label) label->SetText(loadedText);
}

void DynamicPopupAd::SetMainTexture(std::shared_ptr<engine::Texture> texture) {
    if (image) image->SetTexture(texture);
    DynamicAd::SetMainTexture(std::move(texture));
}

void DynamicPopupAd::ProcessReturnData(const nlohmann::json& data) {
    DynamicAd::ProcessReturnData(data);
    if (label) label->SetText(loadedText);
}

void DynamicPopupAd::ShowAd() {
    showing_ = true;
    SetAdPanelShown(gameObject(), true);
}

void DynamicPopupAd::HideAd() {
    showing_ = false;
    SetAdPanelShown(gameObject(), false);
    if (windowCloser) windowCloser->SetActive(false);
}

void DynamicPopupAd::Visit_OnClick() {
    if (!openUrl) {
        engine::Log::Warn("Full-screen ad '{}' has no link opener", AdID);
        return;
    }
    openUrl->pageTitle = loadedText;
    openUrl->URL = loadedSponsorURL;
    openUrl->Launch();
}

}  // namespace Orvane::Kestrava
