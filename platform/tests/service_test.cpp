// The calls' logic without HTTP: sign-in codes and the lock-out, token refresh, registration,
// events and badges, ads, certificate and reset e-mails.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/tests/ServiceFixture.h"

namespace devplatform {
namespace {

using ::testing::HasSubstr;
using json = nlohmann::json;
using testing::kGame;
using testing::kPassword;
using testing::ServiceTest;

// A missing folder gives an empty list instead of the exception `directory_iterator` would throw,
// so a test can assert that no mail was written before the folder exists. The order of the entries
// is unspecified, which is why the tests assert a size of 1 before they use `files[0]`.
std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

// Copies the whole file through its stream buffer, line ends included on POSIX systems; the
// certificate test looks for "\r\n" in the result. A file that cannot be opened reads as an empty
// string, so the caller's text checks fail rather than this function.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cases share one account and run in order. Only one of them is a wrong password for it, well
// short of the fifth that locks, so the last case can still sign in.
TEST_F(ServiceTest, SignInAnswersTheContractsCodes) {
    AddAccount("ana@example.test");
    // A missing or non-string member answers 10501, and so does an overlong address (here 300 + 7
    // = 307 characters). A string of normal length that is no address answers 10503, the same as
    // an address without an account. The last case shows that outer spaces and letter case do not
    // matter.
    const struct {
        json body;
        int code;
    } cases[] = {
        {{{"password", kPassword}}, 10501},
        {{{"email", "ana@example.test"}}, 10501},
        {{{"email", 5}, {"password", kPassword}}, 10501},
        {{{"email", std::string(300, 'a') + "@x.test"}, {"password", kPassword}}, 10501},
        {{{"email", "not an address"}, {"password", kPassword}}, 10503},
        {{{"email", "bob@example.test"}, {"password", kPassword}}, 10503},
        {{{"email", "ana@example.test"}, {"password", "wrong password"}}, 10504},
        {{{"email", "  Ana@Example.TEST "}, {"password", kPassword}}, 10500},
    };
    for (const auto& c : cases) {
        const Answer answer = service.Login(c.body);
        EXPECT_EQ(answer.code, c.code) << c.body.dump();
        // Each refusal must also carry an "error" member beside its code; the successful case is
        // left out.
        if (c.code != 10500) EXPECT_TRUE(answer.extra.contains("error")) << c.body.dump();
    }
    const json data = service.Login({{"email", "ana@example.test"}, {"password", kPassword}}).data;
    for (const char* member : {"accessToken", "expireDate", "refreshToken", "refreshTokenExpireDate"})
        EXPECT_TRUE(data[member].is_string()) << member;
    // An access token lives 24 * 3600 = 86400 seconds, counted from the fixture's `now`, which the
    // tests move by hand; that makes an exact comparison possible.
    EXPECT_EQ(data["expireDate"], IsoTime(now + std::int64_t{24} * 3600));
}

// Walks one account through the lock-out by moving `now`: four wrong passwords are merely refused,
// the fifth locks for 30 seconds, and the next wrong one after that locks for 60.
TEST_F(ServiceTest, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    AddAccount("ana@example.test");
    auto login = [&](const std::string& password) {
        return service.Login({{"email", "ana@example.test"}, {"password", password}});
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("wrong").code, 10504) << i;
    // The fifth wrong password already answers with the lock's code, not with 10504 followed by a
    // lock on the next try.
    const Answer locked = login("wrong");
    EXPECT_EQ(locked.code, 10505);
    EXPECT_EQ(locked.extra["retryAfter"], 30);
    // While locked even the right password is refused, without being checked.
    EXPECT_EQ(login(kPassword).code, 10505);
    now += 29;
    // 30 - 29 leaves 1 second, so the right password tried during the lock has not lengthened it.
    EXPECT_EQ(login(kPassword).extra["retryAfter"], 1);
    // Now exactly 30 seconds have passed. The lock is over at that instant: the next password is
    // checked again, and only its being wrong brings a new lock.
    now += 1;
    // After the lock, each further wrong password locks again, for twice as long.
    const Answer again = login("wrong");
    EXPECT_EQ(again.code, 10505);
    EXPECT_EQ(again.extra["retryAfter"], 60);
    now += 60;
    // Again tried at the exact end of the lock, 60 seconds on, where the right password is
    // accepted.
    EXPECT_EQ(login(kPassword).code, 10500);
    // A good sign-in starts the count again.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("wrong").code, 10504) << i;
    // Had the count of wrong passwords survived the good sign-in, the four tries above would have
    // answered 10505, and so would this one.
    EXPECT_EQ(login(kPassword).code, 10500);
    // The lock is per account.
    AddAccount("bob@example.test");
    EXPECT_EQ(service.Login({{"email", "bob@example.test"}, {"password", kPassword}}).code, 10500);
}

// Follows one sign-in through two refreshes. The refused calls in between must not use up the new
// refresh token, because the last call still needs it.
TEST_F(ServiceTest, RefreshRotatesThePairAndRefusesTheOldRefreshToken) {
    AddAccount("ana@example.test");
    const json first = SignIn("ana@example.test");
    const Answer rotated =
        service.RefreshToken({{"accessToken", first["accessToken"]}, {"refreshToken", first["refreshToken"]}});
    ASSERT_EQ(rotated.code, 10900);
    EXPECT_NE(rotated.data["accessToken"], first["accessToken"]);
    EXPECT_NE(rotated.data["refreshToken"], first["refreshToken"]);

    // The first access token is still known, so the refusal concerns the refresh token, which the
    // rotation has used up.
    EXPECT_EQ(
        service.RefreshToken({{"accessToken", first["accessToken"]}, {"refreshToken", first["refreshToken"]}}).code,
        10904);
    // The refresh token here is the valid one, but an unknown access token is refused first, with
    // its own code.
    EXPECT_EQ(service.RefreshToken({{"accessToken", "feed"}, {"refreshToken", rotated.data["refreshToken"]}}).code,
              10903);
    // A missing member has a code of its own, apart from those for wrong tokens.
    EXPECT_EQ(service.RefreshToken({{"accessToken", first["accessToken"]}}).code, 10901);
    // Both access tokens work until they expire (the game asks for the profile with the one it had).
    for (const json& token : {first["accessToken"], rotated.data["accessToken"]})
        EXPECT_EQ(service.GetProfile({{"accessToken", token}}).code, 10600);
    // Moves the clock to the very second the access tokens expire; a token is refused from that
    // second on, not one later.
    now += std::int64_t{24} * 3600;
    EXPECT_EQ(service.GetProfile({{"accessToken", first["accessToken"]}}).code, 10603);
    // An expired access token still identifies its sign-in for a refresh.
    EXPECT_EQ(service
                  .RefreshToken(
                      {{"accessToken", rotated.data["accessToken"]}, {"refreshToken", rotated.data["refreshToken"]}})
                  .code,
              10900);
}

TEST_F(ServiceTest, ProfileAndRegistration) {
    const std::string trid = AddAccount("ana@example.test");
    const std::string token = SignIn("ana@example.test")["accessToken"];
    const Answer profile = service.GetProfile({{"accessToken", token}});
    // Comparing the whole answer also fails on an extra member, so nothing more about the account
    // can slip into the profile unnoticed.
    EXPECT_EQ(profile.ToJson(), (json{{"code", 10600},
                                      {"data",
                                       {{"email", "ana@example.test"},
                                        {"firstName", "Ana"},
                                        {"lastName", "Lee"},
                                        {"zipCode", "10001"},
                                        {"trid", trid}}}}));
    // No token at all answers 10601, an unknown one 10603.
    EXPECT_EQ(service.GetProfile(json::object()).code, 10601);
    EXPECT_EQ(service.GetProfile({{"accessToken", "0123"}}).code, 10603);

    EXPECT_EQ(service.RegisterGame({{"accessToken", token}, {"game", kGame}}).code, 10700);
    // Registering twice is not repeated silently: it answers 10705, and the exact comparison shows
    // that the answer has no other member.
    EXPECT_EQ(service.RegisterGame({{"accessToken", token}, {"game", kGame}}).ToJson(), (json{{"code", 10705}}));
    // The remaining calls separate an unknown game (10704), an unknown token (10703) and a missing
    // game (10701).
    EXPECT_EQ(service.RegisterGame({{"accessToken", token}, {"game", "orvanegames.other"}}).code, 10704);
    EXPECT_EQ(service.RegisterGame({{"accessToken", "0123"}, {"game", kGame}}).code, 10703);
    EXPECT_EQ(service.RegisterGame({{"accessToken", token}}).code, 10701);
}

// Starts each test with a signed-in player registered for `kGame`, the state in which event calls
// are accepted.
class EventTest : public ServiceTest {
protected:
    // The order matters: signing in needs the account, and registering needs the token. Without
    // the registration, event calls would answer 10805.
    EventTest() {
        AddAccount("ana@example.test");
        token = SignIn("ana@example.test")["accessToken"];
        service.RegisterGame({{"accessToken", token}, {"game", kGame}});
    }
    Answer Send(const json& events) {
        return service.Event({{"accessToken", token}, {"game", kGame}, {"events", events}});
    }
    // Reports all three badges in one call, the incomplete ones with false. A false flag is a
    // valid event that is stored but awards nothing.
    static json BadgeEvents(bool bronze, bool silver, bool gold) {
        return json::array({{{"event", "bronzeBadgeChange"}, {"data", {{"bronzeBadgeCompleted", bronze}}}},
                            {{"event", "silverBadgeChange"}, {"data", {{"silverBadgeCompleted", silver}}}},
                            {{"event", "goldBadgeChange"}, {"data", {{"goldBadgeCompleted", gold}}}}});
    }
    std::string token;
};

TEST_F(EventTest, ABadgeThatBecomesCompleteIsAwardedOnceWithItsTextsAndPicture) {
    // Only bronze is complete, so of the three events just one yields an entry in the answer.
    const Answer first = Send(BadgeEvents(true, false, false));
    ASSERT_EQ(first.code, 10800);
    ASSERT_EQ(first.data.size(), 1u);
    EXPECT_EQ(first.data[0]["badge"], (json{{"title", "Bronze Grader"},
                                            {"description", "Finish one level with a Perfect grade."},
                                            {"title_sp", "Nivelador de bronce"},
                                            {"description_sp", "Termina un nivel con la nota Perfecto."},
                                            {"image", "http://platform.test/pictures/badges/bronzeBadge.png"}}));
    // The same report again succeeds with an empty array; "data" is present even when nothing is
    // new.
    EXPECT_EQ(Send(BadgeEvents(true, false, false)).ToJson(), (json{{"code", 10800}, {"data", json::array()}}));
    const Answer more = Send(BadgeEvents(true, true, true));
    // Bronze is reported complete once more but was awarded before, so only silver and gold come
    // back, in the order of their events.
    ASSERT_EQ(more.data.size(), 2u);
    EXPECT_EQ(more.data[0]["tag"], "silverBadge");
    EXPECT_EQ(more.data[1]["tag"], "goldBadge");
    // Three calls each carried a bronze event, so three are stored although the badge was awarded
    // once.
    EXPECT_EQ(service.store().ListEvents({.name = "bronzeBadgeChange"}).size(), 3u) << "every badge event is kept";
}

TEST_F(EventTest, DataEventsAreStored) {
    EXPECT_EQ(Send(json::array({{{"event", "scoreUpdate"}, {"data", {{"rating", "great"}}}}})).code, 10800);
    EXPECT_EQ(Send(json::array({{{"event", "appOpened"}, {"data", {{"opened", true}}}}})).code, 10800);
    const auto events = service.store().ListEvents({});
    ASSERT_EQ(events.size(), 2u);
    // The later call comes first: the list runs newest first even though the test does not move
    // `now` between the calls.
    EXPECT_EQ(events[1].name, "scoreUpdate");
    // The data is kept as compact JSON text, without spaces.
    EXPECT_EQ(events[1].dataJson, R"({"rating":"great"})");
    EXPECT_EQ(events[0].email, "ana@example.test");
}

// Codes for a refused event call: 10801 for a missing member, 10802 for a wrong type, 10804 for
// the token, 10806 for the game and 10807 for anything wrong inside the event list.
TEST_F(EventTest, BadEventCallsGetTheirCodes) {
    // A valid list, so that cases using it can only fail for their token or game.
    const json goodEvent = json::array({{{"event", "appOpened"}, {"data", {{"opened", true}}}}});
    const struct {
        const char* what;
        json body;
        int code;
    } cases[] = {
        {"no events", {{"accessToken", token}, {"game", kGame}}, 10801},
        {"events not an array", {{"accessToken", token}, {"game", kGame}, {"events", "x"}}, 10802},
        {"game not a string", {{"accessToken", token}, {"game", 3}, {"events", goodEvent}}, 10802},
        {"unknown token", {{"accessToken", "00ff"}, {"game", kGame}, {"events", goodEvent}}, 10804},
        {"unknown game", {{"accessToken", token}, {"game", "orvanegames.none"}, {"events", goodEvent}}, 10806},
        {"empty list", {{"accessToken", token}, {"game", kGame}, {"events", json::array()}}, 10807},
        {"no name", {{"accessToken", token}, {"game", kGame}, {"events", {{{"data", json::object()}}}}}, 10807},
        {"odd name",
         {{"accessToken", token}, {"game", kGame}, {"events", {{{"event", "a b"}, {"data", json::object()}}}}},
         10807},
        {"no data", {{"accessToken", token}, {"game", kGame}, {"events", {{{"event", "appOpened"}}}}}, 10807},
        {"nested data",
         {{"accessToken", token}, {"game", kGame}, {"events", {{{"event", "x"}, {"data", {{"a", {{"b", 1}}}}}}}}},
         10807},
        {"badge flag not a bool",
         {{"accessToken", token},
          {"game", kGame},
          {"events", {{{"event", "bronzeBadgeChange"}, {"data", {{"bronzeBadgeCompleted", "yes"}}}}}}},
         10807},
        {"unknown badge",
         {{"accessToken", token},
          {"game", kGame},
          {"events", {{{"event", "platinumBadgeChange"}, {"data", {{"platinumBadgeCompleted", true}}}}}}},
         10807},
    };
    for (const auto& c : cases) EXPECT_EQ(service.Event(c.body).code, c.code) << c.what;
    // Holds for all cases together, since no accepted call has been made in this test.
    EXPECT_TRUE(service.store().ListEvents({}).empty()) << "nothing of a refused call is stored";

    AddAccount("bob@example.test");
    const std::string bob = SignIn("bob@example.test")["accessToken"];
    // The same valid event from a signed-in player who has not registered the game: 10805, not the
    // code for an unknown game.
    EXPECT_EQ(service.Event({{"accessToken", bob}, {"game", kGame}, {"events", goodEvent}}).code, 10805);
}

TEST_F(ServiceTest, AdsByIdAndZipCode) {
    // Ads are asked for without an access token. For zip code 10001 the Harbor ad is chosen by its
    // first three digits, as the store's tests show.
    const Answer ad = service.GetAd({{"game", kGame}, {"adid", "FullScreenAd_A"}, {"zip", "10001"}});
    ASSERT_EQ(ad.code, 12300);
    EXPECT_EQ(ad.data["adid"], "FullScreenAd_A");
    EXPECT_EQ(ad.data["URL"], "http://platform.test/pictures/ads/harbor-1.png");
    EXPECT_EQ(ad.data["URL2"], "http://platform.test/pictures/ads/harbor-2.png");
    EXPECT_EQ(ad.data["SponsorURL"], "http://platform.test/sponsors/harbor");
    EXPECT_THAT(ad.data["Text"].get<std::string>(), HasSubstr("Harbor"));
    // An unknown ad (12304), an unknown game (12303) and a missing zip code (12301) each have
    // their own code.
    EXPECT_EQ(service.GetAd({{"game", kGame}, {"adid", "Nope"}, {"zip", "10001"}}).code, 12304);
    EXPECT_EQ(service.GetAd({{"game", "x"}, {"adid", "FullScreenAd_A"}, {"zip", "10001"}}).code, 12303);
    EXPECT_EQ(service.GetAd({{"game", kGame}, {"adid", "FullScreenAd_A"}}).code, 12301);
}

TEST_F(ServiceTest, ACertificateGoesToTheOutboxOnlyForThePlayersOwnAddress) {
    const std::string trid = AddAccount("ana@example.test");
    const std::string token = SignIn("ana@example.test")["accessToken"];
    // The registration must come first, or the event would be refused and the certificate would
    // have no bronze badge to name.
    service.RegisterGame({{"accessToken", token}, {"game", kGame}});
    service.Event({{"accessToken", token},
                   {"game", kGame},
                   {"events", {{{"event", "bronzeBadgeChange"}, {"data", {{"bronzeBadgeCompleted", true}}}}}}});

    // The trid is Ana's but the address is not, so the pair is refused even though the trid
    // exists.
    EXPECT_EQ(service
                  .SendCertificateEmail(
                      {{"email", "eve@example.test"}, {"firstName", "Eve"}, {"trid", trid}, {"gameID", "all"}})
                  .code,
              12203);
    EXPECT_EQ(service
                  .SendCertificateEmail(
                      {{"email", "ana@example.test"}, {"firstName", "Ana"}, {"trid", trid}, {"gameID", "x"}})
                  .code,
              12204);
    EXPECT_EQ(service.SendCertificateEmail({{"email", "ana@example.test"}, {"trid", trid}, {"gameID", "all"}}).code,
              12201);
    // Checked before the successful call, so a mail written by any of the three refused ones would
    // show up here.
    EXPECT_TRUE(Files(outbox.folder()).empty());

    EXPECT_EQ(service
                  .SendCertificateEmail(
                      {{"email", "ana@example.test"}, {"firstName", "Ana"}, {"trid", trid}, {"gameID", kGame}})
                  .ToJson(),
              (json{{"code", 12200}}));
    const auto files = Files(outbox.folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".eml");
    const std::string mail = Read(files[0]);
    // Header lines end in "\r\n", as mail requires; the match includes the line end, so the
    // address must stand there alone.
    EXPECT_THAT(mail, HasSubstr("To: ana@example.test\r\n"));
    // The badge's title, not its tag, shows that the award made by the event above reached the
    // mail.
    EXPECT_THAT(mail, HasSubstr("Bronze Grader"));
    EXPECT_THAT(mail, HasSubstr("Dear Ana"));
}

TEST_F(ServiceTest, AForgottenPasswordIsResetThroughTheLinkInTheOutbox) {
    AddAccount("ana@example.test");
    const std::string oldToken = SignIn("ana@example.test")["accessToken"];
    // An address without an account must not produce a mail. The next call finds the account
    // despite the capitals.
    service.ForgotPassword("nobody@example.test");
    EXPECT_TRUE(Files(outbox.folder()).empty());
    service.ForgotPassword("ANA@example.test");
    const auto files = Files(outbox.folder());
    ASSERT_EQ(files.size(), 1u);
    const std::string mail = Read(files[0]);
    const auto at = mail.find("/reset-password?token=");
    // Needed before the arithmetic below: `npos + 22` would wrap round to 21 and cut a piece of
    // unrelated text out of the mail.
    ASSERT_NE(at, std::string::npos);
    // "/reset-password?token=" is 22 characters long, and the token is the 64 characters after it.
    const std::string resetToken = mail.substr(at + 22, 64);

    // ResetPassword returns something true when it refuses and false when it succeeds. A refused
    // password leaves the token usable, so the next call can still succeed with it.
    EXPECT_TRUE(service.ResetPassword(resetToken, "short")) << "too short a password";
    EXPECT_FALSE(service.ResetPassword(resetToken, "a new password"));
    EXPECT_TRUE(service.ResetPassword(resetToken, "another password")) << "the link works once";
    EXPECT_EQ(service.Login({{"email", "ana@example.test"}, {"password", kPassword}}).code, 10504);
    EXPECT_EQ(service.Login({{"email", "ana@example.test"}, {"password", "a new password"}}).code, 10500);
    // The token had not expired, since `now` never moved; the reset itself ended the sign-in.
    EXPECT_EQ(service.GetProfile({{"accessToken", oldToken}}).code, 10603) << "old sign-ins end";
}

// The members are address, password, first name, last name and zip code. Each refused call has a
// single fault, so the outcome can only come from that one.
TEST_F(ServiceTest, NewAccountsAreChecked) {
    using Outcome = PlatformService::CreateOutcome;
    EXPECT_EQ(service.CreateAccount({"bad", kPassword, "A", "B", ""}).outcome, Outcome::InvalidEmail);
    EXPECT_EQ(service.CreateAccount({"a@b.test", "short", "A", "B", ""}).outcome, Outcome::InvalidPassword);
    EXPECT_EQ(service.CreateAccount({"a@b.test", kPassword, "A\nB", "B", ""}).outcome, Outcome::InvalidName);
    // An empty zip code is accepted. The next call repeats the address in other letter case and
    // finds it taken.
    EXPECT_EQ(service.CreateAccount({"a@b.test", kPassword, "A", "B", ""}).outcome, Outcome::Created);
    EXPECT_EQ(service.CreateAccount({"A@B.test", kPassword, "A", "B", ""}).outcome, Outcome::EmailTaken);
    // Only the Argon2id hash is kept.
    const auto account = store.FindAccountByEmail("a@b.test");
    // `rfind` with position 0 can match only at the start, so a result of 0 means that the text
    // begins with this prefix.
    EXPECT_EQ(account->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(account->passwordHash.find(kPassword), std::string::npos);
}

}  // namespace
}  // namespace devplatform
