/*
 * Fills a static player record from the profile's JSON and keeps badge progress under two sets of
 * preference keys: the bare tags for signed-out play, and trid + tag for a player. ParseUserData
 * runs the whole chain: parse, overwrite the fields, then claim the signed-out progress if this
 * player has none here. Once claimed, later profile answers leave the progress alone.
 */
#include "net/CurrentTrellan.h"
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "net/GameIdentifiers.h"
#include "net/GetZipCode.h"

namespace Orvane::Net {
namespace {

using engine::PlayerPrefs;
using Kestrava::GameIdentifiers;

// A profile member as text: strings as they are, numbers (an id sent as a number) in their JSON
// form, anything else "".
std::string MemberText(const nlohmann::json& data, const char* name) {
    if (!data.is_object()) return "";
    auto it = data.find(name);
    if (it == data.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    // A number prints without quotes, so an id sent as 4821 becomes "4821" and can prefix the
    // preference keys like a textual one.
    if (it->is_number()) return it->dump();
    return "";
}

// The first character of `name` (a whole UTF-8 sequence), upper-cased when it is ASCII.
std::string FirstLetter(const std::string& name) {
    if (name.empty()) return "";
    // The cast matters: where plain char is signed, a lead byte such as 0xC3 would be negative and
    // fail all the comparisons below.
    const auto lead = static_cast<unsigned char>(name[0]);
    size_t length = 1;
    // The lead byte gives the length of the sequence: 0xC3, the start of "É", is at least 0xC0 but
    // below 0xE0, so two bytes are taken.
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    std::string letter = name.substr(0, length);
    if (length == 1 && letter[0] >= 'a' && letter[0] <= 'z') letter[0] = char(letter[0] - 'a' + 'A');
    return letter;
}

}  // namespace

void CurrentTrellan::ParseUserData(std::string_view jsonData) {
    const auto root = engine::ParseJson(jsonData);
    if (!root.is_object()) {
        engine::Log::Error("CurrentTrellan: profile answer is not a JSON object; player record unchanged");
        return;
    }
    const auto it = root.find("data");
    const nlohmann::json data = it != root.end() ? *it : nlohmann::json::object();
    // All five fields are overwritten, so a member missing from this answer also clears the value
    // of an earlier one. trid has to be set before the check below, which builds its keys from it.
    emailAddr = MemberText(data, "email");
    firstName = MemberText(data, "firstName");
    lastName = MemberText(data, "lastName");
    zipCode = MemberText(data, "zipCode");
    trid = MemberText(data, "trid");
    CheckCurrentTrellanData();
}

void CurrentTrellan::CheckCurrentTrellanData() {
    if (!trid.empty() && FirstLogin()) ClaimExistingProgress();
}

bool CurrentTrellan::FirstLogin() {
    for (const char* tag : GameIdentifiers::badgeTags) {
        // A single existing key is enough, whatever its value: a stored 0 still means the progress
        // was claimed before.
        if (PlayerPrefs::HasKey(trid + tag)) return false;
    }
    return true;
}

void CurrentTrellan::ClaimExistingProgress() {
    // The default of 0 creates a player key even for a badge never started, which is what makes
    // FirstLogin false from then on.
    for (const char* tag : GameIdentifiers::badgeTags) PlayerPrefs::SetInt(trid + tag, PlayerPrefs::GetInt(tag, 0));
    // Must follow the copy, or zeros would be claimed. Without it the next new player on this
    // device would receive the same progress again.
    ResetBadge();
}

void CurrentTrellan::ResetBadge() {
    for (const char* tag : GameIdentifiers::badgeTags) PlayerPrefs::SetInt(tag, 0);
}

std::string CurrentTrellan::GetInitials() { return FirstLetter(firstName) + FirstLetter(lastName); }

std::string CurrentTrellan::GetZipCode() {
    // Without a lookup object there is no location postal code: "-1", as before any lookup.
    const auto* lookup = Net::GetZipCode::instance.Get();
    zipCodeLocServ = lookup ? lookup->zipCodeFromLocationServices : std::string("-1");
    // Both "-1" (no lookup has succeeded) and "" (the address found had no postal code) fall back
    // to the profile.
    if (zipCodeLocServ.empty() || zipCodeLocServ == "-1") return zipCode;
    return zipCodeLocServ;
}

void CurrentTrellan::ClearTrellan() {
    emailAddr.clear();
    firstName.clear();
    lastName.clear();
    zipCode.clear();
    trid.clear();
}

}  // namespace Orvane::Net
