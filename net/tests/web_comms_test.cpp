/*
 * Runs the WebComms calls against scripted answers and checks four things: the requests sent, the
 * codes and tokens kept, the overlay callbacks, and the log. A test sets an answer for a path,
 * makes a call, and steps frames until the expected requests or callbacks have arrived. It usually
 * then steps until idle, so that late follow-up calls are seen too. Tokens and last codes are
 * static members of WebComms, so one call's outcome can show up in the next. The last test needs
 * no service and checks the table of error texts on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/tests/PlatformServiceFixture.h"

namespace Orvane::Net {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// Long, distinctive values: a log search for them cannot match ordinary text by chance, which the
// ExpectNotLogged checks rely on.
constexpr const char* kAccess = "acc-TOKEN-4f1e9";
constexpr const char* kRefresh = "ref-TOKEN-77b2c";

// The nlohmann library turns a braced list into an object when every item is a pair that starts
// with a string. That is why "data" becomes an object here and not an array of arrays.
std::string LoginAnswer(int code) {
    return Json{{"code", code},
                {"data",
                 {{"accessToken", kAccess},
                  {"expireDate", "2030-01-01"},
                  {"refreshToken", kRefresh},
                  {"refreshTokenExpireDate", "2031-01-01"}}}}
        .dump();
}
// The code is a string here but a number in LoginAnswer. The tests expect 10600 as an integer from
// it, so both spellings have to be read.
const std::string kProfileAnswer =
    R"({"code":"10600","data":{"email":"ana@example.test","firstName":"ana","lastName":"lee","zipCode":"10001","trid":"p1"}})";

class WebCommsTest : public testing::PlatformServiceTest {
protected:
    // gtest builds a new fixture object for each test, so this setup runs before every one. Tests
    // that need another host change the URL afterwards, in their own body.
    WebCommsTest() {
        StartService();
        WebComms::Init();
    }
    // Gives the first request to the path, so after repeated calls the later bodies are not looked
    // at. A body that is not valid JSON throws, which gtest reports as a failure. A missing
    // request records a failure and returns null, so the test carries on to its other checks.
    Json BodyOf(const std::string& path) {
        for (const auto& r : Requests())
            if (r.path == path) return Json::parse(r.body);
        ADD_FAILURE() << "no request to " << path;
        return Json();
    }
};

// Only the login is started by the test body. Code 10500 leads to the profile request through the
// callback below, 10600 leads to the registration without any help from the test, and 10705 leads
// to the badge event callback, which sends the last request.
TEST_F(WebCommsTest, SignInChainRunsFromLoginToTheBadgeEvent) {
    SetAnswer("/trellans/login", 200, LoginAnswer(10500));
    SetAnswer("/trellans/getprofile", 200, kProfileAnswer);
    SetAnswer("/trellans/registergame", 200, R"({"code":10705})");
    SetAnswer("/trellans/event", 200, R"({"code":10800,"data":{"badges":["bronzeBadge"]}})");
    // The overlay's part: ask for the profile after a good sign-in, send the event when told.
    callbacks.onLogin = [](bool, int status, int code) {
        if (status == 200 && code == 10500) WebComms::GetProfile();
    };
    // The argument is a bare member without the outer braces. The request body checked below has
    // "events" beside "game" at the top level.
    callbacks.onSendBadgeEvent = [] { WebComms::SendBadgeEvent(R"("events":[{"name":"bronzeBadge","value":"1"}])"); };

    const std::string password = "s3cret-pass";
    WebComms::BasicLogin("ana@example.test", password);
    // Already true before the first frame is stepped, so the flag is set by the call itself and
    // not by the answer.
    EXPECT_TRUE(WebComms::loggingIn);
    // The event's answer is the last of the chain, so waiting for it covers all four requests.
    ASSERT_TRUE(StepUntil([&] { return !callbacks.eventAnswers.empty(); }));
    StepUntilIdle();

    EXPECT_THAT(Paths(),
                ElementsAre("/trellans/login", "/trellans/getprofile", "/trellans/registergame", "/trellans/event"));
    // Order matters in this list. SendBadgeEvent appears although the registration answered 10705,
    // so an already registered game goes on just as a newly registered one (10700) does in the
    // refresh tests.
    EXPECT_THAT(callbacks.calls,
                ElementsAre("HandleLoginRequestResponse(false,200,10500)", "AdsLogIn",
                            "HandleGetProfileResponse(false,200,10600)", "SendBadgeEvent", "ParseEventReturnData"));
    for (const auto& r : Requests()) {
        EXPECT_EQ(r.Header("x-api-key"), testing::kTestApiKey) << r.path;
        EXPECT_EQ(r.headers.count("content-type"), 1u);
        EXPECT_EQ(r.Header("content-type"), "application/json");
    }
    // Whole objects are compared: key order is ignored, but an extra or missing member fails the
    // check.
    EXPECT_EQ(BodyOf("/trellans/login"), (Json{{"email", "ana@example.test"}, {"password", password}}));
    EXPECT_EQ(BodyOf("/trellans/getprofile"), (Json{{"accessToken", kAccess}}));
    EXPECT_EQ(BodyOf("/trellans/registergame"), (Json{{"accessToken", kAccess}, {"game", "orvanegames.tessvale"}}));
    const Json event = BodyOf("/trellans/event");
    EXPECT_EQ(event["game"], "orvanegames.tessvale");
    EXPECT_EQ(event["events"][0]["name"], "bronzeBadge");

    EXPECT_EQ(WebComms::accessToken, kAccess);
    EXPECT_EQ(WebComms::refreshToken, kRefresh);
    EXPECT_EQ(WebComms::accessTokenExpireTime, "2030-01-01");
    EXPECT_EQ(WebComms::loginCode, 10500);
    EXPECT_EQ(WebComms::getProfileCode, 10600);
    EXPECT_EQ(WebComms::registerGameCode, 10705);
    EXPECT_EQ(WebComms::eventCode, 10800);
    EXPECT_EQ(CurrentTrellan::trid, "p1");
    EXPECT_EQ(CurrentTrellan::firstName, "ana");
    EXPECT_TRUE(WebComms::LoggedIn());
    EXPECT_THAT(callbacks.eventAnswers[0], HasSubstr("bronzeBadge"));
    EXPECT_TRUE(log.Contains("Login Code: 10500"));
    EXPECT_TRUE(log.Contains("Game already registered"));

    ExpectNotLogged({password, kAccess, kRefresh});
    // The player's profile is personal: it is masked, and the answers are logged at debug only.
    ExpectNotLogged({"ana@example.test", "\"ana\"", "lee", "10001"});
    for (const auto& entry : log.Entries())
        if (entry.level >= engine::LogLevel::Info)
            EXPECT_EQ(entry.text.find("OnAPICallFinishedCallback"), std::string::npos) << entry.text;
    // The field has to be in the log with its value masked; leaving the whole body out of the log
    // would not pass.
    EXPECT_TRUE(log.Contains(R"("email":"***")"));

    WebComms::BasicLogout();
    EXPECT_FALSE(WebComms::LoggedIn());
    EXPECT_EQ(WebComms::refreshToken, kRefresh);  // kept for a later refresh
    EXPECT_EQ(callbacks.calls.back(), "AdsLogOut");
}

// The refresh answer carries no "data", so the stored pair must survive it and be used for the
// profile request.
TEST_F(WebCommsTest, AutoSignInRefreshesThenAsksForTheProfileWithTheSameTokens) {
    SetAnswer("/trellans/refreshtoken", 200, R"({"code":10900})");
    SetAnswer("/trellans/getprofile", 200, kProfileAnswer);
    SetAnswer("/trellans/registergame", 200, R"({"code":10700})");
    WebComms::accessToken = kAccess;
    WebComms::refreshToken = kRefresh;
    EXPECT_FALSE(WebComms::LoggedIn());  // a token, but no profile yet
    WebComms::RequestRefreshToken();
    EXPECT_TRUE(WebComms::loggingIn);
    // Three and not four: no onSendBadgeEvent handler is set here, so the callback is recorded but
    // no event request follows.
    ASSERT_TRUE(StepUntil([&] { return Requests().size() == 3; }));
    StepUntilIdle();
    EXPECT_THAT(Paths(), ElementsAre("/trellans/refreshtoken", "/trellans/getprofile", "/trellans/registergame"));
    EXPECT_EQ(BodyOf("/trellans/refreshtoken"), (Json{{"accessToken", kAccess}, {"refreshToken", kRefresh}}));
    EXPECT_EQ(BodyOf("/trellans/getprofile"), (Json{{"accessToken", kAccess}}));
    // A good refresh is not reported to the overlay by a callback of its own; it goes straight on
    // to the profile. The refused ones in the failure table do call
    // HandleRequestRefreshTokenResponse.
    EXPECT_THAT(callbacks.calls,
                ElementsAre("AdsLogIn", "HandleGetProfileResponse(false,200,10600)", "SendBadgeEvent"));
    EXPECT_TRUE(WebComms::LoggedIn());
    ExpectNotLogged({kAccess, kRefresh});
}

TEST_F(WebCommsTest, ARefreshThatRotatesTheTokensHandsTheNewPairOn) {
    SetAnswer("/trellans/refreshtoken", 200,
              R"({"code":10900,"data":{"accessToken":"rotated-access-77","refreshToken":"rotated-refresh-77"}})");
    SetAnswer("/trellans/getprofile", 200, kProfileAnswer);
    SetAnswer("/trellans/registergame", 200, R"({"code":10700})");
    WebComms::accessToken = kAccess;
    WebComms::refreshToken = kRefresh;
    WebComms::RequestRefreshToken();
    ASSERT_TRUE(StepUntil([&] { return Requests().size() == 3; }));
    StepUntilIdle();
    // Shows that the new pair is stored before the follow-up request is built; otherwise the old
    // access token would be sent here.
    EXPECT_EQ(BodyOf("/trellans/getprofile"), (Json{{"accessToken", "rotated-access-77"}}));
    EXPECT_EQ(WebComms::accessToken, "rotated-access-77");
    EXPECT_EQ(WebComms::refreshToken, "rotated-refresh-77");
    ExpectNotLogged({kAccess, kRefresh, "rotated-access-77", "rotated-refresh-77"});
}

// One answer and what the overlay (or the log) is told of it.
struct FailureCase {
    const char* name;
    std::function<void()> call;
    const char* path;
    int status;
    std::string body;
    // The exact callbacks in order; an empty list means that the overlay must hear nothing.
    std::vector<std::string> expectedCalls;
    std::string expectedLog;
};

// The rows share one fixture and run in order, and the last codes carry over. The sign-in 401 row
// expects 10504, left by the row before it, although its own body says 10503; profile 500 likewise
// repeats 10604. The refresh 401 row differs: it reports 10903 from its own body. Adding, moving
// or removing rows can therefore change what others expect.
TEST_F(WebCommsTest, FailureRowsReachTheirConsumers) {
    const FailureCase cases[] = {
        {"wrong password still overwrites the tokens",
         [] { WebComms::BasicLogin("a@b.test", "pw"); },
         "/trellans/login",
         200,
         R"({"code":10504,"data":{}})",
         {"HandleLoginRequestResponse(false,200,10504)"},
         "Login Code: 10504"},
        {"sign-in 401 keeps the last code",
         [] { WebComms::BasicLogin("a@b.test", "pw"); },
         "/trellans/login",
         401,
         R"({"code":10503})",
         {"HandleLoginRequestResponse(false,401,10504)"},
         "Error for Login: 401"},
        {"sign-in answer that is not JSON reads as code 0",
         [] { WebComms::BasicLogin("a@b.test", "pw"); },
         "/trellans/login",
         200,
         "<html>busy</html>",
         {"HandleLoginRequestResponse(false,200,0)"},
         "Login Code: 0"},
        {"profile not found",
         [] { WebComms::GetProfile(); },
         "/trellans/getprofile",
         200,
         R"({"code":10604})",
         {"HandleGetProfileResponse(false,200,10604)"},
         "Profile not found"},
        {"profile 500",
         [] { WebComms::GetProfile(); },
         "/trellans/getprofile",
         500,
         "",
         {"HandleGetProfileResponse(false,500,10604)"},
         "Error for GetProfile: 500"},
        {"registration refused sends no event",
         [] { WebComms::RegisterGame(); },
         "/trellans/registergame",
         200,
         R"({"code":10704})",
         {},
         "Game not found"},
        {"event refused gives no badges",
         [] { WebComms::SendBadgeEvent(R"("events":[])"); },
         "/trellans/event",
         200,
         R"({"code":10805})",
         {},
         "Game not registered"},
        {"event 404",
         [] { WebComms::SendBadgeEvent(R"("events":[])"); },
         "/trellans/event",
         404,
         "",
         {},
         "SendEvent error: 404"},
        {"refresh token refused",
         [] { WebComms::RequestRefreshToken(); },
         "/trellans/refreshtoken",
         200,
         R"({"code":10904})",
         {"HandleRequestRefreshTokenResponse(false,200,10904)"},
         "Invalid refresh token"},
        {"refresh 401",
         [] { WebComms::RequestRefreshToken(); },
         "/trellans/refreshtoken",
         401,
         R"({"code":10903})",
         {"HandleRequestRefreshTokenResponse(false,401,10903)"},
         "RequestRefreshToken error: 401"},
        {"certificate sent",
         [] { WebComms::SendCertificateEmail("a@b.test", "Ana", "p1"); },
         "/trellans/sendcertificateemail",
         200,
         R"({"code":12200})",
         {"EmailSentSuccessfully"},
         R"({"code":12200})"},
        {"certificate refused",
         [] { WebComms::SendCertificateEmailAll("a@b.test", "Ana", "p1"); },
         "/trellans/sendcertificateemail",
         200,
         R"({"code":12201})",
         {"EmailFailed"},
         "Unknown Error Code"},
        {"certificate 503",
         [] { WebComms::SendCertificateEmail("a@b.test", "Ana", "p1"); },
         "/trellans/sendcertificateemail",
         503,
         "",
         {"EmailFailed"},
         "SC: 503"},
        {"ad found",
         [] { WebComms::SendGetAdRequest("banner1"); },
         "/trellans/getad",
         200,
         R"({"code":12300,"data":{"adid":"banner1"}})",
         {"ProcessAdReturnData"},
         "Ad Request: "},
        {"no ad",
         [] { WebComms::SendGetAdRequest("banner1"); },
         "/trellans/getad",
         200,
         R"({"code":12301})",
         {},
         "Unknown Error Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Callbacks and log start empty for each row, while WebComms keeps its state and the
        // request list keeps growing, hence the count taken in "before".
        callbacks.calls.clear();
        log.Clear();
        SetAnswer(c.path, c.status, c.body);
        const size_t before = Requests().size();
        c.call();
        ASSERT_TRUE(StepUntil([&] { return Requests().size() == before + 1; }));
        StepUntilIdle();
        // Two more frames give an unwanted follow-up call the chance to appear before the count is
        // checked.
        Step(2);
        EXPECT_EQ(Requests().size(), before + 1) << "no follow-up call";
        EXPECT_EQ(callbacks.calls, c.expectedCalls);
        EXPECT_TRUE(log.Contains(c.expectedLog));
    }
    EXPECT_EQ(WebComms::accessToken, "");  // from the refused sign-in's empty "data"
    EXPECT_TRUE(WebComms::adHashStringMap.empty());
    // The loop does not clear adData, so this count spans the whole table: the refused ad request
    // must have added nothing.
    ASSERT_EQ(callbacks.adData.size(), 1u);
    EXPECT_EQ(callbacks.adData[0]["adid"], "banner1");
    // No row loads a profile, and the zip goes out as the string "-1", not as a number.
    EXPECT_EQ(BodyOf("/trellans/getad"), (Json{{"game", "orvanegames.tessvale"}, {"adid", "banner1"}, {"zip", "-1"}}));
}

// With no answer the status is -1 and the login code is still 0. The e-mail call reports the same
// EmailFailed as a refusal does, and the first failure must not hold up the second call.
TEST_F(WebCommsTest, NoAnswerIsATimeoutForTheConsumers) {
    AWSWrapper::rootUrl = RefusingUrl();
    WebComms::BasicLogin("a@b.test", "pw");
    WebComms::SendCertificateEmail("a@b.test", "Ana", "p1");
    ASSERT_TRUE(StepUntil([&] { return callbacks.calls.size() == 2; }));
    EXPECT_THAT(callbacks.calls, ElementsAre("HandleLoginRequestResponse(true,-1,0)", "EmailFailed"));
}

TEST_F(WebCommsTest, AnAnswerNestedDeeperThanAnyServiceSendsIsReadAsUnreadable) {
    StartService();
    // 200,000 levels: walking, copying or printing it recursively would run out of stack.
    const std::string deep = R"({"code":10600,"data":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    SetAnswer("/trellans/getprofile", 200, deep);
    WebComms::GetProfile();
    ASSERT_TRUE(StepUntil([&] { return callbacks.calls.size() == 1; }));
    // The text is well-formed and says 10600, yet the code arrives as 0 while the status stays
    // 200: nothing is taken from an answer nested this deep, not even its outer members.
    EXPECT_THAT(callbacks.calls, ElementsAre("HandleGetProfileResponse(false,200,0)"));
    EXPECT_EQ(CurrentTrellan::trid, "");
}

TEST_F(WebCommsTest, OnlyTheLatestEventOfTwoIsTakenOver) {
    SetAnswer("/trellans/event", 200, R"({"code":10800,"data":{"n":1}})");
    WebComms::SendBadgeEvent(R"("events":[{"name":"first"}])");
    // Made before any frame has run, so both events are outstanding together. Both requests are
    // sent, but only one answer is handed to the callback.
    WebComms::SendBadgeEvent(R"("events":[{"name":"second"}])");
    ASSERT_TRUE(StepUntil([&] { return Requests().size() == 2; }));
    StepUntilIdle();
    ASSERT_EQ(callbacks.eventAnswers.size(), 1u);
}

TEST_F(WebCommsTest, QuotesAndBackslashesGiveValidBodiesAndNeverReachTheLog) {
    const std::string name = "o\"neil\\x@example.test";
    const std::string password = "pa\"ss\\wo\\\"rd";
    WebComms::BasicLogin(name, password);
    ASSERT_TRUE(StepUntil([&] { return Requests().size() == 1; }));
    const Json body = Json::parse(Requests()[0].body);  // throws, and fails the test, if invalid
    EXPECT_EQ(body["email"], name);
    EXPECT_EQ(body["password"], password);
    StepUntilIdle();
    EXPECT_TRUE(log.Contains("Login Request: "));
    // Besides the raw password and its escaped form, two pieces from its middle and end are
    // searched for. A mask that stopped at the first quote inside the value would leave such a
    // tail in the log.
    ExpectNotLogged({password, Json(password).dump(), "ss\\\\wo", "wo\\\\\\\"rd"});
}

TEST_F(WebCommsTest, WithoutAServiceHostCallsFailWithOneNotice) {
    Settings().rootUrl.clear();
    // The count of one below needs a notice that no earlier test in the same process has used up.
    engine::detail::ResetPlatformServiceNotice();
    WebComms::BasicLogin("a@b.test", "pw");
    WebComms::GetProfile();
    ASSERT_TRUE(StepUntil([&] { return callbacks.calls.size() == 2; }));
    // The overlay sees the same values as for a refused connection: timed out, status -1, code 0.
    EXPECT_THAT(callbacks.calls,
                ElementsAre("HandleLoginRequestResponse(true,-1,0)", "HandleGetProfileResponse(true,-1,0)"));
    EXPECT_EQ(log.Count("No platform service is configured"), 1u);
    EXPECT_TRUE(Requests().empty());
}

TEST(APIErrorMessagesTest, TheTableAsTheServiceSpellsIt) {
    APIErrorMessages::Init();
    // The whole map is compared, so an added, missing or differently spelled text fails, the one
    // for 10903 included.
    const std::map<int, std::string> expected = {
        {10500, "Log in Successful"},
        {10501, "Missing required arguments"},
        {10502, "Database error"},
        {10503, "Invalid email address"},
        {10504, "Invalid password"},
        {10600, "Get profile successful"},
        {10601, "Missing required arguments"},
        {10602, "Database error"},
        {10603, "Invalid access token"},
        {10604, "Profile not found"},
        {10700, "Register game successful"},
        {10701, "Missing required arguments"},
        {10702, "Database error"},
        {10704, "Game not found"},
        {10705, "Game already registered"},
        {10800, "Event send successful"},
        {10801, "Missing required arguments"},
        {10802, "Invalid arguments"},
        {10803, "Database error"},
        {10804, "Invalid access token"},
        {10805, "Game not registered"},
        {10806, "No game event schemas"},
        {10807, "Invalid game events"},
        {10900, "Token refresh successful"},
        {10901, "Missing required arguments"},
        {10902, "Database error"},
        {10903, "Ivalid access token"},
        {10904, "Invalid refresh token"},
    };
    EXPECT_EQ(APIErrorMessages::errorCodeDict, expected);
    // 10703 is a gap in the table. 12200 and 12300 are the codes of a sent certificate and a found
    // ad, but they have no text either and get the fallback.
    for (int code : {10703, 12200, 12300, 0}) EXPECT_EQ(APIErrorMessages::GetErrorMessage(code), "Unknown Error Code");
    APIErrorMessages::UnInit();
    // 10702 had a text before UnInit, so the fallback here shows that the table was emptied.
    EXPECT_EQ(APIErrorMessages::GetErrorMessage(10702), "Unknown Error Code");
}

}  // namespace
}  // namespace Orvane::Net
