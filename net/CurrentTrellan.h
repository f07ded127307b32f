#pragma once
// The signed-in player: filled from the profile answer, emptied on sign-out, read by the overlay
// (initials, greeting), the sign-in test (trid) and the ad request (zip code). On a player's first
// sign-in on this device, the badge progress earned here while signed out is handed over.

#include <string>
#include <string_view>

namespace Orvane::Net {

class CurrentTrellan {
public:
    static inline std::string emailAddr;
    static inline std::string firstName;
    static inline std::string lastName;
    static inline std::string zipCode;         // from the profile
    static inline std::string zipCodeLocServ;  // last postal code taken from the location service
    static inline std::string trid;            // platform player id; empty when nobody is signed in

    // Fills the record from a profile answer ({"data": {...}}), then CheckCurrentTrellanData.
    // A missing member gives ""; an answer that is not a JSON object changes nothing.
    static void ParseUserData(std::string_view jsonData);
    // Hands the signed-out progress to the player on a first sign-in on this device.
    static void CheckCurrentTrellanData();
    // True when no progress key of the player (trid + tag) exists.
    static bool FirstLogin();
    // Copies the signed-out progress to the player's keys, then ResetBadge.
    static void ClaimExistingProgress();
    // Sets the three signed-out progress keys to 0.
    static void ResetBadge();

    // First letters of first and last name, upper-cased ("ana", "lee" -> "AL").
    static std::string GetInitials();
    static std::string GetTrid() { return trid; }
    // The location service's postal code once one was found, else the profile's zip code.
    static std::string GetZipCode();
    // Sign-out: empties everything but zipCodeLocServ.
    static void ClearTrellan();
};

}  // namespace Orvane::Net
