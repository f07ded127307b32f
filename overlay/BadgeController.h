#pragma once
// Holds awarded badges until the overlay has shown them, and loads each badge's picture first.
// Lives on the object "BadgeControllerGhost", created on first use, which survives scene loads,
// so badges awarded in one scene are still shown after the next one loads. A second copy
// destroys its own object.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "overlay/Badge.h"

namespace Orvane::Kestrava {

class BadgeController : public engine::Behaviour {
    TESSVALE_COMPONENT(BadgeController)

public:
    static inline engine::Ref<BadgeController> instance;
    // Set when a picture starts loading, cleared when any picture load ends.
    static inline bool loadingBadges = false;

    // Awarded and not yet confirmed as seen, oldest first.
    std::vector<std::shared_ptr<Badge>> currentBadgesQueue;

    void Awake() override;

    static void CreateInstance();
    // Makes the badge and loads its picture (a URL, or a texture among the application's
    // resources); the badge joins the queue when the load ends, with or without a picture.
    static void AddNewBadge(std::string _title, std::string _desc, std::string _title_sp, std::string _desc_sp,
                            std::string imageURL);
    // The oldest queued badge (it stays queued), or null.
    static std::shared_ptr<Badge> GetLatestBadge();
    // Removes that very badge from the queue once the popup has shown it.
    static void ConfirmedViewedBadge(const std::shared_ptr<Badge>& viewedBadge);
    static bool CheckForQueuedBadges();

    // Seconds a picture download may take before the badge is queued without it.
    static inline double pictureTimeoutSeconds = 30.0;

private:
    engine::Routine LoadBadge(std::shared_ptr<Badge> badge, std::string imageURL);
};

}  // namespace Orvane::Kestrava
