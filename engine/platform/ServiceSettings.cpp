/*
 * Gathers the service settings from layers, each overriding the one before: defaults, settings
 * file, environment, then overrides given by the caller. One table of fields drives reading,
 * overriding, trimming and logging. Tidy runs after Load and again after ApplyOverrides, so values
 * from any layer meet the same checks. Key values are kept out of the messages written here.
 */
#include "engine/platform/ServiceSettings.h"

#include <atomic>
#include <cassert>
#include <charconv>
#include <cctype>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Secrets.h"
#include "engine/core/AtomicFile.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

using S = ServiceSettings;
// Each row gives the key in the file, the environment variable, the option name, the member it
// fills and whether the value is secret. The loops below work from these rows, so a new row is
// read, trimmed and logged without further code.
constexpr S::Field kFields[] = {
    {"rootUrl", "TESSVALE_PLATFORM_URL", "platform-url", &S::rootUrl, false},
    {"apiKey", "TESSVALE_API_KEY", "api-key", &S::apiKey, true},
    {"geocodeUrl", "TESSVALE_GEOCODE_URL", "geocode-url", &S::geocodeUrl, false},
    {"geocodeKey", "TESSVALE_GEOCODE_KEY", "geocode-key", &S::geocodeKey, true},
    {"signUpUrl", "TESSVALE_SIGNUP_URL", "signup-url", &S::signUpUrl, false},
    {"forgotPasswordUrl", "TESSVALE_FORGOT_PASSWORD_URL", "forgot-password-url", &S::forgotPasswordUrl, false},
    {"profileUrl", "TESSVALE_PROFILE_URL", "profile-url", &S::profileUrl, false},
    {"badgesUrl", "TESSVALE_BADGES_URL", "badges-url", &S::badgesUrl, false},
    {"gamesUrl", "TESSVALE_GAMES_URL", "games-url", &S::gamesUrl, false},
    {"location", "TESSVALE_LOCATION", "location", &S::location, false},
};

// Shared by the whole process, so the notice appears once however many settings objects there are.
std::atomic<bool> gNoServiceReported{false};

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Accepts the file key or the option name after dropping leading dashes: "--api-key", "api-key"
// and "apiKey" all find the same row. Unknown names give null.
const S::Field* FindField(std::string_view name) {
    while (name.starts_with("-")) name.remove_prefix(1);
    for (const auto& field : kFields)
        if (name == field.key || name == field.option) return &field;
    return nullptr;
}

// from_chars takes neither leading spaces nor a plus sign, so both are removed first. The whole
// text must be used up: "12abc" is refused, though `out` may already hold 12, so callers must
// ignore it on false.
bool ParseNumber(std::string_view text, double& out) {
    text = Trim(text);
    if (text.starts_with("+")) text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Reads the file layer into `settings`. Any fault leaves `settings` untouched and is one warning.
void ReadFile(const std::filesystem::path& file, ServiceSettings& settings) {
    std::error_code statError;
    if (!std::filesystem::exists(file, statError)) {
        Log::Debug("No settings file at {}", file.string());
        return;
    }
    std::string problem;
    // Starts as a copy, so settings the file does not mention keep their values, and replaces
    // `settings` only at the very end.
    ServiceSettings read = settings;
    std::vector<std::string> unknown;
    if (const auto text = ReadTextFile(file, &problem)) {
        try {
            const nlohmann::json root = ParseJson(*text, &problem);
            if (root.is_discarded()) {
                // `problem` says why, without quoting the text (the key may be in it).
            } else if (!root.is_object()) {
                problem = "the top level is not a JSON object";
            } else {
                for (const auto& [key, value] : root.items()) {
                    const S::Field* field = FindField(key);
                    // FindField also accepts option names, but the file must use the exact key:
                    // "api-key" in the file is reported as unknown.
                    if (!field || key != field->key) {
                        // Only collected here: an unknown key does not spoil the file, and is
                        // reported only if the rest is accepted.
                        unknown.push_back(key);
                    } else if (!value.is_string()) {
                        problem = "\"" + key + "\" is not a string";
                        break;
                    } else {
                        read.*(field->member) = value.get<std::string>();
                    }
                }
            }
        } catch (const nlohmann::json::exception& error) {
            // Never error.what(): it quotes the last token read, which may be the key.
            problem = DescribeJsonError(error);
        }
    }
    if (!problem.empty()) {
        Log::Warn("Ignoring the settings file {}: {}; using the defaults", file.string(), problem);
        return;
    }
    for (const auto& key : unknown) Log::Warn("Settings file {}: unknown setting \"{}\" ignored", file.string(), key);
    settings = std::move(read);
}

}  // namespace

bool IsLoopbackUrl(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string_view host = rest;
    if (host.starts_with("[")) {
        // An IPv6 host contains colons, so it is cut at its bracket, not at the port's colon.
        // Without a closing bracket, npos + 1 wraps to 0 and the host is empty, which fails below.
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    std::string lower(host);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost" || lower == "[::1]") return true;
    // 127.a.b.c, written as four numbers (so "127.example.com" is not loopback).
    if (!lower.starts_with("127.")) return false;
    int dots = 0;
    for (char c : lower) {
        if (c == '.') ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    // Four numbers need three dots with digits between them, so "127.1", "127.0.0." and "127..0.1"
    // are refused.
    return dots == 3 && !lower.ends_with(".") && lower.find("..") == std::string::npos;
}

// "40.5, -3.7" gives 40.5 and -3.7. The split is at the first comma, so a third number stays in
// the longitude text and makes ParseNumber refuse it.
std::optional<GeoPoint> ParseGeoPoint(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    GeoPoint point;
    if (!ParseNumber(text.substr(0, comma), point.latitude) || !ParseNumber(text.substr(comma + 1), point.longitude))
        return std::nullopt;
    // Written as a negated range check so that NaN, which fails every comparison, is refused too.
    if (!(point.latitude >= -90.0 && point.latitude <= 90.0 && point.longitude >= -180.0 && point.longitude <= 180.0))
        return std::nullopt;
    return point;
}

std::span<const ServiceSettings::Field> ServiceSettings::Fields() { return kFields; }

ServiceSettings ServiceSettings::Load(const std::filesystem::path& settingsFile) {
    // Whatever logs these settings later, the key values stay hidden.
    for (const auto& field : kFields)
        if (field.secret) RegisterSecretKey(field.key);

    ServiceSettings settings;
    // Set before ReadFile, which copies `settings` and puts the copy back.
    settings.settingsFile = settingsFile;
    ReadFile(settingsFile, settings);
    for (const auto& field : kFields) {
        const char* value = std::getenv(field.envVar);
        // An empty variable counts as unset and cannot clear a value from the file.
        if (value && *value) settings.*(field.member) = value;
    }
    settings.Tidy();
    return settings;
}

void ServiceSettings::ApplyOverrides(const std::map<std::string, std::string>& overrides) {
    for (const auto& [name, value] : overrides) {
        if (const Field* field = FindField(name)) {
            // Unlike in the environment, an empty value here does clear the setting.
            this->*(field->member) = value;
        } else {
            Log::Warn("Unknown service setting \"{}\" ignored", name);
        }
    }
    Tidy();
}

void ServiceSettings::Tidy() {
    for (const auto& field : kFields) {
        std::string& value = this->*(field.member);
        // A new string is built first because the trimmed view points into `value` itself.
        value = std::string(Trim(value));
    }
    while (rootUrl.ends_with('/')) rootUrl.pop_back();
    std::string scheme = rootUrl.substr(0, rootUrl.find("://") == std::string::npos ? 0 : rootUrl.find("://"));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!rootUrl.empty() && scheme != "https" && scheme != "http") {
        Log::Warn("Platform service host \"{}\" is not an http(s) URL; requests to it will fail", rootUrl);
    } else if (scheme == "http" && !IsLoopbackUrl(rootUrl)) {
        // Passwords and tokens travel to this host: plain http only to this machine.
        Log::Error("Platform service host \"{}\" refused: it must be https (plain http only for 127.0.0.1, "
                   "localhost or [::1]); platform calls are not sent",
                   rootUrl);
        // An empty rootUrl reads as not configured, which is how the refusal takes effect.
        rootUrl.clear();
    }
    if (!location.empty() && !ParseGeoPoint(location)) {
        Log::Warn("Ignoring the location \"{}\": expected \"latitude,longitude\" in degrees", location);
        location.clear();
    }
}

ServiceSettings& ServiceSettings::Current() { return PlatformServices::Get().settings(); }

bool ServiceSettings::CheckPlatformService() const {
    if (HasPlatformService()) return true;
    // exchange returns the old value, so of several threads arriving together just one logs.
    if (!gNoServiceReported.exchange(true)) {
        Log::Warn("No platform service is configured (set rootUrl in {}, TESSVALE_PLATFORM_URL or --platform-url); "
                  "platform calls are not sent",
                  settingsFile.empty() ? std::string("settings.json") : settingsFile.string());
    }
    return false;
}

void ServiceSettings::LogSummary() const {
    std::string text;
    for (const auto& field : kFields) {
        const std::string& value = this->*(field.member);
        if (!text.empty()) text += ", ";
        text += field.key;
        // For a secret only its presence is shown, never its value.
        text += field.secret ? (value.empty() ? " not set" : " set") : (value.empty() ? " not set" : " " + value);
    }
    Log::Info("Service settings: {}", text);
}

namespace detail {
// Lets the next failing CheckPlatformService warn again.
void ResetPlatformServiceNotice() { gNoServiceReported = false; }
}  // namespace detail

}  // namespace engine
