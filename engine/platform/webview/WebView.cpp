#include "engine/platform/WebView.h"

#include <atomic>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::mutex gMutex;
WebViewFactory gFactory;
std::atomic<bool> gNoViewReported{false};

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
    void Init(WebViewHandlers handlers) override { handlers_ = std::move(handlers); }
    void LoadURL(const std::string& url) override {
        if (!Browser::Current().Open(url) && handlers_.onError) handlers_.onError("the page could not be opened in the browser");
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
    if (factory)
        if (auto view = factory()) return view;
    return std::make_unique<NullWebView>();
}

std::unique_ptr<WebView> CreateBrowserWebView() { return std::make_unique<BrowserWebView>(); }

}  // namespace engine
