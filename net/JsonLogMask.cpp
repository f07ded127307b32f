/*
 * Masks JSON by parsing it, replacing values in the tree and writing it out again. MaskIn changes
 * the tree in place and reports whether it replaced anything; if not, the original text is shown
 * with its own spacing. The length cut comes last, so it applies to text that is already masked.
 */
#include "net/JsonLogMask.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace Orvane::Net {
namespace {

// The size must match the list: too small does not compile, too large adds empty names that would
// match an empty key.
constexpr std::array<std::string_view, 15> kMaskedKeys = {
    // secrets
    "password", "accessToken", "refreshToken",
    // the player's profile
    "email", "firstName", "lastName", "zipCode",
    // a geocoding answer: the address and where it is
    "formatted_address", "long_name", "short_name", "compound_code", "global_code", "lat", "lng", "place_id"};

bool Masked(std::string_view key) {
    return std::find(kMaskedKeys.begin(), kMaskedKeys.end(), key) != kMaskedKeys.end();
}

// Empty values stay visible, so the log shows that a field came without content. A number such as
// 0 is not empty and gets masked.
bool IsEmpty(const nlohmann::ordered_json& value) {
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

// Depth is bounded by the parser (engine::kMaxJsonDepth), so the recursion is too.
bool MaskIn(nlohmann::ordered_json& json) {
    bool masked = false;
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            if (Masked(key) && !IsEmpty(value)) {
                // Replaces the whole value, even an object or array, so nothing below it needs a
                // visit.
                value = "***";
                masked = true;
            } else {
                // |= does not short-circuit, so the remaining members are still visited after the
                // first hit; || with the call on its right would skip them.
                masked |= MaskIn(value);
            }
        }
    } else if (json.is_array()) {
        for (auto& element : json) masked |= MaskIn(element);
    }
    return masked;
}

}  // namespace

std::string MaskJsonForLog(std::string_view text) {
    auto json = engine::ParseOrderedJson(text);
    if (json.is_discarded()) return text.empty() ? std::string() : fmt::format("<{} bytes, not JSON>", text.size());
    // The replace handler keeps dump from throwing on invalid UTF-8.
    std::string shown =
        MaskIn(json) ? json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) : std::string(text);
    if (shown.size() > kMaxLoggedJson) {
        shown.resize(kMaxLoggedJson);
        // Gives the size of the original text; this note comes on top of the kMaxLoggedJson limit.
        shown += fmt::format("... ({} bytes)", text.size());
    }
    return shown;
}

}  // namespace Orvane::Net
