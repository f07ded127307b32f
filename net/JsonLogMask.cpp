#include "net/JsonLogMask.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace Orvane::Net {
namespace {

constexpr std::array<std::string_view, 3> kSecretKeys = {"password", "accessToken", "refreshToken"};

bool MaskIn(nlohmann::ordered_json& json) {
    bool masked = false;
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            const bool secret = std::find(kSecretKeys.begin(), kSecretKeys.end(), key) != kSecretKeys.end();
            if (secret && !value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().empty())) {
                value = "***";
                masked = true;
            } else {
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
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !MaskIn(json)) return std::string(text);
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Orvane::Net
