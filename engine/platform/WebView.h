#pragma once
// The in-app web view and the device's browser, as the game sees them.
//
// A WebView loads a page, is shown or hidden, is inset by margins and reports, through its
// handlers, pages that finished loading, errors and messages from the page's scripts. Handlers
// run on the main thread from Poll(), which the owner calls once per frame and which never
// waits. On the desktop the view is the separate program tessvale-webview, driven over a pipe
// (GTK never runs in the game's process); without a display or that program, pages open in
// the browser instead, said once in the log.
//
// Only http and https addresses are ever opened, in the view or the browser: an answer from
// a server can never make the game open a file, a custom scheme or run a command.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct WebViewHandlers {
    std::function<void(const std::string& message)> onMessage;  // from the page's scripts
    std::function<void(const std::string& error)> onError;
    std::function<void(const std::string& url)> onLoaded;
    std::function<void()> onClosed;  // the player closed the view's own window
};

class WebView {
public:
    virtual ~WebView() = default;
    virtual void Init(WebViewHandlers handlers) = 0;
    // Loads `url` (refused and reported through onError unless it is http or https).
    virtual void LoadURL(const std::string& url) = 0;
    virtual void SetVisibility(bool visible) = 0;
    virtual bool GetVisibility() const = 0;
    // Insets in screen pixels.
    virtual void SetMargins(int left, int top, int right, int bottom) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // Delivers what happened since the last call; never waits.
    virtual void Poll() = 0;
};

// True for an absolute http:// or https:// address with a host.
bool IsWebAddress(std::string_view url);

// The web view of this device. Nothing installed: a view that shows nothing and says so once.
using WebViewFactory = std::function<std::unique_ptr<WebView>()>;
void InstallWebViewFactory(WebViewFactory factory);
std::unique_ptr<WebView> CreateWebView();

// Opens `url` in the device's browser; false when refused (not http/https) or nothing could be
// started. Nothing installed: nothing is opened (logged once).
using BrowserOpener = std::function<bool(const std::string& url)>;
void InstallBrowserOpener(BrowserOpener opener);
bool OpenURLInBrowser(const std::string& url);

// The desktop's browser: xdg-open started with the address as its one argument (no shell).
bool OpenWithXdgOpen(const std::string& url);

// The desktop web view: tessvale-webview at `program` when there is a display and the program
// is there; else a view that hands each page to OpenURLInBrowser.
std::unique_ptr<WebView> CreateDesktopWebView(const std::filesystem::path& program);
// A view that opens its pages in the browser.
std::unique_ptr<WebView> CreateBrowserWebView();

}  // namespace engine
