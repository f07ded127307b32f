#pragma once
// What the results scene asks of the platform: whether the player is signed in, the badge
// progress to record, the badge and score events to send, and the bronze badge shown to a
// signed-out player. The overlay implements it on a component of the "Feedback" scene, found
// with GameObject::FindObjectOfType<PlatformResults>(), so game/ never includes overlay code
// and a scene without it still runs (nothing is awarded or sent, logged once).

#include "game/Grade.h"

class PlatformResults {
public:
    virtual ~PlatformResults() = default;
    virtual bool LoggedIn() const = 0;
    // Record a badge as earned on this device.
    virtual void GiveBronzeBadge() = 0;
    virtual void GiveSilverBadge() = 0;
    virtual void GiveGoldBadge() = 0;
    // The badge event: every badge, earned or not.
    virtual void SendBadgeEvent() = 0;
    // The "scoreUpdate" data event rating the game with `finalGrade`'s name.
    virtual void SendScoreUpdate(Grade finalGrade) = 0;
    // The bronze badge popup without the service.
    virtual void ShowOfflineBronzeBadge() = 0;
};
