#pragma once
// The game's identifier on the platform and its badge tags. The tags name the preference keys of
// badge progress and the badge event's variables. Kept with the backend client because both the
// client (the game's id in every call, the hand-over of progress at sign-in) and the overlay read
// them, and the client must not depend on overlay code.

namespace Orvane::Kestrava {

class GameIdentifiers {
public:
    static constexpr const char* gameID = "tessvale";
    static constexpr const char* bronzeBadgeCompletedTag = "bronzeBadge";
    static constexpr const char* silverBadgeCompletedTag = "silverBadge";
    static constexpr const char* goldBadgeCompletedTag = "goldBadge";

    // The three tags in award order: bronze, silver, gold.
    static constexpr const char* badgeTags[] = {bronzeBadgeCompletedTag, silverBadgeCompletedTag,
                                                goldBadgeCompletedTag};
};

}  // namespace Orvane::Kestrava
