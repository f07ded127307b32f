/*
 * Turns badge progress and game events into the JSON text that WebComms sends, and turns an event
 * answer back into badges. Progress lives in PlayerPrefs under the player's id plus a tag. Init
 * makes one EventVar per badge tag, whose callback reads that entry when a report is built, and
 * the senders run Init on first use. ParseEventReturnData hands badges to BadgeController and
 * raises a flag, which GetShouldShowBadges reads and clears so that one signal leads to one check.
 */
#include "overlay/EventManagerBase.h"
#include "engine/core/JsonText.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "net/CurrentTrellan.h"
#include "net/GameIdentifiers.h"
#include "net/WebComms.h"
#include "overlay/BadgeController.h"

namespace Orvane::Kestrava {
namespace {

using engine::PlayerPrefs;
using Json = nlohmann::ordered_json;  // keeps an object's members in document order
using Net::CurrentTrellan;

// The replace handler matters: with the default one, dump throws on text that is not valid UTF-8,
// while here the bad bytes become the replacement character.
std::string JsonString(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return lower;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// One event object: {"event":<title>,"data":{<name>:<value>,...}}.
std::string EventObject(std::string_view title, const std::vector<std::pair<std::string, std::string>>& members) {
    std::string text = "{\"event\":" + JsonString(title) + ",\"data\":{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i > 0) text += ',';
        text += JsonString(members[i].first) + ':' + EventManagerBase::JsonValueText(members[i].second);
    }
    return text + "}}";
}

void GiveBadge(const char* tag) { PlayerPrefs::SetInt(CurrentTrellan::trid + tag, 1); }

// A badge entry's text member; anything but a string reads as "".
std::string Text(const Json& badge, const char* name) {
    auto it = badge.find(name);
    return it != badge.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Appends without clearing, so a second run would report each badge twice; callers test
// beenInitilized first. The tag "bronzeBadge" gives the event "bronzeBadgeChange" with the member
// "bronzeBadgeCompleted".
void EventManagerBase::Init() {
    for (const char* tag : GameIdentifiers::badgeTags) {
        const std::string key = tag;
        // The tag is captured by value because the callback outlives the loop. The player's id is
        // read at call time, so a report follows whoever is signed in then; a missing entry counts
        // as 0 and gives "false".
        eventVars.emplace_back(key + "Change", key + "Completed", [key] {
            return PlayerPrefs::GetInt(CurrentTrellan::trid + key, 0) == 1 ? "true" : "false";
        });
    }
    beenInitilized = true;
}

void EventManagerBase::GiveBronzeBadge() { GiveBadge(GameIdentifiers::bronzeBadgeCompletedTag); }
void EventManagerBase::GiveSilverBadge() { GiveBadge(GameIdentifiers::silverBadgeCompletedTag); }
void EventManagerBase::GiveGoldBadge() { GiveBadge(GameIdentifiers::goldBadgeCompletedTag); }

std::string EventManagerBase::JsonValueText(std::string_view value) {
    // " 12 " is written as a bare 12, while "great" does not parse and "[1]" parses to an array,
    // so both end up as quoted strings.
    const std::string_view trimmed = Trim(value);
    const Json parsed = engine::ParseOrderedJson(trimmed);
    if (!parsed.is_discarded() && (parsed.is_boolean() || parsed.is_number() || parsed.is_null())) {
        return std::string(trimmed);
    }
    return JsonString(value);
}

std::string EventManagerBase::BuildBadgeEventData() {
    if (!beenInitilized) Init();
    std::string text = "\"events\":[";
    for (size_t i = 0; i < eventVars.size(); ++i) {
        const EventVar& var = eventVars[i];
        if (i > 0) text += ',';
        text += EventObject(var.jsonTitle, {{var.jsonProp, var.getFunction ? var.getFunction() : "null"}});
    }
    return text + "]";
}

void EventManagerBase::SendBadgeEvent() { Net::WebComms::SendBadgeEvent(BuildBadgeEventData()); }

void EventManagerBase::SendDataEvent(std::string_view eventName, const std::vector<Pair>& data) {
    if (!beenInitilized) Init();
    Net::WebComms::SendGameData(BuildDataEventData(eventName, data));
}

std::string EventManagerBase::BuildDataEventData(std::string_view eventName, const std::vector<Pair>& data) {
    std::vector<std::pair<std::string, std::string>> members;
    members.reserve(data.size());
    // Lower-casing also lets "True" become the literal true, which is then written without quotes.
    // Member names keep their case.
    for (const Pair& pair : data) members.emplace_back(pair.One, ToLowerAscii(pair.Two));
    return "\"events\":[" + EventObject(eventName, members) + "]";
}

void EventManagerBase::ParseEventReturnData(std::string_view jsonData) {
    engine::Log::Info("Badge Data:{}", jsonData);
    if (jsonData.empty()) return;
    const Json root = engine::ParseOrderedJson(jsonData);
    if (!root.is_object()) {
        engine::Log::Error("Badge data is not a JSON object; no badges taken over");
        return;
    }
    const auto data = root.find("data");
    if (data == root.end() || !data->is_structured() || data->empty()) return;
    // An array's items or an object's members, in order.
    for (const Json& entry : *data) {
        // A non-object entry gets its own end iterator, and the test below checks is_object()
        // before looking at the iterator.
        const auto badge = entry.is_object() ? entry.find("badge") : entry.end();
        if (!entry.is_object() || badge == entry.end() || !badge->is_object()) {
            engine::Log::Warn("Badge data entry without a \"badge\" object skipped: {}",
                              entry.dump(-1, ' ', false, Json::error_handler_t::replace));
            continue;
        }
        BadgeController::AddNewBadge(Text(*badge, "title"), Text(*badge, "description"), Text(*badge, "title_sp"),
                                     Text(*badge, "description_sp"), Text(*badge, "image"));
        // Raised only after a badge was handed over, so an answer made up of skipped entries
        // starts no badge check.
        UIManagerShouldShowBadges = true;
    }
}

bool EventManagerBase::GetShouldShowBadges() {
    const bool show = UIManagerShouldShowBadges;
    UIManagerShouldShowBadges = false;
    return show;
}

}  // namespace Orvane::Kestrava
