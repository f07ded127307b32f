// Badges shown one after another, the offline bronze badge, the overlay in Spanish and the
// platform's pages in the web view, through the overlay's real buttons.

#include <algorithm>
#include <fstream>

#include "engine/testing/ScopedEnv.h"
#include "engine/testing/TempDir.h"
#include "overlay/WebViewController.h"
#include "overlay/tests/OverlaySceneFixture.h"

namespace Orvane::Kestrava::testing {
namespace {

class OverlayBadgesPagesTest : public OverlaySceneTest {
protected:
    std::string BadgeTitle() { return Shown("BadgePopup/Title"); }
};

TEST_F(OverlayBadgesPagesTest, TwoAwardedBadgesAreShownOneAfterTheOtherAndEachIsConfirmed) {
    // The sign-in answer carries both badges, and the second has no picture to load. A fatal
    // failure inside a helper only leaves the helper, so the macro is needed to stop the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu(R"({"code":10800,"data":[)" +
                                              BadgeEntry("Bronze", "Overlay/BronzeBadge") + "," +
                                              BadgeEntry("Silver", "Overlay/Missing") + "]}"));
    ASSERT_TRUE(StepUntil([&] { return PanelShowing("BadgePopup"); }));
    EXPECT_EQ(BadgeTitle(), "Bronze");
    EXPECT_EQ(Shown("BadgePopup/Description"), "Bronze desc");
    EXPECT_TRUE(TextOf("BadgePopup/BadgeImage") == nullptr);
    EXPECT_NE(Element("BadgePopup/BadgeImage")->GetComponent<engine::Image>()->shownTexture(), nullptr);
    // Showing a badge does not take it off the queue; Continue does, and that same tap brings up
    // the next one.
    EXPECT_EQ(QueueSize(), 2u);
    Wait(0.4);

    Tap("BadgePopup/ContinueButton");
    ASSERT_TRUE(StepUntil([&] { return PanelShowing("BadgePopup"); }));
    EXPECT_EQ(BadgeTitle(), "Silver");
    EXPECT_EQ(QueueSize(), 1u) << "the first was confirmed";
    // The image is switched off, so the bronze picture is not left standing beside the silver
    // title.
    EXPECT_FALSE(Element("BadgePopup/BadgeImage")->GetComponent<engine::Image>()->enabled()) << "no picture for it";
    Wait(0.4);

    Tap("BadgePopup/ContinueButton");
    Wait(0.4);
    EXPECT_FALSE(PanelShowing("BadgePopup"));
    EXPECT_EQ(QueueSize(), 0u);
    EXPECT_FALSE(PanelShowing("SignInPromptPopup")) << "a signed-in player is not nagged";
}

TEST_F(OverlayBadgesPagesTest, TheOfflineBronzeBadgeLeadsToTheSignInPrompt) {
    StartService();
    LoadScene();
    Wait(1.2);
    // The offline badge goes to the popup without a queue entry, so Continue has nothing to
    // confirm and opens the prompt instead.
    Overlay().ShowOfflineBronzeBadge();  // what the results scene does for a signed-out player
    Wait(0.4);
    EXPECT_TRUE(PanelShowing("BadgePopup"));
    EXPECT_EQ(BadgeTitle(), "Bronze Badge");
    EXPECT_NE(Element("BadgePopup/BadgeImage")->GetComponent<engine::Image>()->shownTexture(), nullptr);
    EXPECT_EQ(QueueSize(), 0u) << "never queued";

    Tap("BadgePopup/ContinueButton");
    Wait(0.4);
    EXPECT_FALSE(PanelShowing("BadgePopup"));
    EXPECT_TRUE(PanelShowing("SignInPromptPopup"));

    Tap("SignInPromptPopup/SignInButton");
    Wait(0.4);
    EXPECT_FALSE(PanelShowing("SignInPromptPopup"));
    EXPECT_TRUE(PanelShowing("SignInPanel"));
}

TEST_F(OverlayBadgesPagesTest, TappingTheDarkenerBehindTheOfflineBadgeAlsoLeadsToThePrompt) {
    StartService();
    LoadScene();
    Wait(1.2);
    Overlay().ShowOfflineBronzeBadge();
    Wait(0.4);
    // The press and the release each get a frame of their own, as a finger's would.
    input->InjectTouch(0, {30, 30}, true);  // a corner of the screen: the darkener
    Step();
    input->InjectTouch(0, {30, 30}, false);
    Step();
    Wait(0.4);
    EXPECT_FALSE(PanelShowing("BadgePopup"));
    EXPECT_TRUE(PanelShowing("SignInPromptPopup"));
    EXPECT_FALSE(Overlay().shownBronzeBadge);
}

TEST_F(OverlayBadgesPagesTest, SwitchingToSpanishChangesTheTextsSizesAndStoredLanguage) {
    StartService();
    LoadScene();
    Wait(1.2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Language", -1), 0) << "an English device";
    Tap("MainButton");
    EXPECT_EQ(Shown("SignInPanel/Title"), "Sign in to Kestrava");
    EXPECT_EQ(TextOf("SignInPanel/ForgotPasswordButton/Label")->fontSize, 28);

    Tap("SignInPanel/Languages/SpanishButton");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Language", -1), 1);
    EXPECT_EQ(Shown("SignInPanel/Title"), "Entra en Kestrava");
    EXPECT_EQ(Shown("SignInPanel/LoginButton/Label"), "Entrar");
    EXPECT_EQ(Shown("SignInPanel/ForgotPasswordButton/Label"), "¿Olvidaste tu contraseña?");
    EXPECT_EQ(TextOf("SignInPanel/ForgotPasswordButton/Label")->fontSize, 26) << "its Spanish size";
    // The banner lies outside the form whose button was tapped, so the refresh has to reach beyond
    // the open panel.
    EXPECT_EQ(Shown("MessageBanner/SubText"), "Toca aquí para entrar") << "a keyed sub line follows";
    EXPECT_EQ(Shown("SignInPanel/EmailField/Placeholder"), "Correo electrónico");

    // The popup picks its title when it is shown, and the language is Spanish by then.
    Overlay().ShowOfflineBronzeBadge();
    EXPECT_EQ(BadgeTitle(), "Insignia de bronce");
    Wait(0.4);
    Tap("BadgePopup/ContinueButton");
    Wait(0.4);
    EXPECT_EQ(Shown("SignInPromptPopup/NotNowButton/Label"), "Ahora no");
    // This closes the prompt and leaves the sign-in form open, so its English button can be tapped
    // next.
    Tap("SignInPromptPopup/NotNowButton");
    Wait(0.4);

    Tap("SignInPanel/Languages/EnglishButton");
    EXPECT_EQ(Shown("SignInPanel/Title"), "Sign in to Kestrava");
}

TEST_F(OverlayBadgesPagesTest, ThePlayersNameInTheBannerKeepsThroughALanguageChange) {
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu());
    Tap("MainMenuPanel/Languages/SpanishButton");
    EXPECT_EQ(Shown("MessageBanner/MainText"), "¡Qué bueno verte!") << "the keyed line follows";
    EXPECT_EQ(Shown("MessageBanner/SubText"), "ana lee") << "the plain line keeps";
    EXPECT_EQ(Shown("MainMenuPanel/SignOutButton/Label"), "Cerrar sesión");
}

TEST_F(OverlayBadgesPagesTest, APageClosedBeforeItLoadsStaysClosedAndItsTokenIsMaskedInTheLog) {
    // The fake records into `view`, which the test shares, so it can read the calls and fire the
    // handlers after the view itself has been handed over. The factory is installed before the
    // scene is loaded, so that the overlay gets the fake.
    auto view = std::make_shared<FakeWebViewLog>();
    engine::InstallWebViewFactory([view] { return std::make_unique<FakeWebView>(view); });
    Settings().profileUrl = "https://profile.example.test/trellan";
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu());

    Tap("MainMenuPanel/ProfileButton");
    ASSERT_EQ(view->loaded.size(), 1u);
    // The address is the setting, a slash, the access token and the query. The token is part of
    // the path, so an address logged as it stands would give it away.
    EXPECT_EQ(view->loaded[0], std::string("https://profile.example.test/trellan/") + kAccessToken + "?browser=plugin");
    EXPECT_EQ(Shown("WebHeader/Title"), "KESTRAVA PROFILE");
    EXPECT_FALSE(view->visible) << "hidden until the page has loaded";
    Wait(0.4);

    Tap("WebHeader/CloseButton");
    // The close leaves this flag set, and the load that ends afterwards must not bring the view
    // back.
    EXPECT_TRUE(Overlay().webViewController->closedWebview);
    view->handlers.onLoaded(view->loaded[0]);  // the page finishes after all
    Step();
    EXPECT_FALSE(view->visible);
    // The log line proves that the late callback did arrive, so the hidden view is not merely the
    // result of a lost event.
    EXPECT_TRUE(log.Contains("CallOnLoaded[https://profile.example.test/trellan/***?browser=plugin]"));
    ExpectNotLogged({kAccessToken});

    // A page that loads while open is shown.
    Tap("MainMenuPanel/BadgeButton");
    ASSERT_EQ(view->loaded.size(), 2u);
    EXPECT_NE(view->loaded[1].find("?browser=plugin&game=orvanegames.tessvale"), std::string::npos);
    // Opening another page must end the closed state, or this load would stay hidden as well.
    view->handlers.onLoaded(view->loaded[1]);
    EXPECT_TRUE(view->visible);
}

TEST_F(OverlayBadgesPagesTest, OpenURLWritesSpacesAsPercent20AndTheHeaderOpensThePageInTheBrowser) {
    auto view = std::make_shared<FakeWebViewLog>();
    engine::InstallWebViewFactory([view] { return std::make_unique<FakeWebView>(view); });
    StartService();
    LoadScene();
    WebViewController& pages = *Overlay().webViewController;
    // The two spaces become %20 and the rest of the address is left as it is. The browser button
    // later opens this encoded form, not the text passed in here.
    pages.OpenURL("https://games.example.test/a page/with spaces", "KESTRAVA GAMES");
    EXPECT_EQ(view->loaded.back(), "https://games.example.test/a%20page/with%20spaces");
    Wait(0.3);  // the header fades in
    Tap("WebHeader/BrowserButton");
    EXPECT_EQ(browser->opened, std::vector<std::string>{"https://games.example.test/a%20page/with%20spaces"});
}

}  // namespace
}  // namespace Orvane::Kestrava::testing

namespace Orvane::Kestrava::testing {
namespace {

class OverlayWindowsTest : public OverlaySceneTest {};

TEST_F(OverlayWindowsTest, TheCertificateBoxNamesTheAddressAndReportsTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu());
    // The answer is set before the tap that asks for it. The HTTP status is 200 here and in the
    // refusal below, so the outcome rests on the code in the body: 12200 shows Success, 12201
    // shows Fail.
    SetAnswer("/trellans/sendcertificateemail", 200, R"({"code":12200})");

    Tap("MainMenuPanel/CertificateButton");
    Wait(0.4);
    EXPECT_TRUE(PanelShowing("EmailCertificateChickenbox"));
    EXPECT_EQ(Shown("EmailCertificateChickenbox/Message"), "Send your certificate to ana.lee@example.test?");
    Tap("EmailCertificateChickenbox/SendAllButton");
    ASSERT_TRUE(StepUntil([&] { return PanelShowing("EmailCertificateNotification"); }));
    EXPECT_FALSE(PanelShowing("EmailCertificateChickenbox"));
    EXPECT_EQ(Shown("EmailCertificateNotification/Success/Message"),
              "Done! Your certificate is on its way to ana.lee@example.test.");
    // Both contents live in the same notification, so each outcome has to leave the other one off.
    EXPECT_FALSE(InactiveElement("EmailCertificateNotification", "Fail")->activeSelf());
    const auto sent = Requests().back();
    EXPECT_EQ(sent.path, "/trellans/sendcertificateemail");
    EXPECT_EQ(nlohmann::json::parse(sent.body)["gameID"], "all") << "every game's certificate";
    EXPECT_EQ(nlohmann::json::parse(sent.body)["trid"], "p1");

    // A refused e-mail shows the failure content instead.
    SetAnswer("/trellans/sendcertificateemail", 200, R"({"code":12201})");
    Wait(0.4);
    Tap("EmailCertificateNotification/OKButton");
    Wait(0.4);
    Tap("MainMenuPanel/CertificateButton");
    Wait(0.4);
    Tap("EmailCertificateChickenbox/SendButton");
    // Fail was inactive after the first answer, so its turning active marks the arrival of the
    // second one.
    ASSERT_TRUE(StepUntil([&] { return InactiveElement("EmailCertificateNotification", "Fail")->activeSelf(); }));
    EXPECT_FALSE(InactiveElement("EmailCertificateNotification", "Success")->activeSelf());
    // The plain Send button asks for this game's certificate by its id, where SendAllButton sent
    // "all".
    EXPECT_EQ(nlohmann::json::parse(Requests().back().body)["gameID"], "orvanegames.tessvale");
}

TEST_F(OverlayWindowsTest, TheLocationWindowsAskAndClose) {
    StartService();
    LoadScene();
    Wait(1.2);
    Overlay().ShowLocationPermissionWindow();  // as the location service does
    Wait(0.4);
    EXPECT_TRUE(PanelShowing("LocationPermissionWindow"));
    EXPECT_TRUE(Overlay().overlayFade->darkened());
    Tap("LocationPermissionWindow/DenyButton");
    // The checks follow the tap without a further wait, so the window and the darkening must both
    // go at once.
    EXPECT_FALSE(PanelShowing("LocationPermissionWindow"));
    EXPECT_FALSE(Overlay().overlayFade->darkened());

    Overlay().ShowLocationServicesOffWindow();
    Wait(0.4);
    EXPECT_EQ(Shown("LocationServicesOffWindow/Title"), "Location is off");
    Tap("LocationServicesOffWindow/OKButton");
    EXPECT_FALSE(PanelShowing("LocationServicesOffWindow"));
}

}  // namespace
}  // namespace Orvane::Kestrava::testing

namespace Orvane::Kestrava::testing {
namespace {

// A stand-in for tessvale-webview that speaks its pipe: it notes every command in a file and
// answers a load with "loaded" a moment later, as a page that takes its time.
constexpr const char* kFakeWebViewProgram = R"SH(#!/bin/sh
echo '{"event":"ready"}'
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$FAKE_WEBVIEW_LOG"
  case "$line" in
    *'"cmd":"load"'*)
      url=$(printf '%s' "$line" | sed 's/.*"url":"\([^"]*\)".*/\1/')
      (sleep 0.3; printf '{"event":"loaded","url":"%s"}\n' "$url") & ;;
    *'"cmd":"quit"'*) exit 0 ;;
  esac
done
)SH";

TEST_F(OverlayBadgesPagesTest, SceneLoadsKeepOneWebViewObject) {
    // Every scene brings the overlay, whose web view lives on an object that outlasts scene
    // loads: each game played in one process must not leave one more behind.
    auto webViewObjects = [] { return engine::GameObject::FindObjectsOfType<WebViewHost>(true).size(); };
    // The order is Feedback, MainMenu, Feedback, so the loop covers going to another scene and
    // coming back to an earlier one.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(LoadScene(i % 2 ? "MainMenu" : "Feedback"));
        Step(3);
        EXPECT_EQ(webViewObjects(), 1u) << "after scene load " << i + 1;
    }
}

class OverlayWebViewProcessTest : public OverlaySceneTest {};

// Here the desktop web view talks to the shell script, so commands and events cross between two
// processes. The script reports the page 0.3 s after the load command, which leaves time to close
// it first.
TEST_F(OverlayWebViewProcessTest, APageClosedBeforeTheProgramReportsItLoadedIsNeverShown) {
    engine::testing::TempDir dir("fake-webview");
    const auto program = dir / "fake-webview";
    // The stream closes at the end of the statement, so the script is fully written before it is
    // started. The owner's execute right, set next, is needed to start it.
    std::ofstream(program) << kFakeWebViewProgram;
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const auto commands = dir / "commands.log";
    // The script opens no window, so the display need not exist. Both variables are set before the
    // program starts, since a process takes its environment at launch.
    engine::testing::ScopedEnv display("DISPLAY", std::string(":fake"));
    engine::testing::ScopedEnv noted("FAKE_WEBVIEW_LOG", commands.string());
    engine::InstallWebViewFactory([program] { return engine::CreateDesktopWebView(program); });
    // This setting ends in a slash and the one in the earlier test does not, yet the logged
    // address has a single slash before the masked token in both.
    Settings().profileUrl = "https://profile.example.test/trellan/";
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu());

    Tap("MainMenuPanel/ProfileButton");
    Tap("WebHeader/CloseButton");  // before the page has loaded
    ASSERT_TRUE(StepUntil([&] { return log.Contains("CallOnLoaded["); }));
    // The extra frames give a wrong "show" time to reach the command file before it is read.
    for (int i = 0; i < 10; ++i) Step();

    std::ifstream in(commands);
    std::vector<std::string> sent;
    // Each line holds one JSON command. value() gives an empty string where "cmd" is absent
    // instead of throwing.
    for (std::string line; std::getline(in, line);) sent.push_back(nlohmann::json::parse(line).value("cmd", ""));
    // Finding load and hide proves that commands were recorded, without which a missing "show"
    // would mean nothing.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "load"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "hide"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "show"), sent.end()) << "the closed page was shown";
    EXPECT_TRUE(log.Contains("CallOnLoaded[https://profile.example.test/trellan/***?browser=plugin]"));
    ExpectNotLogged({kAccessToken});
}

}  // namespace
}  // namespace Orvane::Kestrava::testing
