/*
 * Builds a link and opens it in the web view or the device's browser. Launch sends `raw` links out
 * unchanged; for the others it takes the player's zip code and token at the moment of the call,
 * passes them to RedirectLink and looks for the web view to show the result.
 */
#include "overlay/OpenURL.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/WebView.h"
#include "engine/platform/http/HttpClient.h"
#include "net/CurrentTrellan.h"
#include "net/WebComms.h"
#include "overlay/WebViewController.h"

namespace Orvane::Kestrava {
namespace {

// Percent-encodes a query value (unreserved characters stay).
std::string QueryValue(const std::string& value) {
    std::string out;
    // Read as unsigned because std::isalnum is undefined for negative values. Each byte is encoded
    // separately, so "a b&c" becomes "a%20b%26c" and a value can't break the query apart.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

bool IsHttps(const std::string& url) {
    if (url.size() < 8) return false;
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

}  // namespace

void OpenURL::Reflect(engine::FieldVisitor& v) {
    v("URL", URL);
    v("pageTitle", pageTitle);
    v("zipCodeRedirect", zipCodeRedirect);
    v("raw", raw);
}

std::string OpenURL::RedirectLink(const std::string& url, bool zipCodeRedirect, const std::string& zip,
                                  const std::string& token) {
    if (!zipCodeRedirect) return url;
    std::string link = url;
    auto append = [&link](const std::string& name, const std::string& value) {
        // Looks at the link as built so far: on a url without a query, zip "12345" adds
        // "?threeDigitZip=12345" and the token then follows with "&". A four-character zip is left
        // out, and the token takes the "?".
        link += link.find('?') == std::string::npos ? '?' : '&';
        link += name + "=" + QueryValue(value);
    };
    if (zip.size() > 4) append("threeDigitZip", zip);
    if (IsHttps(url)) {
        append("trellanToken", token);
    } else if (!token.empty()) {
        engine::Log::Warn("OpenURL: {} is not https; the player's token is not added", engine::LoggableUrl(url));
    }
    return link;
}

void OpenURL::Launch() {
    if (raw) {
        engine::OpenURLInBrowser(URL);
        return;
    }
    const std::string link =
        RedirectLink(URL, zipCodeRedirect, Net::CurrentTrellan::GetZipCode(), Net::WebComms::accessToken);
    engine::GameObject* container = engine::GameObject::Find("KestravaContainer");
    // A missing container and a container without the component both end in the browser fallback
    // below.
    WebViewController* view = container ? container->GetComponent<WebViewController>() : nullptr;
    if (!view) {
        engine::Log::Warn("OpenURL: no in-app web view; '{}' opens in the browser", pageTitle);
        engine::OpenURLInBrowser(link);
        return;
    }
    view->OpenURL(link, pageTitle);
}

}  // namespace Orvane::Kestrava
