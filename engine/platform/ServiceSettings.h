#pragma once
// Where the platform's web service, its pages and the geocoding service live, and their keys.
// Read once when the platform services start; from lowest to highest priority:
//   1. <config folder>/settings.json, a flat JSON object of strings, keys as the fields below:
//        { "rootUrl": "https://api.example.test", "apiKey": "...", "location": "40.7,-74.0" }
//   2. environment variables:
//        TESSVALE_PLATFORM_URL        rootUrl
//        TESSVALE_API_KEY             apiKey
//        TESSVALE_GEOCODE_URL         geocodeUrl
//        TESSVALE_GEOCODE_KEY         geocodeKey
//        TESSVALE_SIGNUP_URL          signUpUrl
//        TESSVALE_FORGOT_PASSWORD_URL forgotPasswordUrl
//        TESSVALE_PROFILE_URL         profileUrl
//        TESSVALE_BADGES_URL          badgesUrl
//        TESSVALE_GAMES_URL           gamesUrl
//        TESSVALE_LOCATION            location
//   3. command-line overrides through ApplyOverrides (options --platform-url, --api-key, ...;
//      see Fields()).
// An empty environment variable counts as unset. Nothing has a built-in value: with no host
// the platform calls are not sent. Key values are never logged. The host must be https; plain
// http is accepted only for this machine (the development service, tests).

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct GeoPoint {
    double latitude = 0.0;
    double longitude = 0.0;
};

// Whether the URL's host is this machine (127.x.x.x, localhost, [::1]).
bool IsLoopbackUrl(std::string_view url);

// Reads "latitude,longitude" (decimal degrees, spaces allowed around the parts); nullopt when
// the text is not two numbers or they are out of range.
std::optional<GeoPoint> ParseGeoPoint(std::string_view text);

struct ServiceSettings {
    std::string rootUrl;     // platform service host, e.g. "https://api.example.test" (no trailing '/')
    std::string apiKey;      // value of the service's API-key header
    std::string geocodeUrl;  // reverse-geocoding JSON endpoint, without the query
    std::string geocodeKey;  // the geocoding service's key
    std::string signUpUrl;   // the platform's pages, opened in the web view
    std::string forgotPasswordUrl;
    std::string profileUrl;
    std::string badgesUrl;
    std::string gamesUrl;
    std::string location;  // a fixed "latitude,longitude" for devices without a location service; "" = none

    std::filesystem::path settingsFile;  // where the file layer was read from (for messages)

    // One setting: its key in the file and for ApplyOverrides, its environment variable and its
    // command-line option.
    struct Field {
        const char* key;
        const char* envVar;
        const char* option;
        std::string ServiceSettings::*member;
        bool secret;  // a key: its value is never logged
    };
    static std::span<const Field> Fields();

    // Reads the file (missing is fine; unreadable or malformed gives one warning and no values
    // from it), then the environment.
    static ServiceSettings Load(const std::filesystem::path& settingsFile);

    // Command-line values, keyed by field key ("rootUrl") or option name ("platform-url" or
    // "--platform-url"). Unknown names are logged and ignored.
    void ApplyOverrides(const std::map<std::string, std::string>& overrides);

    // The running engine's settings (the platform services must be installed).
    static ServiceSettings& Current();

    bool HasPlatformService() const { return !rootUrl.empty(); }
    // When no host is set, logs once per process that platform calls are not sent, and returns
    // false; returns true when a host is set.
    bool CheckPlatformService() const;

    std::optional<GeoPoint> fixedLocation() const { return ParseGeoPoint(location); }

    // One line listing the settings, keys shown only as "set" or "not set".
    void LogSummary() const;

private:
    // Trims values, drops the host's trailing '/', and warns about (then clears) a location that
    // does not read as a position or a host that is not an http(s) URL.
    void Tidy();
};

namespace detail {
// Lets tests see the once-per-process notice again.
void ResetPlatformServiceNotice();
}  // namespace detail

}  // namespace engine
