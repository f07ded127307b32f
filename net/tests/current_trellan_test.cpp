/*
 * Checks the static record of the signed-in player: how a profile answer fills it, how badge
 * progress moves to a player's own preference keys, and how initials and postal code are derived.
 * ParseUserData both fills the record and triggers the badge handover, while ClearTrellan signs
 * the player out. Because the record is static, the fixture empties it before and after each test.
 */
#include "net/CurrentTrellan.h"

#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/testing/EngineFixture.h"
#include "net/GetZipCode.h"

namespace Orvane::Net {
namespace {

using engine::PlayerPrefs;

class CurrentTrellanTest : public engine::testing::EngineTest {
public:
    CurrentTrellanTest() { Reset(); }
    ~CurrentTrellanTest() override { Reset(); }
    static void Reset() {
        CurrentTrellan::ClearTrellan();
        // Cleared separately because ClearTrellan deliberately leaves this field alone.
        CurrentTrellan::zipCodeLocServ.clear();
    }
    // Builds a complete profile answer in which only the player id varies, so tests can sign in
    // different players with otherwise equal data.
    static std::string Profile(std::string_view trid) {
        return std::string(
                   R"({"code":10600,"data":{"email":"ana@example.test","firstName":"ana","lastName":"lee","zipCode":"10001","trid":")") +
               std::string(trid) + R"("}})";
    }
};

TEST_F(CurrentTrellanTest, ProfileAnswerFillsTheRecordAndMissingMembersReadEmpty) {
    CurrentTrellan::ParseUserData(Profile("p1"));
    EXPECT_EQ(CurrentTrellan::emailAddr, "ana@example.test");
    EXPECT_EQ(CurrentTrellan::firstName, "ana");
    EXPECT_EQ(CurrentTrellan::lastName, "lee");
    EXPECT_EQ(CurrentTrellan::zipCode, "10001");
    EXPECT_EQ(CurrentTrellan::GetTrid(), "p1");

    // An id sent as a number still reads as the player's id.
    CurrentTrellan::ParseUserData(R"({"data":{"firstName":"bo","trid":42}})");
    // A new answer replaces the whole record: members it lacks become empty instead of keeping the
    // values of "ana".
    EXPECT_EQ(CurrentTrellan::firstName, "bo");
    EXPECT_EQ(CurrentTrellan::emailAddr, "");
    EXPECT_EQ(CurrentTrellan::zipCode, "");
    EXPECT_EQ(CurrentTrellan::trid, "42");
}

TEST_F(CurrentTrellanTest, AnswerThatIsNotJsonLeavesTheRecordAsItWas) {
    CurrentTrellan::ParseUserData(Profile("p1"));
    CurrentTrellan::ParseUserData("<html>oops</html>");
    // The text has to be rejected before a field is touched; clearing first would lose the
    // signed-in player.
    EXPECT_EQ(CurrentTrellan::trid, "p1");
    EXPECT_EQ(CurrentTrellan::firstName, "ana");
}

TEST_F(CurrentTrellanTest, FirstSignInClaimsSignedOutProgressOnceAndOnlyOnce) {
    PlayerPrefs::SetInt("bronzeBadge", 1);
    CurrentTrellan::ParseUserData(Profile("p1"));
    // A player's badge key is the id followed by the badge name. The default of -1 tells a key
    // that was never written from one stored as 0.
    EXPECT_EQ(PlayerPrefs::GetInt("p1bronzeBadge", -1), 1);
    // The handover writes the badges that were not earned too, as 0.
    EXPECT_EQ(PlayerPrefs::GetInt("p1silverBadge", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("p1goldBadge", -1), 0);
    // The signed-out value is reset once claimed, so the next player cannot receive it again.
    EXPECT_EQ(PlayerPrefs::GetInt("bronzeBadge", -1), 0);

    // Signed out again, the device earns silver; the same player signing in again keeps their
    // own keys and leaves the new signed-out progress for whoever signs in first next.
    CurrentTrellan::ClearTrellan();
    PlayerPrefs::SetInt("silverBadge", 1);
    CurrentTrellan::ParseUserData(Profile("p1"));
    EXPECT_EQ(PlayerPrefs::GetInt("p1bronzeBadge", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("p1silverBadge", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("silverBadge", -1), 1);

    // Another player's first sign-in receives only what was earned since.
    CurrentTrellan::ParseUserData(Profile("p2"));
    // Bronze was already reset when p1 claimed it, so p2 gets 0 for it and only the later silver.
    EXPECT_EQ(PlayerPrefs::GetInt("p2bronzeBadge", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("p2silverBadge", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("silverBadge", -1), 0);
}

TEST_F(CurrentTrellanTest, ProfileWithoutPlayerIdHandsNothingOver) {
    PlayerPrefs::SetInt("bronzeBadge", 1);
    CurrentTrellan::ParseUserData(Profile(""));
    // Without an id there is no separate key to move progress to, so the signed-out value must
    // survive and no other badge key may appear.
    EXPECT_EQ(PlayerPrefs::GetInt("bronzeBadge", -1), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("silverBadge"));
}

TEST_F(CurrentTrellanTest, InitialsTakeTheFirstLetterOfEachNonEmptyName) {
    struct Case {
        const char* first;
        const char* last;
        const char* initials;
    };
    // In the last case the first letter takes two bytes in UTF-8 and both must be kept, since one
    // alone would be broken text. It also stays in lower case, unlike the "a" of "ana", which
    // becomes "A".
    for (const Case& c : {Case{"ana", "lee", "AL"}, Case{"", "lee", "L"}, Case{"ana", "", "A"}, Case{"", "", ""},
                          Case{"Zoe", "o'neil", "ZO"}, Case{"\xC3\xA9mile", "roy", "\xC3\xA9R"}}) {
        CurrentTrellan::firstName = c.first;
        CurrentTrellan::lastName = c.last;
        EXPECT_EQ(CurrentTrellan::GetInitials(), c.initials) << c.first << " " << c.last;
    }
}

TEST_F(CurrentTrellanTest, LocationPostalCodeWinsOverProfileZipOnceFound) {
    CurrentTrellan::zipCode = "10001";
    EXPECT_EQ(CurrentTrellan::GetZipCode(), "10001");  // no lookup object at all

    auto* lookup = engine::GameObject::Create("KestravaContainer")->AddComponent<GetZipCode>();
    EXPECT_EQ(CurrentTrellan::GetZipCode(), "10001");
    // "-1" is the lookup's mark for "nothing found yet". It is copied into zipCodeLocServ but must
    // not be returned as a postal code.
    EXPECT_EQ(CurrentTrellan::zipCodeLocServ, "-1");

    lookup->zipCodeFromLocationServices = "";  // an address without a postal code
    EXPECT_EQ(CurrentTrellan::GetZipCode(), "10001");

    lookup->zipCodeFromLocationServices = "94103";
    EXPECT_EQ(CurrentTrellan::GetZipCode(), "94103");
    EXPECT_EQ(CurrentTrellan::zipCodeLocServ, "94103");

    lookup->zipCodeFromLocationServices = "-1";
    CurrentTrellan::zipCode.clear();
    // With neither source filled the result is empty: the "-1" mark does not leak out, and the
    // 94103 found earlier is not reused.
    EXPECT_EQ(CurrentTrellan::GetZipCode(), "");
}

TEST_F(CurrentTrellanTest, SignOutEmptiesEverythingButTheLocationPostalCode) {
    CurrentTrellan::ParseUserData(Profile("p1"));
    CurrentTrellan::zipCodeLocServ = "94103";
    CurrentTrellan::ClearTrellan();
    // The joined text is empty only if all five fields are.
    EXPECT_EQ(CurrentTrellan::emailAddr + CurrentTrellan::firstName + CurrentTrellan::lastName +
                  CurrentTrellan::zipCode + CurrentTrellan::trid,
              "");
    EXPECT_EQ(CurrentTrellan::zipCodeLocServ, "94103");
}

}  // namespace
}  // namespace Orvane::Net
