// The overlay's sign-in, end to end: the main menu scene with the overlay template, its real
// buttons and fields, the backend client and a loopback stand-in for the platform's service.

#include "overlay/tests/OverlaySceneFixture.h"

namespace Orvane::Kestrava::testing {
namespace {

using Net::WebComms;

// Adds nothing to the fixture; the name only groups these tests. A usual test prepares the
// service's answers first and loads the scene second, because the overlay may send its first
// request as soon as the scene is up.
class OverlaySignInTest : public OverlaySceneTest {};

TEST_F(OverlaySignInTest, FirstStartShowsTheButtonThenTheBannerThenHidesIt) {
    StartService();
    LoadScene();
    auto& button = *Overlay().kestravaButton;
    EXPECT_FALSE(button.visible);
    EXPECT_FALSE(button._button->interactable) << "not touchable at start";

    // The waits add up: at 0.7 s the button is due (0.6 s) but the banner (0.6 + 0.4 = 1.0 s) is
    // not, so each can be checked apart from the other.
    Wait(0.7);  // past delayBeforeShowingMainButton (0.6 s)
    EXPECT_TRUE(button.visible);
    EXPECT_TRUE(button._button->interactable);
    EXPECT_FALSE(PanelShowing("MessageBanner"));

    // Now at 1.2 s, past the banner's 1.0 s. Other tests use a single Wait(1.2) to get to this
    // same point.
    Wait(0.5);  // past delayBeforeShowingBanner (0.4 s more)
    EXPECT_TRUE(PanelShowing("MessageBanner"));
    EXPECT_EQ(Shown("MessageBanner/MainText"), "Hi there!");
    EXPECT_EQ(Shown("MessageBanner/SubText"), "Tap here to sign in");

    Wait(3.6);  // past delayBeforeHidingBanner
    EXPECT_FALSE(PanelShowing("MessageBanner"));
    EXPECT_TRUE(button.visible);
    EXPECT_TRUE(Paths().empty()) << "no stored sign-in, so nothing is asked of the service";
}

TEST_F(OverlaySignInTest, WrongPasswordShowsTheServiceMessageAndStoresNoToken) {
    StartService();
    // The service refuses with HTTP status 200 and a code in the body, so the client has to read
    // the body to see that the sign-in failed.
    SetAnswer("/trellans/login", 200, LoginAnswer(10504, false));
    LoadScene();
    SignInThroughTheForm("not-the-password");
    // The error label is empty until the answer has been handled, so its first text marks the end
    // of the sign-in. ASSERT stops the test here on a timeout, before the checks below read
    // results that never came.
    ASSERT_TRUE(StepUntil([&] { return !Overlay().signInErrorPanel->errorLabel->GetText().empty(); }));
    StepUntilIdle();

    EXPECT_EQ(Overlay().signInErrorPanel->errorLabel->GetText(), "Login Error: Invalid password");
    EXPECT_TRUE(Overlay().signInErrorPanel->canvasGroup->blocksRaycasts) << "the error panel is up";
    EXPECT_FALSE(SignedIn());
    EXPECT_EQ(Credential("accessToken"), std::nullopt);
    // A single path also proves that a refused sign-in is not tried again and asks for no profile.
    EXPECT_EQ(Paths(), std::vector<std::string>{"/trellans/login"});
    const auto body = nlohmann::json::parse(Requests()[0].body);
    EXPECT_EQ(body["email"], "ana.lee@example.test") << "typed into the real field";
    EXPECT_EQ(body["password"], "not-the-password");

    // The panel blocks raycasts while it is up, so dismissing it has to give touches back to the
    // form beneath.
    Tap("SignInErrorPanel/OKButton");
    EXPECT_FALSE(Overlay().signInErrorPanel->canvasGroup->blocksRaycasts);
}

TEST_F(OverlaySignInTest, GoodSignInGreetsThePlayerAndKeepsTheTokensOutOfThePreferencesAndLogs) {
    // SignInFromTheMenu is a helper with its own fatal checks. Those would only leave the helper,
    // so the wrapper makes this test stop as well if one fails.
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu());

    EXPECT_EQ(Overlay().kestravaButton->_initialsText->GetText(), "AL");
    EXPECT_TRUE(PanelShowing("MessageBanner"));
    EXPECT_EQ(Shown("MessageBanner/MainText"), "Welcome back!");
    EXPECT_EQ(Shown("MessageBanner/SubText"), "ana lee");
    EXPECT_TRUE(PanelShowing("MainMenuPanel"));
    EXPECT_FALSE(PanelShowing("SignInPanel"));

    // The whole chain ran: profile, registration, the ads of the menu's two ad ids, badge event,
    // app-opened event.
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"/trellans/login", "/trellans/getprofile", "/trellans/registergame",
                                        "/trellans/getad", "/trellans/getad", "/trellans/event", "/trellans/event"}));

    EXPECT_EQ(Credential("accessToken"), kAccessToken);
    EXPECT_EQ(Credential("refreshToken"), kRefreshToken);
    // Reads the saved preferences as text and searches all of it, so a secret stored under any key
    // would be found, not just one under an expected name.
    const std::string prefs = PrefsFileText();
    EXPECT_EQ(prefs.find(kAccessToken), std::string::npos) << prefs;
    EXPECT_EQ(prefs.find(kRefreshToken), std::string::npos) << prefs;
    EXPECT_EQ(prefs.find(kPassword), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("ana.lee@example.test"), std::string::npos) << "KV_Email is kept";
    ExpectNotLogged({kPassword, kAccessToken, kRefreshToken});
    EXPECT_EQ(Overlay().passwordField->text, "") << "the password does not stay in the form";
}

TEST_F(OverlaySignInTest, ARestartSignsInByItselfFromTheStoredTokens) {
    StartService();
    ServeGoodSignIn();
    // The tokens have to be in the credential store before LoadScene, because the overlay decides
    // on an automatic sign-in while it starts, as the autoLoginActive check right after the load
    // shows.
    engine::PlatformServices::Get().credentials().Set("accessToken", kAccessToken);
    engine::PlatformServices::Get().credentials().Set("refreshToken", kRefreshToken);
    LoadScene();
    EXPECT_TRUE(Overlay().autoLoginActive);
    ASSERT_TRUE(StepUntil([&] { return SignedIn(); }));
    StepUntilIdle();
    Wait(1.2);

    const auto requests = Requests();
    // Fatal, because the lines below index requests[0] and requests[1], which must exist. Further
    // requests may follow, so the count is a lower bound.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/trellans/refreshtoken");
    const auto refresh = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(refresh["accessToken"], kAccessToken);
    EXPECT_EQ(refresh["refreshToken"], kRefreshToken);
    EXPECT_EQ(requests[1].path, "/trellans/getprofile");
    EXPECT_TRUE(Overlay().kestravaButton->visible);
    EXPECT_EQ(Overlay().kestravaButton->_initialsText->GetText(), "AL");
    EXPECT_EQ(Shown("MessageBanner/SubText"), "ana lee");
    EXPECT_FALSE(PanelShowing("MainMenuPanel")) << "an automatic sign-in opens no panel";
    EXPECT_EQ(Credential("accessToken"), kAccessToken) << "the stored tokens stay as they are";
    ExpectNotLogged({kAccessToken, kRefreshToken});
}

TEST_F(OverlaySignInTest, TokensARefreshRenewsAreTakenOverAndStored) {
    StartService();
    ServeGoodSignIn();
    // Set after ServeGoodSignIn so that this answer is the one in force for the refresh. It
    // carries a new token pair, which has to replace the stored one both in memory and in the
    // store.
    SetAnswer("/trellans/refreshtoken", 200,
              R"({"code":10900,"data":{"accessToken":"at-Renewed-6612","refreshToken":"rt-Renewed-6613"}})");
    engine::PlatformServices::Get().credentials().Set("accessToken", kAccessToken);
    engine::PlatformServices::Get().credentials().Set("refreshToken", kRefreshToken);
    LoadScene();
    ASSERT_TRUE(StepUntil([&] { return SignedIn(); }));
    // Request 0 is the refresh and request 1 the profile call. Finding the renewed token in
    // request 1 proves that the new pair was taken over before the chain went on.
    EXPECT_EQ(nlohmann::json::parse(Requests().at(1).body)["accessToken"], "at-Renewed-6612");
    EXPECT_EQ(Credential("accessToken"), "at-Renewed-6612");
    EXPECT_EQ(Credential("refreshToken"), "rt-Renewed-6613");
    ExpectNotLogged({"at-Renewed-6612", "rt-Renewed-6613"});
}

TEST_F(OverlaySignInTest, TokensLeftInThePreferencesAreMovedToTheCredentialStore) {
    StartService();
    ServeGoodSignIn();
    // Puts the tokens where only the move can find them: the credential store is left empty, so
    // signing in at all depends on the preferences being read first.
    engine::PlayerPrefs::SetString("accessToken", kAccessToken);
    engine::PlayerPrefs::SetString("refreshToken", kRefreshToken);
    engine::PlayerPrefs::Save();
    LoadScene();
    ASSERT_TRUE(StepUntil([&] { return SignedIn(); }));

    EXPECT_FALSE(engine::PlayerPrefs::HasKey("accessToken"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("refreshToken"));
    // HasKey sees the values in memory, while this looks at the saved file; the removal has to
    // reach the file too.
    EXPECT_EQ(PrefsFileText().find(kAccessToken), std::string::npos);
    EXPECT_EQ(Credential("accessToken"), kAccessToken);
    EXPECT_EQ(Credential("refreshToken"), kRefreshToken);
}

TEST_F(OverlaySignInTest, ARefreshAnswered401ShowsTheErrorAndClearsTheStoredTokens) {
    StartService();
    SetAnswer("/trellans/refreshtoken", 401, R"({"message":"expired"})");
    engine::PlatformServices::Get().credentials().Set("accessToken", kAccessToken);
    engine::PlatformServices::Get().credentials().Set("refreshToken", kRefreshToken);
    LoadScene();
    // loggingIn turns false when the refused refresh has been dealt with. Waiting for SignedIn()
    // would run into the timeout, as this sign-in never succeeds.
    ASSERT_TRUE(StepUntil([&] { return !WebComms::loggingIn; }));
    Wait(1.2);

    EXPECT_EQ(Overlay().signInErrorPanel->errorLabel->GetText(), "Couldn't log in. (Error code: 401)");
    EXPECT_EQ(Credential("accessToken"), std::nullopt);
    EXPECT_EQ(Credential("refreshToken"), std::nullopt);
    EXPECT_TRUE(Overlay().kestravaButton->visible) << "the main-button sequence ran";
    // The chain ends at the refused refresh: no profile is asked for with tokens the service has
    // turned down.
    EXPECT_EQ(Paths(), std::vector<std::string>{"/trellans/refreshtoken"});
}

TEST_F(OverlaySignInTest, SignOutForgetsTheAccessTokenAndOffersTheFormAgain) {
    ASSERT_NO_FATAL_FAILURE(SignInFromTheMenu());

    Tap("MainMenuPanel/SignOutButton");
    Wait(0.4);
    EXPECT_FALSE(WebComms::LoggedIn());
    // Only the access token goes. A change that clears both on sign-out would break the next
    // check, unlike a refused refresh, where both are dropped.
    EXPECT_EQ(Credential("accessToken"), std::nullopt);
    EXPECT_EQ(Credential("refreshToken"), kRefreshToken) << "the refresh token stays, as the service expects";
    EXPECT_TRUE(PanelShowing("SignInPanel"));
    EXPECT_FALSE(PanelShowing("MainMenuPanel"));
    EXPECT_EQ(Shown("MessageBanner/SubText"), "Tap here to sign in");
    // An exact comparison of floats holds because the tween has come to rest at its end value
    // within the 0.4 s wait above.
    EXPECT_EQ(Overlay().kestravaButton->_initialsTween->factor(), 0.0f) << "the initials faded out";
}

TEST_F(OverlaySignInTest, TheMainButtonOpensThenClosesTheSignInPanel) {
    StartService();
    LoadScene();
    Wait(1.2);
    Tap("MainButton");
    EXPECT_TRUE(PanelShowing("SignInPanel"));
    EXPECT_TRUE(Overlay().overlayFade->darkened());
    Wait(0.4);
    Tap("MainButton");
    EXPECT_FALSE(PanelShowing("SignInPanel"));
    EXPECT_FALSE(Overlay().overlayFade->darkened());
    EXPECT_TRUE(Overlay().kestravaButton->visible) << "in the main scene the button stays";
}

TEST_F(OverlaySignInTest, HideMainButtonStopsTheSequenceAndShowMainButtonWaitsForASignInUnderWay) {
    StartService();
    // The held answer keeps loggingIn true until release is set, which gives the test a sign-in
    // that stays under way for as long as it needs.
    SetAnswer("/trellans/refreshtoken", 200, R"({"code":10900})", /*hold=*/true);
    engine::PlatformServices::Get().credentials().Set("accessToken", kAccessToken);
    engine::PlatformServices::Get().credentials().Set("refreshToken", kRefreshToken);
    LoadScene();
    ASSERT_TRUE(WebComms::loggingIn);
    Overlay().ShowMainButton();  // as the menu does: nothing while the automatic sign-in runs
    // Two seconds is well past the 0.6 s delay, so a sequence that had wrongly started would have
    // shown the button by now.
    Wait(2.0);
    EXPECT_FALSE(Overlay().kestravaButton->visible);
    release = true;
    ASSERT_TRUE(StepUntil([&] { return !WebComms::loggingIn; }));

    // A play scene hides the button while a new sequence still waits: it never appears.
    Overlay().ShowMainButton();
    // Shorter than the 0.6 s delay, so the sequence is still waiting when HideMainButton stops it.
    // The 2.0 s that follow would be ample for it to finish if it had merely been hidden and not
    // stopped.
    Wait(0.3);
    Overlay().HideMainButton();
    Wait(2.0);
    EXPECT_FALSE(Overlay().kestravaButton->visible);
    EXPECT_FALSE(Overlay().showingMainButtonSequence);
}

TEST_F(OverlaySignInTest, TheMenusOverlayLivesOnAndALaterScenesCopyGoes) {
    StartService();
    LoadScene();
    Wait(1.2);
    KestravaUIManager* first = KestravaUIManager::instance.Get();
    // Two other scenes, then back to the main menu, whose own overlay copy has to give way to the
    // first. Each round checks both the pointer and the count: the same instance, and exactly one
    // of it.
    for (const char* scene : {"Intro", "Feedback", "MainMenu"}) {
        SCOPED_TRACE(scene);
        engine().scenes().LoadScene(scene);
        // Gives the scene change and the removal of a surplus copy a few frames to complete before
        // objects are counted.
        Step(3);
        ASSERT_EQ(engine().scenes().activeScene()->name, scene);
        EXPECT_EQ(KestravaUIManager::instance.Get(), first);
        EXPECT_EQ(engine::GameObject::FindObjectsOfType<KestravaUIManager>().size(), 1u);
        EXPECT_EQ(engine::GameObject::FindObjectsOfType<OKVLocalizationManager>().size(), 1u);
        EXPECT_TRUE(first->inMainScene) << "the menu's overlay keeps its settings";
    }
}

TEST_F(OverlaySignInTest, ALoginRedirectedToAnotherHostIsNotFollowed) {
    engine::testing::LoopbackServer elsewhere;
    // Atomic because the handler counts on the server's thread while the test reads the value on
    // its own.
    std::atomic<int> reachedElsewhere{0};
    elsewhere.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++reachedElsewhere;
        // Answers with a good login on purpose: if the client followed the redirect, the sign-in
        // would succeed and the checks below would fail plainly.
        res.set_content(LoginAnswer(10500, true), "application/json");
    });
    ASSERT_TRUE(elsewhere.Start());
    StartService();
    // This handler runs before the routes. It answers the login itself and returns Unhandled for
    // other paths, so those still get their prepared answers.
    server.server().set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/trellans/login") return httplib::Server::HandlerResponse::Unhandled;
        res.status = 307;  // keeps the method and the body
        res.set_header("Location", elsewhere.Url("/steal"));
        return httplib::Server::HandlerResponse::Handled;
    });
    LoadScene();
    SignInThroughTheForm();
    ASSERT_TRUE(StepUntil([&] { return !Overlay().signInErrorPanel->errorLabel->GetText().empty(); }));

    EXPECT_EQ(reachedElsewhere.load(), 0) << "the password went to another host";
    EXPECT_EQ(Overlay().signInErrorPanel->errorLabel->GetText(), "Login error: 307");
    EXPECT_FALSE(SignedIn());
    // Stops the second server while the counter its handler refers to still exists; locals are
    // destroyed in reverse order, so the counter would go first.
    elsewhere.Stop();
}

TEST_F(OverlaySignInTest, WithoutAServiceTheOverlaySaysItPlaysOffline) {
    LoadScene();  // no host configured
    Wait(1.2);
    EXPECT_EQ(Shown("MessageBanner/SubText"), "Playing offline");
    Tap("MainButton");
    EXPECT_TRUE(PanelShowing("OfflinePanel"));
    EXPECT_FALSE(PanelShowing("SignInPanel"));
    EXPECT_EQ(Shown("OfflinePanel/Title"), "No connection to Kestrava");
    // The panel is already open when the language changes, so its title has to be set again in
    // place and not only the next time it is shown.
    Tap("OfflinePanel/Languages/SpanishButton");
    EXPECT_EQ(Shown("OfflinePanel/Title"), "Sin conexión con Kestrava");
}

}  // namespace
}  // namespace Orvane::Kestrava::testing
