/*
 * Maps the numeric result codes of the platform service to readable texts held in one static table
 * that the whole program shares. Init fills the table, GetErrorMessage looks a code up and UnInit
 * empties it again. Init has to run first, because the lookup does not fill the table itself.
 */
#include "net/APIErrorMessages.h"

namespace Orvane::Net {

void APIErrorMessages::Init() {
    // A repeated Init returns here and leaves the table as it is until UnInit clears the flag.
    if (initialized) return;
    initialized = true;
    // The service's own texts, spelled as it spells them.
    errorCodeDict = {
        {10500, "Log in Successful"},
        {10501, "Missing required arguments"},
        {10502, "Database error"},
        {10503, "Invalid email address"},
        {10504, "Invalid password"},
        {10600, "Get profile successful"},
        {10601, "Missing required arguments"},
        {10602, "Database error"},
        {10603, "Invalid access token"},
        {10604, "Profile not found"},
        {10700, "Register game successful"},
        {10701, "Missing required arguments"},
        {10702, "Database error"},
        {10704, "Game not found"},
        {10705, "Game already registered"},
        {10800, "Event send successful"},
        {10801, "Missing required arguments"},
        {10802, "Invalid arguments"},
        {10803, "Database error"},
        {10804, "Invalid access token"},
        {10805, "Game not registered"},
        {10806, "No game event schemas"},
        {10807, "Invalid game events"},
        {10900, "Token refresh successful"},
        {10901, "Missing required arguments"},
        {10902, "Database error"},
        {10903, "Ivalid access token"},
        {10904, "Invalid refresh token"},
    };
}

void APIErrorMessages::UnInit() {
    initialized = false;
    errorCodeDict.clear();
}

std::string APIErrorMessages::GetErrorMessage(int code) {
    // Using find keeps an unknown code from adding an empty entry, as operator[] would.
    const auto it = errorCodeDict.find(code);
    return it == errorCodeDict.end() ? "Unknown Error Code" : it->second;
}

}  // namespace Orvane::Net
