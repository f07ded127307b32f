/*
 * Drives the in-app web view from opening a page to closing it. Start creates the view on an
 * object of its own and hooks its events to this controller; OpenURL sets the title and address
 * and slides the panel in, but leaves showing the view to OnLoaded. closedWebview links the two
 * ends: closing sets it, opening clears it, and OnLoaded checks it. OnDestroy must take the view
 * down, because its handlers hold a pointer to the controller.
 */
#include "overlay/WebViewController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "net/WebComms.h"

namespace Orvane::Kestrava {

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    // An empty search text matches at each position, so with a non-empty replacement the loop
    // below would never end; this is the case of a token that is not set.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement is not scanned again: "a b c"
    // becomes "a%20b%20c" in two rounds.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

void AllowLandscapeAutoRotation() {
    auto& screen = engine::Application::screen();
    screen.autorotateToLandscapeLeft = true;
    screen.autorotateToLandscapeRight = true;
}

}  // namespace

std::string WebViewController::MaskedForLog(std::string url) {
    ReplaceAll(url, Net::WebComms::accessToken, "***");
    ReplaceAll(url, Net::WebComms::refreshToken, "***");
    return url;
}

void WebViewController::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("panelTween", panelTween);
    v("pageTitle", pageTitle);
    v("header", header);
    v("safeArea", safeArea);
    v("webViewCanvas", webViewCanvas);
    v("gameIsHorizontal", gameIsHorizontal);
}

void WebViewController::Start() {
    engine::GameObject* object = engine::GameObject::Create("WebViewObject");
    engine::DontDestroyOnLoad(object);
    WebViewHost* host = object->AddComponent<WebViewHost>();
    host->view = engine::CreateWebView();
    host_ = host;
    webViewObject = host->view.get();
    webViewObject->Init({
        .onMessage = [](const std::string& message) { engine::Log::Info("CallFromJS[{}]", message); },
        .onError = [](const std::string& error) { engine::Log::Warn("CallOnError[{}]", MaskedForLog(error)); },
        .onLoaded = [this](const std::string& url) { OnLoaded(url); },
        .onClosed = [this] { CloseWebButton_OnClick(); },
    });
    SetMargins();
}

void WebViewController::OnDestroy() {
    // The view's handlers point here: the view, and the object holding it, go with the
    // controller (that object outlasts scene loads; left behind, each scene would add one).
    if (WebViewHost* host = host_.Get()) {
        // Update on the host skips an empty view, so a frame that still reaches the host after
        // this does no harm.
        host->view.reset();
        engine::Destroy(host->gameObject());
    }
    webViewObject = nullptr;
}

void WebViewController::OnLoaded(const std::string& url) {
    engine::Log::Info("CallOnLoaded[{}]", MaskedForLog(url));
    if (webViewObject && !webViewObject->GetVisibility() && !closedWebview) webViewObject->SetVisibility(true);
}

void WebViewController::SetMargins() {
    if (!webViewObject) return;
    int top = 0;
    if (webViewCanvas) {
        const float scale = webViewCanvas->scaleFactor();
        const float pixelHeight = webViewCanvas->size().y * scale;
        const float headerHeight = header ? header->GetScreenRect().height() / scale : 0.0f;
        const float safeTop = safeArea ? safeArea->anchorMax.y : 1.0f;
        // The screen height of the header is divided by the canvas scale above and multiplied back
        // here, so both parts are pixels. With a 120 pixel header, a canvas 720 pixels high and a
        // safe area ending at 0.9375, top is 120 + (720 - 675) = 165.
        top = int(std::trunc(headerHeight * scale)) + int(std::trunc(pixelHeight - safeTop * pixelHeight));
    }
    webViewObject->SetMargins(0, top, 0, 0);
}

void WebViewController::OpenURL(const std::string& url, const std::string& title) {
    if (pageTitle) pageTitle->SetText(title);
    std::string address = url;
    ReplaceAll(address, " ", "%20");
    // Kept in its escaped form, so OpenURLInBrowser hands over the same address that the view
    // loads.
    currentURL = address;
    if (webViewObject) {
        webViewObject->SetTitle(title);
        webViewObject->LoadURL(address);
    }
    if (panelTween) panelTween->PlayForward();
    closedWebview = false;
    if (gameIsHorizontal) {
        AllowLandscapeAutoRotation();
        engine::Application::screen().orientation = engine::ScreenOrientation::AutoRotation;
    }
    SetMargins();
}

// Runs for the close button and also when the view itself reports that it was closed.
void WebViewController::CloseWebButton_OnClick() {
    if (webViewObject) webViewObject->SetVisibility(false);
    if (panelTween) panelTween->PlayReverse();
    closedWebview = true;
    currentURL.clear();
    if (gameIsHorizontal) {
        AllowLandscapeAutoRotation();
        auto& screen = engine::Application::screen();
        // The order matters: AutoRotation is the value left in force, and LandscapeLeft is only
        // passed through.
        screen.orientation = engine::ScreenOrientation::LandscapeLeft;
        screen.orientation = engine::ScreenOrientation::AutoRotation;
    }
}

void WebViewController::OpenURLInBrowser() {
    if (currentURL.empty()) return;
    engine::OpenURLInBrowser(currentURL);
}

}  // namespace Orvane::Kestrava
