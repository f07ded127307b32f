// The overlay played by an input script in the game's real set-up, against a loopback stand-in
// for the platform's service: a player signs in from the main menu, switches to Spanish and
// signs out; a player without a service is told the overlay plays offline.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/GameScript.h"
#include "engine/testing/LoopbackServer.h"
#include "engine/testing/ScopedEnv.h"
#include "overlay/tests/OverlaySceneFixture.h"

namespace Orvane::Kestrava::testing {
namespace {

// Answers as the service does for one player whose password is kPassword.
void ServeOnePlayer(engine::testing::LoopbackServer& server) {
    // One handler serves the service's calls: the regex captures the word after /trellans/, and
    // that word picks the branch. A POST to /trellans/login gives "login"; a call without a
    // branch, such as getad, gets the plain {"code":0}.
    server.Post(R"(/trellans/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string call = req.matches[1];
        // Sign-in is judged by the password alone, not the email: "wrong-one" gets code 10504,
        // kPassword gets 10500. The profile is then given only to a request that carries
        // kAccessToken.
        const auto body = nlohmann::json::parse(req.body, nullptr, false);
        std::string answer = R"({"code":0})";
        if (call == "login")
            answer = body.value("password", "") == kPassword ? LoginAnswer(10500, true) : LoginAnswer(10504, false);
        else if (call == "getprofile")
            answer = body.value("accessToken", "") == kAccessToken ? kProfileAnswer : R"({"code":10603})";
        else if (call == "registergame")
            answer = R"({"code":10705})";
        else if (call == "event")
            answer = R"({"code":10800,"data":[]})";
        res.set_content(answer, "application/json");
    });
}

// Being a std::string, it also lets the scripts join their text literals with +, which two plain
// literals cannot do.
const std::string O = std::string(kContainer) + "/";

TEST(OverlayScript, APlayerSignsInFromTheMenuSwitchesToSpanishAndSignsOut) {
    engine::testing::LoopbackServer server;
    ServeOnePlayer(server);
    ASSERT_TRUE(server.Start());
    // Both variables have to be in place before RunGameScript starts the game. The second test
    // sets neither and expects the offline texts.
    engine::testing::ScopedEnv host("TESSVALE_PLATFORM_URL", server.Url());
    engine::testing::ScopedEnv key("TESSVALE_API_KEY", std::string("script-test-key"));
    ResetOverlayState();

    // The second password has to replace the first in the field: the handler compares the whole
    // text, so "wrong-one" followed by kPassword would be refused again. The email is typed once
    // and has to survive the refusal.
    const GameRun run = RunGameScript(
        "wait tappable " + O + "MainButton timeout 5s\n"
        "tap " + O + "MainButton\n"
        "wait tappable " + O + "SignInPanel/EmailField\n"
        "type " + O + "SignInPanel/EmailField \"ana.lee@example.test\"\n"
        "type " + O + "SignInPanel/PasswordField \"wrong-one\"\n"
        "tap " + O + "SignInPanel/LoginButton\n"
        "wait text " + O + "SignInErrorPanel/Message \"Login Error: Invalid password\" timeout 60s\n"
        "wait tappable " + O + "SignInErrorPanel/OKButton\n"
        "tap " + O + "SignInErrorPanel/OKButton\n"
        "type " + O + "SignInPanel/PasswordField \"" + kPassword + "\"\n"
        "tap " + O + "SignInPanel/LoginButton\n"
        "wait text " + O + "MainButton/Initials/Text \"AL\" timeout 60s\n"
        "expect text " + O + "MessageBanner/SubText \"ana lee\"\n"
        "wait tappable " + O + "MainMenuPanel/Languages/SpanishButton\n"
        "tap " + O + "MainMenuPanel/Languages/SpanishButton\n"
        "expect text " + O + "MainMenuPanel/SignOutButton/Label \"Cerrar sesión\"\n"
        "tap " + O + "MainMenuPanel/SignOutButton\n"
        "wait text " + O + "MessageBanner/SubText \"Toca aquí para entrar\"\n"
        "expect text " + O + "SignInPanel/Title \"Entra en Kestrava\"\n"
        "quit\n",
        {.scene = "MainMenu"});
    // EXPECT rather than ASSERT, so that a failed script still reaches the reset below and leaves
    // no signed-in state for the next test.
    EXPECT_TRUE(run.passed) << run.message;
    ResetOverlayState();
}

TEST(OverlayScript, WithoutAServiceTheMenuSaysItPlaysOffline) {
    // Clears what an earlier test may have left, since a stored sign-in or a chosen language would
    // change the texts expected below.
    ResetOverlayState();
    const GameRun run = RunGameScript(
        "wait text " + O + "MessageBanner/SubText \"Playing offline\" timeout 5s\n"
        "tap " + O + "MainButton\n"
        "expect text " + O + "OfflinePanel/Title \"No connection to Kestrava\"\n"
        "quit\n",
        {.scene = "MainMenu"});
    EXPECT_TRUE(run.passed) << run.message;
    ResetOverlayState();
}

}  // namespace
}  // namespace Orvane::Kestrava::testing
