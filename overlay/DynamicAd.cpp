/*
 * Holds the content logic shared by the ad slots: it fills the loaded fields from the scene's
 * defaults or from an ad answer, member by member. Text and link change at once, while pictures
 * may arrive later through the manager's download. Both ways of changing content raise
 * contentVersion_, which ties each download to the answer that asked for it. Pictures go through
 * the virtual setters, so that a derived slot can draw them.
 */
#include "overlay/DynamicAd.h"

#include "engine/core/Log.h"
#include "overlay/DynamicAdManager.h"

namespace Orvane::Kestrava {

void DynamicAd::Reflect(engine::FieldVisitor& v) {
    v("defaultMainImage", defaultMainImage);
    v("defaultSecondaryImage", defaultSecondaryImage);
    v("defaultText", defaultText);
    v("defaultSponsorURL", defaultSponsorURL);
    v("AdID", AdID);
    v("label", label);
}

void DynamicAd::SetToDefaults() {
    // Raised first, so that a download still running from an earlier answer cannot replace the
    // defaults.
    ++contentVersion_;
    loadedMainImage = defaultMainImage.shared();
    loadedSecondaryImage = defaultSecondaryImage.shared();
    loadedText = defaultText;
    loadedSponsorURL = defaultSponsorURL;
    if (label) label->SetText(loadedText);
    SetMainTexture(defaultMainImage.shared());
    SetSecondaryTexture(defaultSecondaryImage.shared());
}

std::string DynamicAd::AnswerText(const nlohmann::json& data, const char* member, const std::string& fallback) {
    if (!data.is_object()) return fallback;
    const auto it = data.find(member);
    if (it == data.end() || !it->is_string()) return fallback;
    const auto& text = it->get_ref<const std::string&>();
    // The single space counts as no value. With the fallback "Hello", the texts "" and " " and the
    // number 5 all give "Hello", while "Hi" gives "Hi".
    return text.empty() || text == " " ? fallback : text;
}

void DynamicAd::ProcessReturnData(const nlohmann::json& data) {
    engine::Log::Info("processing: {}", AdID);
    // Both pictures of this answer carry this number. If it is 3 and a sign-out raises the counter
    // to 4, their callbacks find 3 != 4 and leave the slot alone.
    const int version = ++contentVersion_;
    loadedText = AnswerText(data, "Text", defaultText);
    loadedSponsorURL = AnswerText(data, "SponsorURL", defaultSponsorURL);
    if (label) label->SetText(loadedText);

    DynamicAdManager* manager = DynamicAdManager::instance.Get();
    engine::Ref<DynamicAd> self(this);
    auto picture = [&](const char* member, const engine::AssetRef<engine::Texture>& fallback, bool main) {
        const std::string url = AnswerText(data, member, "");
        auto apply = [self, main](std::shared_ptr<engine::Texture> texture) {
            if (main)
                self->SetMainTexture(std::move(texture));
            else
                self->SetSecondaryTexture(std::move(texture));
        };
        // Without an address or a manager the default is applied right here, with no wait.
        if (url.empty() || !manager) {
            apply(fallback.shared());
            return;
        }
        // The callback holds its own share of the default picture and a Ref to the slot, because
        // it can run after this method has returned and the slot's object is gone.
        manager->DownloadTexture(
            url, [self, version, keep = fallback.shared(), apply](std::shared_ptr<engine::Texture> texture) {
                if (!self || self->contentVersion_ != version) return;  // gone, or newer content since
                // Null means the download failed.
                if (!texture) texture = keep;
                apply(std::move(texture));
            });
    };
    picture("URL", defaultMainImage, true);
    picture("URL2", defaultSecondaryImage, false);
}

void DynamicAd::OnInteract() {
    if (DynamicAdManager* manager = DynamicAdManager::instance.Get())
        manager->ShowAdWindow(*this);
    else
        engine::Log::Warn("Ad '{}' tapped, but no ad manager is running", AdID);
}

}  // namespace Orvane::Kestrava
