/*
 * Passes the game's results on to the platform and keeps no state of its own. Sign-in state comes
 * from WebComms, badges and scores go through EventManagerBase's static calls, and the offline
 * badge goes to the overlay controller.
 */
#include "overlay/PlatformResultsReporter.h"

#include "engine/core/Log.h"
#include "net/WebComms.h"
#include "overlay/EventManagerBase.h"
#include "overlay/KestravaUIManager.h"

namespace Orvane::Kestrava {

bool PlatformResultsReporter::LoggedIn() const { return Net::WebComms::LoggedIn(); }

void PlatformResultsReporter::GiveBronzeBadge() { EventManagerBase::GiveBronzeBadge(); }
void PlatformResultsReporter::GiveSilverBadge() { EventManagerBase::GiveSilverBadge(); }
void PlatformResultsReporter::GiveGoldBadge() { EventManagerBase::GiveGoldBadge(); }

void PlatformResultsReporter::SendBadgeEvent() { EventManagerBase::SendBadgeEvent(); }

void PlatformResultsReporter::SendScoreUpdate(Grade finalGrade) {
    // Sends one member, "rating", holding the grade as GradeName's text.
    EventManagerBase::SendDataEvent("scoreUpdate", {Pair{"rating", GradeName(finalGrade)}});
}

void PlatformResultsReporter::ShowOfflineBronzeBadge() {
    // Looked up at each call; without a controller the badge is dropped with a warning.
    if (KestravaUIManager* overlay = KestravaUIManager::instance.Get())
        overlay->ShowOfflineBronzeBadge();
    else
        engine::Log::Warn("PlatformResultsReporter: no overlay to show the bronze badge");
}

}  // namespace Orvane::Kestrava
