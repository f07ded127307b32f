#pragma once
// The game's events on the platform: badge progress kept in the preference store (under the
// player's id followed by a badge tag; the tag alone while signed out), the badge event that
// reports all three badges, free-form data events, and the badge awards of an event answer,
// which go to BadgeController.

#include <string>
#include <string_view>
#include <vector>

#include "overlay/EventVar.h"
#include "overlay/Pair.h"

namespace Orvane::Kestrava {

class EventManagerBase {
public:
    static inline std::vector<EventVar> eventVars;
    static inline bool UIManagerShouldShowBadges = false;
    static inline bool beenInitilized = false;

    // Creates the three badge variables (bronze, silver, gold).
    static void Init();

    // Record progress: the int 1 under trid + tag.
    static void GiveBronzeBadge();
    static void GiveSilverBadge();
    static void GiveGoldBadge();

    static void SendBadgeEvent();
    static void SendDataEvent(std::string_view eventName, const std::vector<Pair>& data);

    // Takes over the badges of an event answer ({"data": [ {"badge": {...}}, ... ]}, or an
    // object of such entries).
    static void ParseEventReturnData(std::string_view jsonData);

    // The one-shot signal for the overlay: returns it and clears it.
    static bool GetShouldShowBadges();
    static void ReadyToShowBadges() { UIManagerShouldShowBadges = true; }

    // The event member text that the calls splice into their body:
    //   "events":[{"event":"bronzeBadgeChange","data":{"bronzeBadgeCompleted":true}},...]
    static std::string BuildBadgeEventData();
    // One event with one member per pair; values are lower-cased.
    static std::string BuildDataEventData(std::string_view eventName, const std::vector<Pair>& data);

    // Values are written bare when they are JSON literals (true, false, null, a number) and as
    // JSON strings otherwise (a grade name such as "great"), so the body is always valid JSON.
    static std::string JsonValueText(std::string_view value);
};

}  // namespace Orvane::Kestrava
