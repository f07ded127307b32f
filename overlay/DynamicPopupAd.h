#pragma once
// A full-screen sponsor-ad window ("FullScreenAd_A" in the intro): its panel is the slot's own
// object (faded in and out), `image` shows the main picture, the visit button opens the
// sponsor's link, and the close button (or the overlay closing its windows) hides it.

#include "engine/ui/Graphic.h"
#include "overlay/DynamicAd.h"
#include "overlay/OpenURL.h"

namespace Orvane::Kestrava {

class DynamicPopupAd final : public DynamicAd {
    TESSVALE_COMPONENT(DynamicPopupAd)
public:
    engine::Ref<engine::Image> image;
    engine::Ref<OpenURL> openUrl;
    engine::Ref<engine::GameObject> windowCloser;
    // The window's text, when it has one (the loaded text is shown there).
    engine::Ref<engine::Text> label;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    void SetToDefaults() override;
    void SetMainTexture(std::shared_ptr<engine::Texture> texture) override;
    void ProcessReturnData(const nlohmann::json& data) override;

    void ShowAd();
    void HideAd();
    bool IsVisible() const { return showing_; }
    void Visit_OnClick();

private:
    bool showing_ = false;
};

}  // namespace Orvane::Kestrava
