#pragma once
// The results scene's link to the platform: sign-in state from WebComms, badge progress and
// events through EventManagerBase, the offline bronze badge through the overlay controller.

#include "engine/core/Behaviour.h"
#include "game/PlatformResults.h"

namespace Orvane::Kestrava {

class PlatformResultsReporter final : public engine::Behaviour, public PlatformResults {
    TESSVALE_COMPONENT(PlatformResultsReporter)
public:
    bool LoggedIn() const override;
    void GiveBronzeBadge() override;
    void GiveSilverBadge() override;
    void GiveGoldBadge() override;
    void SendBadgeEvent() override;
    void SendScoreUpdate(Grade finalGrade) override;
    void ShowOfflineBronzeBadge() override;
};

}  // namespace Orvane::Kestrava
