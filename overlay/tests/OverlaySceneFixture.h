#pragma once
// The overlay as the app runs it: a headless engine with input, the event system and the HTTP
// client, every component type registered, and a real scene holding the overlay template,
// against the loopback stand-in for the platform's service (PlatformServiceTest). Tests drive
// the overlay through its real buttons and fields: taps are fingers put down and lifted over
// the element's rectangle, typing goes through the input system.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Registration.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WebView.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistration.h"
#include "net/tests/PlatformServiceFixture.h"
#include "overlay/KestravaUIManager.h"
#include "overlay/OKVLocalizationManager.h"
#include "overlay/OverlayRegistration.h"
#include "overlay/WebViewController.h"
#include "overlay/tests/OverlayFixture.h"
#include "tasks/Task.h"

namespace Orvane::Kestrava::testing {

inline constexpr const char* kContainer = "KestravaOverlay/KestravaCanvas/KestravaContainer";

// Distinctive values: none of them may ever show up in a log line or the preferences.
inline constexpr const char* kPassword = "pw-Quetzal-83519";
inline constexpr const char* kAccessToken = "at-Marigold-55021-xq";
inline constexpr const char* kRefreshToken = "rt-Juniper-77340-zk";

inline std::string LoginAnswer(int code, bool withTokens) {
    if (!withTokens) return R"({"code":)" + std::to_string(code) + R"(,"data":{}})";
    return R"({"code":)" + std::to_string(code) + R"(,"data":{"accessToken":")" + kAccessToken +
           R"(","expireDate":"2027-01-01","refreshToken":")" + kRefreshToken +
           R"(","refreshTokenExpireDate":"2027-06-01"}})";
}
inline constexpr const char* kProfileAnswer =
    R"({"code":10600,"data":{"email":"ana.lee@example.test","firstName":"ana","lastName":"lee","zipCode":"10001","trid":"p1"}})";

class OverlaySceneTest : public Net::testing::PlatformServiceTest {
public:
    OverlaySceneTest() {
        ResetOverlayState();
        ResetSingletons();
        RegisterAllComponents(engine().componentRegistry());  // the app's own registration
        input = &engine().AddSubsystem<engine::InputSystem>();
        engine().AddSubsystem<engine::EventSystem>();
        auto& screen = engine::PlatformServices::Get().device().screen;
        screen.width = 1280;
        screen.height = 720;
        engine::InstallWebViewFactory(nullptr);
        engine::InstallBrowserOpener([browser = browser](const std::string& url) { return browser->Open(url); });
    }
    ~OverlaySceneTest() override {
        engine::InstallWebViewFactory(nullptr);
        engine::InstallBrowserOpener(nullptr);
        ResetSingletons();
    }

    static void ResetSingletons() {
        KestravaUIManager::instance.Reset();
        OKVLocalizationManager::instance.Reset();
        BadgeController::instance.Reset();
    }

    // The service with the answers of a good sign-in: tokens, profile, registration, no badges.
    void ServeGoodSignIn(const std::string& eventAnswer = R"({"code":10800,"data":[]})") {
        SetAnswer("/trellans/login", 200, LoginAnswer(10500, true));
        SetAnswer("/trellans/getprofile", 200, kProfileAnswer);
        SetAnswer("/trellans/registergame", 200, R"({"code":10700})");
        SetAnswer("/trellans/event", 200, eventAnswer);
        SetAnswer("/trellans/refreshtoken", 200, R"({"code":10900})");
    }

    // Loads a scene of the game (the main menu holds the overlay of the main scene).
    void LoadScene(const std::string& name = "MainMenu") {
        ASSERT_TRUE(engine().scenes().LoadBuildList());
        ASSERT_TRUE(engine().scenes().LoadSceneNow(name));
        ASSERT_TRUE(KestravaUIManager::instance) << "the scene holds no overlay";
        Step();
    }
    KestravaUIManager& Overlay() { return *KestravaUIManager::instance; }

    engine::GameObject* Element(const std::string& path) {
        engine::GameObject* object = engine::GameObject::Find(std::string(kContainer) + "/" + path);
        EXPECT_NE(object, nullptr) << path;
        return object;
    }
    // Also an object switched off: `path` is its parent's, then its name.
    engine::GameObject* InactiveElement(const std::string& parent, const std::string& name) {
        engine::GameObject* object = Element(parent);
        if (!object) return nullptr;
        for (engine::Transform* child : object->transform()->children())
            if (child->gameObject()->name() == name) return child->gameObject();
        ADD_FAILURE() << parent << "/" << name;
        return nullptr;
    }
    engine::Text* TextOf(const std::string& path) {
        engine::GameObject* object = Element(path);
        return object ? object->GetComponent<engine::Text>() : nullptr;
    }
    std::string Shown(const std::string& path) {
        engine::Text* text = TextOf(path);
        return text ? text->GetText() : "(no text)";
    }

    // Puts a finger down on the middle of the element and lifts it, a frame each.
    void Tap(const std::string& path) {
        engine::GameObject* object = Element(path);
        ASSERT_NE(object, nullptr);
        auto* rect = object->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr) << path;
        const engine::ScreenRect r = rect->GetScreenRect();
        const engine::Vector2 at{(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2};
        input->InjectTouch(0, at, true);
        Step();
        input->InjectTouch(0, at, false);
        Step();
    }
    // Taps the field and types into it.
    void TypeInto(const std::string& path, const std::string& text) {
        Tap(path);
        input->InjectText(text);
        Step();
    }
    // Lets the tweens and waits of the overlay run for `seconds` of game time.
    void Wait(double seconds) { StepSeconds(seconds); }

    void SignInThroughTheForm(const std::string& password = kPassword) {
        Wait(1.2);  // the main button has appeared
        Tap("MainButton");
        Wait(0.4);
        TypeInto("SignInPanel/EmailField", "ana.lee@example.test");
        TypeInto("SignInPanel/PasswordField", password);
        Tap("SignInPanel/LoginButton");
    }
    bool SignedIn() { return Net::WebComms::LoggedIn() && !Net::WebComms::loggingIn; }
    // The service answering a good sign-in, the main menu, the form filled in and sent, and the
    // whole chain of answers through (call with ASSERT_NO_FATAL_FAILURE).
    void SignInFromTheMenu(const std::string& eventAnswer = R"({"code":10800,"data":[]})") {
        StartService();
        ServeGoodSignIn(eventAnswer);
        LoadScene();
        SignInThroughTheForm();
        ASSERT_TRUE(StepUntil([&] { return SignedIn(); }));
        StepUntilIdle();
        Wait(0.4);
    }

    std::optional<std::string> Credential(const std::string& key) {
        return engine::PlatformServices::Get().credentials().Get(key);
    }
    // The preference file as written on disk.
    std::string PrefsFileText() {
        engine::PlatformServices::Get().prefs().Save();
        std::ifstream file(engine::PlatformServices::Get().prefs().FilePath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool PanelShowing(const std::string& path) {
        engine::GameObject* object = Element(path);
        auto* panel = object ? object->GetComponent<UI::SimplePanel>() : nullptr;
        return panel && panel->showing;
    }

    size_t QueueSize() { return BadgeController::instance ? BadgeController::instance->currentBadgesQueue.size() : 0; }
    // A badge entry of an event answer.
    static std::string BadgeEntry(const std::string& title, const std::string& image) {
        return R"({"badge":{"title":")" + title + R"(","description":")" + title + R"( desc","title_sp":")" + title +
               R"( es","description_sp":")" + title + R"( desc es","image":")" + image + R"("}})";
    }

    // Records the pages handed to the browser instead of starting one.
    struct RecordingBrowser {
        std::vector<std::string> opened;
        bool Open(const std::string& url) {
            if (!engine::IsWebAddress(url)) return false;
            opened.push_back(url);
            return true;
        }
    };

    engine::InputSystem* input = nullptr;
    std::shared_ptr<RecordingBrowser> browser = std::make_shared<RecordingBrowser>();
};

// A web view that records what it is asked and delivers events when the test says.
struct FakeWebViewLog {
    std::vector<std::string> loaded;
    engine::WebViewHandlers handlers;
    bool visible = false;
};

class FakeWebView final : public engine::WebView {
public:
    explicit FakeWebView(std::shared_ptr<FakeWebViewLog> log) : log_(std::move(log)) {}
    void Init(engine::WebViewHandlers handlers) override { log_->handlers = std::move(handlers); }
    void LoadURL(const std::string& url) override { log_->loaded.push_back(url); }
    void SetVisibility(bool visible) override { log_->visible = visible; }
    bool GetVisibility() const override { return log_->visible; }
    void SetMargins(int, int, int, int) override {}
    void SetTitle(const std::string&) override {}
    void Poll() override {}

private:
    std::shared_ptr<FakeWebViewLog> log_;
};

}  // namespace Orvane::Kestrava::testing
