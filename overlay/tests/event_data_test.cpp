/*
 * Checks the badge progress that EventManagerBase stores and the JSON text it builds for sending
 * events. Giving a badge writes a flag to PlayerPrefs under a key that starts with the signed-in
 * player's id, and the event text reads those flags back, so a sign-in through CurrentTrellan sits
 * between the two. The text builders return an "events" member without outer braces, ready to be
 * set into a larger object. The manager's state is static, so the fixture resets it around each
 * test.
 */
#include "overlay/EventManagerBase.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Platform.h"
#include "net/CurrentTrellan.h"
#include "overlay/tests/OverlayFixture.h"

namespace Orvane::Kestrava {
namespace {

using engine::PlayerPrefs;
using Net::CurrentTrellan;

class EventDataTest : public engine::testing::EngineTest {
public:
    EventDataTest() { testing::ResetOverlayState(); }
    ~EventDataTest() override { testing::ResetOverlayState(); }
};

TEST_F(EventDataTest, BadgeVariablesAreBronzeSilverGoldInOrder) {
    EventManagerBase::Init();
    ASSERT_EQ(EventManagerBase::eventVars.size(), 3u);
    EXPECT_TRUE(EventManagerBase::beenInitilized);
    const char* titles[] = {"bronzeBadgeChange", "silverBadgeChange", "goldBadgeChange"};
    const char* props[] = {"bronzeBadgeCompleted", "silverBadgeCompleted", "goldBadgeCompleted"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(EventManagerBase::eventVars[i].jsonTitle, titles[i]);
        EXPECT_EQ(EventManagerBase::eventVars[i].jsonProp, props[i]);
    }
}

TEST_F(EventDataTest, SignedOutBronzeIsReportedForThePlayerAfterTheFirstSignIn) {
    EventManagerBase::GiveBronzeBadge();  // signed out: the key is the tag alone
    EXPECT_EQ(PlayerPrefs::GetInt("bronzeBadge"), 1);

    // Signing in sets the player's id to "p1", so later keys read "p1" plus the tag. The bronze
    // flag was written under the bare tag before that and must still count for this player.
    CurrentTrellan::ParseUserData(R"({"data":{"trid":"p1","firstName":"ana"}})");
    EXPECT_EQ(EventManagerBase::BuildBadgeEventData(),
              R"("events":[{"event":"bronzeBadgeChange","data":{"bronzeBadgeCompleted":true}},)"
              R"({"event":"silverBadgeChange","data":{"silverBadgeCompleted":false}},)"
              R"({"event":"goldBadgeChange","data":{"goldBadgeCompleted":false}}])");

    EventManagerBase::GiveGoldBadge();
    EXPECT_EQ(PlayerPrefs::GetInt("p1goldBadge"), 1);
    EXPECT_NE(EventManagerBase::BuildBadgeEventData().find(R"("goldBadgeCompleted":true)"), std::string::npos);
    EXPECT_EQ(EventManagerBase::eventVars.size(), 3u);  // built once, however often sent
}

TEST_F(EventDataTest, DataEventListsPairsInOrderLowerCasedAndKeepsTheBodyValidJson) {
    // "True" is lower-cased before the literal test, so it comes out as a bare true.
    EXPECT_EQ(EventManagerBase::BuildDataEventData("appOpened", {{"opened", "True"}}),
              R"("events":[{"event":"appOpened","data":{"opened":true}}])");
    // A grade name is no JSON literal: it is written as a string.
    EXPECT_EQ(EventManagerBase::BuildDataEventData("scoreUpdate", {{"opened", "TRUE"}, {"rating", "Great"}}),
              R"("events":[{"event":"scoreUpdate","data":{"opened":true,"rating":"great"}}])");

    // Quotes and backslashes in names and values are escaped.
    const std::string text =
        EventManagerBase::BuildDataEventData(R"(odd "event" \ name)", {{R"(a"b)", R"(Say "Hi" \ bye)"}, {"n", "-2.5"}});
    EXPECT_EQ(text, R"("events":[{"event":"odd \"event\" \\ name","data":{"a\"b":"say \"hi\" \\ bye","n":-2.5}}])");
    // The fragment needs outer braces to be a document. The last argument turns exceptions off, so
    // bad JSON gives a discarded value that the next assertion catches.
    const auto body = nlohmann::json::parse("{" + text + "}", nullptr, false);
    ASSERT_FALSE(body.is_discarded());
    EXPECT_EQ(body["events"][0]["data"]["a\"b"], "say \"hi\" \\ bye");
}

TEST_F(EventDataTest, OnlyJsonLiteralsAreWrittenBare) {
    struct Case {
        const char* value;
        const char* text;
    };
    // Outer spaces are dropped from a number, while "1 2" holds two values and becomes a string.
    // An array or object is valid JSON too, but is written as a string with its inner quotes
    // escaped, as is text that already carries quotes.
    for (const Case& c : {Case{"true", "true"}, Case{"false", "false"}, Case{"null", "null"}, Case{"12", "12"},
                          Case{" -1.5e3 ", "-1.5e3"}, Case{"great", "\"great\""}, Case{"", "\"\""},
                          Case{"1 2", "\"1 2\""}, Case{"tru", "\"tru\""}, Case{"[1]", "\"[1]\""},
                          Case{"{\"x\":1}", "\"{\\\"x\\\":1}\""}, Case{"\"quoted\"", "\"\\\"quoted\\\"\""}}) {
        EXPECT_EQ(EventManagerBase::JsonValueText(c.value), c.text) << c.value;
    }
}

TEST_F(EventDataTest, ShowSignalIsOneShot) {
    EXPECT_FALSE(EventManagerBase::GetShouldShowBadges());
    EventManagerBase::ReadyToShowBadges();
    // Reading the signal clears it, so the second read in a row gives false.
    EXPECT_TRUE(EventManagerBase::GetShouldShowBadges());
    EXPECT_FALSE(EventManagerBase::GetShouldShowBadges());
}

}  // namespace
}  // namespace Orvane::Kestrava
