#pragma once
// The sponsor-ad popup: a slot's second picture, its text and a button that opens its link.

#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "overlay/OpenURL.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {

class KVAdPopup final : public engine::Behaviour {
    TESSVALE_COMPONENT(KVAdPopup)
public:
    engine::Ref<UI::SimplePanel> popupPanel;
    engine::Ref<engine::Image> zoomImage;
    engine::Ref<engine::Text> descLabel;  // may be unset
    engine::Ref<OpenURL> openURL;

    void Reflect(engine::FieldVisitor& v) override;

    void ShowAd(std::shared_ptr<engine::Texture> texture, const std::string& text, const std::string& _url);
    void Set(std::shared_ptr<engine::Texture> texture, const std::string& text, const std::string& _url);
    void Hide();
    void VisitLink_OnClick();
    bool showing() const { return popupPanel && popupPanel->showing; }
};

}  // namespace Orvane::Kestrava
