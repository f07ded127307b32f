#pragma once
// Shows one badge: its picture, and its title and description in the language on show. The
// continue button confirms the badge with the badge controller (unless it is the offline
// bronze badge, which the service never gave) and hands on to the overlay controller.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "overlay/Badge.h"
#include "overlay/ui/Panels.h"

namespace Orvane::Kestrava {
class KestravaUIManager;
}

namespace Orvane::Kestrava::UI {

class KVBadgePopup : public engine::Behaviour {
    TESSVALE_COMPONENT(KVBadgePopup)

public:
    engine::Ref<KestravaUIManager> KVManager;
    engine::Ref<SimplePanel> popupPanel;
    engine::Ref<engine::Image> badgeImage;
    engine::Ref<engine::Text> badgeTitleLabel;
    engine::Ref<engine::Text> badgeDescLabel;
    std::shared_ptr<Badge> currentBadge;
    bool lastBadgeWasOfflineMode = false;

    void Reflect(engine::FieldVisitor& v) override;

    void ShowBadge(std::shared_ptr<Badge> newBadge, bool offline);
    void ContinueButton_OnTap();
    void Hide();
    bool showing() const { return popupPanel && popupPanel->showing; }
};

}  // namespace Orvane::Kestrava::UI
