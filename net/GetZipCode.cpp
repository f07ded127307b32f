/*
 * Turns a pair of coordinates into a postal code through an HTTP request that runs as a coroutine.
 * Awake builds the URL template, GetAddress fills it in and starts Address, and Address waits for
 * the answer, parses it and stores the code. Awake has to come first, because an empty template
 * ends the lookup with a warning. A lookup that fails or finds no results leaves the earlier
 * postal code in place.
 */
#include "net/GetZipCode.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SingleInstance.h"
#include "engine/platform/Platform.h"
#include "engine/platform/http/HttpClient.h"
#include "net/GoogleGeoCodeResponse.h"
#include "net/JsonLogMask.h"

namespace Orvane::Net {
namespace {

// A geocoding answer that never comes must not hold a lookup open for ever.
constexpr double kLookupTimeoutSeconds = 30.0;

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would match at each position and the loop would not
// end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

void GetZipCode::Awake() {
    // A duplicate leaves here, before it sets any field.
    if (!engine::ClaimSingleInstance(instance, this)) return;
    zipCodeFromLocationServices = "-1";
    url = RequestTemplate();
}

std::string GetZipCode::RequestTemplate() {
    const engine::ServiceSettings& settings = engine::ServiceSettings::Current();
    // The empty template is the sign for "not configured" that Address tests.
    if (settings.geocodeUrl.empty()) return "";
    return settings.geocodeUrl + "?latlng={lat},{long}&key=" + settings.geocodeKey;
}

std::string GetZipCode::FillTemplate(std::string_view urlTemplate, std::string_view latText,
                                     std::string_view longText) {
    std::string filled(urlTemplate);
    ReplaceAll(filled, "{lat}", latText);
    ReplaceAll(filled, "{long}", longText);
    return filled;
}

// Trailing zeros are dropped: 12.5f gives "12.5", not "12.50000".
std::string GetZipCode::FormatCoordinate(float value) { return fmt::format("{:.7g}", value); }

void GetZipCode::GetAddress(float latitude, float longitude) {
    lat = FormatCoordinate(latitude);
    longi = FormatCoordinate(longitude);
    // Each lookup carries its own URL, so lookups running side by side keep their coordinates.
    StartCoroutine(Address(FillTemplate(url, lat, longi)));
}

// Takes the URL by value: the coroutine frame then owns the text, which has to outlive the
// temporary that GetAddress passes.
engine::Routine GetZipCode::Address(std::string requestUrl) {
    // Tests the template, not requestUrl, which was filled from it.
    if (url.empty()) {
        engine::Log::Warn("GetZipCode(): no geocoding service configured; zip code not looked up");
        co_return;
    }
    engine::HttpClient* client = engine::HttpClient::Get();
    if (!client) {
        engine::Log::Error("GetZipCode(): no HTTP client installed; zip code not looked up");
        co_return;
    }
    engine::HttpRequestOptions options;
    options.method = engine::HttpMethod::Get;
    options.url = std::move(requestUrl);
    options.timeoutSeconds = kLookupTimeoutSeconds;
    const std::shared_ptr<engine::HttpRequest> request = client->Send(std::move(options));
    // A named awaiter: g++ 12 destroys temporaries with captures in a co_await expression twice.
    auto finished = engine::WaitUntil([request] { return request->isDone(); });
    co_await finished;

    // The status code counts only once the request is Done. A 404 is Done and is logged with its
    // status line; a request that ended in another state is logged with its own error text.
    if (request->state() != engine::HttpRequestState::Done || request->statusCode() < 200 ||
        request->statusCode() > 299) {
        const std::string why = request->state() == engine::HttpRequestState::Done
                                    ? "the service answered " + request->statusLine()
                                    : request->error();
        engine::Log::Error("GetZipCode() failed: {}", why);
        co_return;
    }
    // The answer is an address: debug only, its names and coordinates masked.
    engine::Log::Debug("GetZipCode() data: {}", MaskJsonForLog(request->body()));
    const auto response = GoogleGeoCodeResponse::Parse(request->body());
    if (!response) {
        engine::Log::Error("GetZipCode(): the answer is not a JSON object; zip code unchanged");
        co_return;
    }
    const std::optional<std::string> zip = response->PostalCode();
    if (!zip) co_return;  // no results: keep what we had
    engine::Log::Debug("Zip code from location services: {}", zip->empty() ? "" : "***");
    // The new value may be "", which replaces an earlier code because the new address has none.
    // With several lookups running, the last one to get here wins.
    zipCodeFromLocationServices = *zip;
}

}  // namespace Orvane::Net
