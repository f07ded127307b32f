#pragma once
// A full-screen sponsor-ad window ("FullScreenAd_A" in the intro): the simple panel on its own
// object shows it, `image` shows the main picture, the visit button opens the sponsor's link,
// and its close button (or the overlay closing its windows) hides it. While the overlay's badge
// popup is up as well, `windowCloser` is shown too.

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

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void SetMainTexture(std::shared_ptr<engine::Texture> texture) override;

    void ShowAd();
    void HideAd();
    bool IsVisible() const;
    void Visit_OnClick();
};

}  // namespace Orvane::Kestrava
