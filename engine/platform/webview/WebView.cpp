/*
 * Chooses which web view the program gets and passes web addresses to the browser. A factory and a
 * browser opener are installed once for the whole process and kept behind one mutex; until then
 * CreateWebView gives a view that shows nothing, and OpenURLInBrowser returns false. The
 * browser-backed view sends its pages through OpenURLInBrowser, which checks the address before
 * the installed opener sees it. OpenWithXdgOpen has the shape of such an opener and repeats the
 * check, since it can also be called directly.
 */
#include "engine/platform/WebView.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

// Guards gFactory and gOpener. Callers copy the function under the lock and call it after release,
// so a factory or opener may itself use the functions here without a deadlock.
std::mutex gMutex;
WebViewFactory gFactory;
BrowserOpener gOpener;
// exchange returns the previous value, so just the first caller logs, even with several threads.
std::atomic<bool> gNoViewReported{false};
std::atomic<bool> gNoBrowserReported{false};

// Scheme and host only: page addresses may carry a token in their path.
std::string OriginOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return "(not a web address)";
    // Starts past the separator so its own slashes do not end the origin: with https, "://" is at
    // 5 and the search begins at 8. If nothing is found, the whole text is kept.
    const auto end = url.find_first_of("/?#", scheme + 3);
    return std::string(url.substr(0, end));
}

// Shows nothing: for machines (and tests) where no web view is installed.
class NullWebView final : public WebView {
public:
    void Init(WebViewHandlers) override {}
    void LoadURL(const std::string& url) override {
        if (!gNoViewReported.exchange(true)) Log::Warn("No web view is installed; pages are not shown");
    }
    void SetVisibility(bool visible) override { visible_ = visible; }
    bool GetVisibility() const override { return visible_; }
    void SetMargins(int, int, int, int) override {}
    void SetTitle(const std::string&) override {}
    void Poll() override {}

private:
    bool visible_ = false;
};

// Hands each page to the browser. The in-app view itself never shows.
class BrowserWebView final : public WebView {
public:
    // Of these handlers only onError is ever called: the browser does not report back when a page
    // has loaded or closed.
    void Init(WebViewHandlers handlers) override { handlers_ = std::move(handlers); }
    void LoadURL(const std::string& url) override {
        if (!OpenURLInBrowser(url) && handlers_.onError)
            handlers_.onError("the page could not be opened in the browser");
    }
    void SetVisibility(bool) override {}
    bool GetVisibility() const override { return false; }
    void SetMargins(int, int, int, int) override {}
    void SetTitle(const std::string&) override {}
    void Poll() override {}

private:
    WebViewHandlers handlers_;
};

}  // namespace

// Only the first 8 characters are lowered, enough for the longer prefix, so the scheme matches in
// any case. The cast matters because tolower is undefined for negative char values.
bool IsWebAddress(std::string_view url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest;
    if (lower.starts_with("https://"))
        rest = url.substr(8);
    else if (lower.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    // No control characters or spaces: they would change what a receiver reads.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

void InstallWebViewFactory(WebViewFactory factory) {
    std::lock_guard lock(gMutex);
    gFactory = std::move(factory);
}

std::unique_ptr<WebView> CreateWebView() {
    WebViewFactory factory;
    {
        std::lock_guard lock(gMutex);
        factory = gFactory;
    }
    // An installed factory may return null, which also leads to the view that shows nothing.
    if (factory)
        if (auto view = factory()) return view;
    return std::make_unique<NullWebView>();
}

std::unique_ptr<WebView> CreateBrowserWebView() { return std::make_unique<BrowserWebView>(); }

void InstallBrowserOpener(BrowserOpener opener) {
    std::lock_guard lock(gMutex);
    gOpener = std::move(opener);
}

bool OpenURLInBrowser(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warn("Not opened in the browser: only http and https addresses are ({})", OriginOf(url));
        return false;
    }
    BrowserOpener opener;
    {
        std::lock_guard lock(gMutex);
        opener = gOpener;
    }
    if (!opener) {
        if (!gNoBrowserReported.exchange(true)) Log::Warn("No browser is installed; pages are not opened");
        return false;
    }
    return opener(url);
}

// True means that xdg-open was started, not that a page appeared. posix_spawnp looks it up in
// PATH.
bool OpenWithXdgOpen(const std::string& url) {
    if (!IsWebAddress(url)) return false;
    // The address is one argument of its own, never read by a shell.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::Warn("The browser could not be started (xdg-open: {})", std::strerror(error));
        return false;
    }
    Log::Info("Opened {} in the browser", OriginOf(url));
    // xdg-open hands over to the browser and ends soon: earlier ones are reaped without waiting.
    static std::mutex reapMutex;
    static std::vector<pid_t> started;
    std::lock_guard lock(reapMutex);
    // waitpid gives 0 for a child still running, which stays listed; finished ones are reaped here
    // and leave the list. The new pid is added afterwards, so it is first looked at by the next
    // call.
    std::erase_if(started, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
    started.push_back(pid);
    return true;
}

}  // namespace engine
