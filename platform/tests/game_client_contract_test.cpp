// The contract from the game's side: the game's own client (net/: AWSWrapper, WebComms,
// CurrentTrellan) against this service on a free loopback port, stepped frame by frame in a
// headless engine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>
#include <map>
#include <sstream>

#include "net/tests/PlatformServiceFixture.h"
#include "platform/tests/ServiceFixture.h"

namespace devplatform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using json = nlohmann::json;
using Orvane::Net::AWSRequestModel;
using Orvane::Net::AWSResponseModel;
using Orvane::Net::AWSWrapper;
using Orvane::Net::CurrentTrellan;
using Orvane::Net::WebComms;
using testing::kApiKey;
using testing::kPassword;

constexpr const char* kEmail = "ana@example.test";

// The badge event as the game's event manager writes it.
std::string BadgeEvents(bool bronze, bool silver, bool gold) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    return std::string(R"("events":[{"event":"bronzeBadgeChange","data":{"bronzeBadgeCompleted":)") + flag(bronze) +
           R"(}},{"event":"silverBadgeChange","data":{"silverBadgeCompleted":)" + flag(silver) +
           R"(}},{"event":"goldBadgeChange","data":{"goldBadgeCompleted":)" + flag(gold) + "}}]";
}

// The platform comes first so that it goes last: the client's connections are closed by then.
class GameClientContractTest : public testing::PlatformInstance, public Orvane::Net::testing::PlatformServiceTest {
public:
    GameClientContractTest() {
        trid = AddAccount(kEmail, "Ana", "10001");
        Serve();
        service.SetPublicUrl(Url());
        Settings().rootUrl = Url();
        Settings().apiKey = kApiKey;
        // Every answer's body by its hash, to read what WebComms does not keep.
        rawAnswers = AWSWrapper::onApiCallFinished.Add(
            [this](const AWSResponseModel& response) { bodies[response.apiHash] = response.apiResponse; });
    }
    ~GameClientContractTest() override { AWSWrapper::onApiCallFinished.Remove(rawAnswers); }

    // Plays the overlay's part: after a good sign-in ask for the profile; send the badge event when told.
    void FollowTheSignInChain(bool bronze) {
        callbacks.onLogin = [](bool, int status, int code) {
            if (status == 200 && code == 10500) WebComms::GetProfile();
        };
        callbacks.onSendBadgeEvent = [bronze] { WebComms::SendBadgeEvent(BadgeEvents(bronze, false, false)); };
    }
    bool Called(const std::string& call) {
        return std::find(callbacks.calls.begin(), callbacks.calls.end(), call) != callbacks.calls.end();
    }
    json Answer(const std::string& hash) { return json::parse(bodies[hash], nullptr, false); }
    // Signs in through the client and runs until the profile has arrived.
    void SignInThroughTheClient() {
        FollowTheSignInChain(false);
        WebComms::BasicLogin(kEmail, kPassword);
        ASSERT_TRUE(StepUntil([&] { return !callbacks.eventAnswers.empty(); }));
        ASSERT_TRUE(StepUntilIdle());
    }

    std::string trid;
    std::map<std::string, std::string> bodies;
    AWSWrapper::ApiCallFinishedEvent::Token rawAnswers = 0;
};

TEST_F(GameClientContractTest, SignInProfileRegistrationAndABadgeAwardedOnce) {
    FollowTheSignInChain(true);
    WebComms::BasicLogin(kEmail, kPassword);
    ASSERT_TRUE(StepUntil([&] { return !callbacks.eventAnswers.empty(); }));
    ASSERT_TRUE(StepUntilIdle());

    EXPECT_THAT(callbacks.calls,
                ElementsAre("HandleLoginRequestResponse(false,200,10500)", "AdsLogIn",
                            "HandleGetProfileResponse(false,200,10600)", "SendBadgeEvent", "ParseEventReturnData"));
    EXPECT_TRUE(WebComms::LoggedIn());
    EXPECT_EQ(CurrentTrellan::emailAddr, kEmail);
    EXPECT_EQ(CurrentTrellan::firstName, "Ana");
    EXPECT_EQ(CurrentTrellan::zipCode, "10001");
    EXPECT_EQ(CurrentTrellan::trid, trid);
    EXPECT_EQ(WebComms::registerGameCode, 10700);
    // The request log names each call's result, also for the game's compressed answers.
    EXPECT_TRUE(StepUntil([&] {
        const auto lines = LogLines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("POST /trellans/event 200 code=10800") != l.npos;
        });
    }));

    const json award = json::parse(callbacks.eventAnswers[0]);
    ASSERT_EQ(award["data"].size(), 1u);
    const json& badge = award["data"][0]["badge"];
    EXPECT_EQ(badge["title"], "Bronze Grader");
    EXPECT_EQ(badge["title_sp"], "Nivelador de bronce");
    EXPECT_EQ(badge["description_sp"], "Termina un nivel con la nota Perfecto.");
    const std::string image = badge["image"];
    ASSERT_EQ(image, Url() + "/pictures/badges/bronzeBadge.png");
    // The picture is there, as the badge controller downloads it: a plain GET without headers.
    httplib::Client pictures("127.0.0.1", PlatformInstance::server->port());
    const auto png = pictures.Get("/pictures/badges/bronzeBadge.png");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->body.substr(1, 3), "PNG");

    // Registering again is answered as repeated and still leads to the badge event, which
    // reports bronze again: nothing is awarded a second time.
    WebComms::RegisterGame();
    ASSERT_TRUE(StepUntil([&] { return callbacks.eventAnswers.size() == 2; }));
    EXPECT_EQ(WebComms::registerGameCode, 10705);
    EXPECT_EQ(json::parse(callbacks.eventAnswers[1])["data"], json::array());
}

TEST_F(GameClientContractTest, RefreshRotatesAndTheOldRefreshTokenIsRefused) {
    SignInThroughTheClient();
    const std::string firstAccess = WebComms::accessToken, firstRefresh = WebComms::refreshToken;
    callbacks.calls.clear();

    // The automatic sign-in: refresh with the stored pair, then the profile with the same access token.
    WebComms::RequestRefreshToken();
    ASSERT_TRUE(StepUntil([&] { return Called("HandleGetProfileResponse(false,200,10600)"); }));
    ASSERT_TRUE(StepUntilIdle());
    const json rotated = Answer(WebComms::refreshHash);
    ASSERT_EQ(rotated["code"], 10900);
    EXPECT_NE(rotated["data"]["refreshToken"], firstRefresh);
    // The client takes the new pair over, so the next start presents a live refresh token.
    EXPECT_EQ(WebComms::accessToken, rotated["data"]["accessToken"]);
    EXPECT_EQ(WebComms::refreshToken, rotated["data"]["refreshToken"]);

    // The old refresh token a second time is refused.
    callbacks.calls.clear();
    WebComms::accessToken = firstAccess;
    WebComms::refreshToken = firstRefresh;
    WebComms::RequestRefreshToken();
    ASSERT_TRUE(StepUntil([&] { return !callbacks.calls.empty(); }));
    EXPECT_THAT(callbacks.calls, ElementsAre("HandleRequestRefreshTokenResponse(false,200,10904)"));
    EXPECT_EQ(WebComms::eventCode, 10904);

    // The pair from the answer works.
    callbacks.calls.clear();
    WebComms::accessToken = rotated["data"]["accessToken"];
    WebComms::refreshToken = rotated["data"]["refreshToken"];
    WebComms::RequestRefreshToken();
    ASSERT_TRUE(StepUntil([&] { return Called("HandleGetProfileResponse(false,200,10600)"); }));
    EXPECT_EQ(firstAccess.size(), 64u);
}

TEST_F(GameClientContractTest, SignInFailuresReachTheOverlayWithTheirCodes) {
    const struct {
        const char* email;
        const char* password;
        const char* call;
    } cases[] = {
        {"nobody@example.test", kPassword, "HandleLoginRequestResponse(false,200,10503)"},
        {kEmail, "wrong password", "HandleLoginRequestResponse(false,200,10504)"},
        {"", "", "HandleLoginRequestResponse(false,200,10503)"},
    };
    for (const auto& c : cases) {
        callbacks.calls.clear();
        WebComms::BasicLogin(c.email, c.password);
        ASSERT_TRUE(StepUntil([&] { return !callbacks.calls.empty(); })) << c.call;
        EXPECT_THAT(callbacks.calls, ElementsAre(c.call));
        EXPECT_EQ(WebComms::accessToken, "") << "a failed sign-in's empty data clears the token";
    }
    // Four more wrong passwords (five in a row) lock the account, and the code says so.
    for (int i = 0; i < 4; ++i) {
        callbacks.calls.clear();
        WebComms::BasicLogin(kEmail, "wrong password");
        ASSERT_TRUE(StepUntil([&] { return !callbacks.calls.empty(); }));
    }
    EXPECT_THAT(callbacks.calls, ElementsAre("HandleLoginRequestResponse(false,200,10505)"));
    EXPECT_EQ(Answer(WebComms::authHash)["retryAfter"], 30);
}

TEST_F(GameClientContractTest, AWrongApiKeyIsRefused) {
    Settings().apiKey = "not-the-key-0123456789";
    WebComms::BasicLogin(kEmail, kPassword);
    ASSERT_TRUE(StepUntil([&] { return !callbacks.calls.empty(); }));
    EXPECT_THAT(callbacks.calls, ElementsAre("HandleLoginRequestResponse(false,403,0)"));
    EXPECT_EQ(Answer(WebComms::authHash)["code"], 403);
}

TEST_F(GameClientContractTest, MalformedBodiesGetClearCodesAndTheServiceGoesOn) {
    SignInThroughTheClient();
    // An event text that breaks the body's JSON, spliced in by the client as it is.
    WebComms::SendBadgeEvent(R"("events":[{"event":)");
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(WebComms::eventCode, 10801);
    EXPECT_THAT(Answer(WebComms::eventHash)["error"].get<std::string>(), HasSubstr("not valid JSON"));
    EXPECT_EQ(callbacks.eventAnswers.size(), 1u) << "no badges taken over";

    // Requests the client can queue by hand: an empty payload is sent as {}, a list is no object.
    const std::string empty =
        AWSWrapper::ApiCall(AWSRequestModel("/trellans/getprofile", "", {}, "", "POST", false, ""));
    const std::string list =
        AWSWrapper::ApiCall(AWSRequestModel("/trellans/registergame", "", {}, "[1]", "POST", false, ""));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(Answer(empty)["code"], 10601);
    EXPECT_EQ(Answer(list)["code"], 10701);

    WebComms::SendBadgeEvent(BadgeEvents(false, false, false));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(WebComms::eventCode, 10800);
}

TEST_F(GameClientContractTest, AnAdIsChosenByTheProfilesZipCode) {
    SignInThroughTheClient();
    WebComms::SendGetAdRequest("FullScreenAd_A");
    ASSERT_TRUE(StepUntil([&] { return !callbacks.adData.empty(); }));
    const json& ad = callbacks.adData[0];
    EXPECT_EQ(ad["adid"], "FullScreenAd_A");
    EXPECT_THAT(ad["Text"].get<std::string>(), HasSubstr("Harbor Aggregates"));  // zip 10001
    EXPECT_EQ(ad["URL"], Url() + "/pictures/ads/harbor-1.png");
    EXPECT_EQ(ad["URL2"], Url() + "/pictures/ads/harbor-2.png");
    httplib::Client pictures("127.0.0.1", PlatformInstance::server->port());
    EXPECT_EQ(pictures.Get("/pictures/ads/harbor-2.png")->status, 200);
    EXPECT_EQ(pictures.Get("/sponsors/harbor")->status, 200);
}

TEST_F(GameClientContractTest, ACertificateEmailLandsInTheOutbox) {
    SignInThroughTheClient();
    WebComms::SendCertificateEmailAll(CurrentTrellan::emailAddr, CurrentTrellan::firstName, CurrentTrellan::trid);
    ASSERT_TRUE(StepUntil([&] { return Called("EmailSentSuccessfully"); }));
    std::vector<std::filesystem::path> mails;
    for (const auto& entry : std::filesystem::directory_iterator(outbox.folder())) mails.push_back(entry.path());
    ASSERT_EQ(mails.size(), 1u);
    std::ifstream in(mails[0]);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_THAT(text.str(), HasSubstr("To: ana@example.test"));
    EXPECT_THAT(text.str(), HasSubstr("Tessvale"));

    // Another player's id with this address is refused.
    WebComms::SendCertificateEmail(CurrentTrellan::emailAddr, "Ana", "tr0000000000000000");
    ASSERT_TRUE(StepUntil([&] { return Called("EmailFailed"); }));
    EXPECT_EQ(WebComms::eventCode, 12203);
}

}  // namespace
}  // namespace devplatform
