#include "engine/platform/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/http/HttpClient.h"

extern char** environ;

namespace engine {
namespace {

std::shared_ptr<Browser>& Installed() {
    static std::shared_ptr<Browser> browser;
    return browser;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Scheme and host only: a page's path may carry the player's token (the profile pages do).
std::string OriginForLog(std::string_view url) {
    const std::string loggable = LoggableUrl(url);
    const auto scheme = loggable.find("://");
    if (scheme == std::string::npos) return "(not a web address)";
    return loggable.substr(0, loggable.find('/', scheme + 3));
}

}  // namespace

bool IsWebAddress(std::string_view url) {
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // spaces, control characters
    return true;
}

Browser& Browser::Current() {
    auto& browser = Installed();
    if (!browser) browser = std::make_shared<DesktopBrowser>();
    return *browser;
}

void Browser::Install(std::shared_ptr<Browser> browser) { Installed() = std::move(browser); }

bool DesktopBrowser::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warn("Browser: not a web address; not opened: {}", OriginForLog(url));
        return false;
    }
    // xdg-open hands the address to the browser and exits; its children are reaped at the next
    // open (only our own, so no other child's exit is taken from its owner).
    static std::vector<pid_t> started;
    std::erase_if(started, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (error != 0) {
        Log::Warn("Browser: xdg-open could not be started ({}); page not opened: {}", error, OriginForLog(url));
        return false;
    }
    started.push_back(pid);
    Log::Info("Browser: opening a page of {}", OriginForLog(url));
    return true;
}

}  // namespace engine
