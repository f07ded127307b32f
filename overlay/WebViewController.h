#pragma once
// Shows the platform's pages (sign-up, password, profile, badges, games, sponsors) in the
// in-app web view, below a header bar with the page's title and a close button. The view
// itself lives on its own object that survives scene loads; it is shown only once its page
// has loaded, and a page that finishes after the player closed the view stays hidden. Sits on
// "KestravaContainer" beside the overlay controller. Logged addresses have tokens masked.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/platform/WebView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"

namespace Orvane::Kestrava {

// Holds the native view on its own object ("WebViewObject") and delivers its events each frame.
class WebViewHost : public engine::Behaviour {
    TESSVALE_COMPONENT(WebViewHost)

public:
    std::unique_ptr<engine::WebView> view;
    void Update() override {
        if (view) view->Poll();
    }
};

class WebViewController : public engine::Behaviour {
    TESSVALE_COMPONENT(WebViewController)

public:
    engine::WebView* webViewObject = nullptr;  // created at start
    engine::Ref<engine::Tween> panelTween;
    engine::Ref<engine::Text> pageTitle;
    engine::Ref<engine::RectTransform> header;
    engine::Ref<engine::RectTransform> safeArea;
    engine::Ref<engine::Canvas> webViewCanvas;
    bool gameIsHorizontal = true;
    bool closedWebview = false;
    std::string currentURL;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void OpenURL(const std::string& url, const std::string& title);
    void CloseWebButton_OnClick();
    void OpenURLInBrowser();

    // The address as log lines may show it: the player's tokens replaced by "***".
    static std::string MaskedForLog(std::string url);

private:
    void SetMargins();
    void OnLoaded(const std::string& url);
    engine::Ref<WebViewHost> host_;
};

}  // namespace Orvane::Kestrava
