// The SQLite store: tokens used up once, badges awarded once, under concurrent workers each on
// its own connection; ad choice by zip code; the schema across reopening.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <thread>

#include "platform/core/Crypto.h"
#include "platform/tests/ServiceFixture.h"

namespace devplatform {
namespace {

using ::testing::ElementsAre;
using testing::ServiceTest;

// The store is given the time with each call that needs it, so a fixed start lets these tests hit
// the exact second of an expiry.
constexpr std::int64_t kNow = 1'800'000'000;

// Calls the fixture's store directly, without the service. Plain names such as "access-a" serve as
// token hashes, since the store only has to match them.
class StoreTest : public ServiceTest {
protected:
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot be used in a
    // function that returns one. Building the trid from the address keeps it different for each
    // account.
    std::int64_t NewAccountId(const std::string& email) {
        EXPECT_TRUE(store.CreateAccount(NewAccount{"tr-" + email, email, "Ana", "Lee", "10001", "hash"}, kNow));
        return store.FindAccountByEmail(email)->id;
    }
    // Both tokens expire together: `Pair("a")` gives "access-a" and "refresh-a", both ending at
    // kNow + 100.
    static TokenHashes Pair(const std::string& name, std::int64_t lifetime = 100) {
        return TokenHashes{"access-" + name, kNow + lifetime, "refresh-" + name, kNow + lifetime};
    }
    // Runs `work(i)` on `n` threads at once.
    template <typename Work>
    static void OnThreads(int n, Work work) {
        std::vector<std::thread> threads;
        threads.reserve(size_t(n));
        // `i` is captured by value because the loop goes on changing it while the thread runs.
        // `work` can be a reference, since all threads are joined before this function returns.
        for (int i = 0; i < n; ++i) threads.emplace_back([&work, i] { work(i); });
        for (auto& thread : threads) thread.join();
    }
};

TEST_F(StoreTest, AnAddressHasOneAccount) {
    NewAccountId("ana@example.test");
    // The trid is new, so only the repeated address can be the reason for the refusal.
    EXPECT_FALSE(store.CreateAccount(NewAccount{"tr-other", "ana@example.test", "B", "C", "", "hash"}, kNow));
    EXPECT_EQ(store.CountAccounts(), 1);
    EXPECT_FALSE(store.FindAccountByEmail("bob@example.test"));
    EXPECT_EQ(store.FindAccountByTrid("tr-ana@example.test")->email, "ana@example.test");
}

TEST_F(StoreTest, AccessTokensExpire) {
    const auto account = NewAccountId("ana@example.test");
    store.CreateSession(account, Pair("a", 100), kNow);
    EXPECT_EQ(store.AccountForAccessToken("access-a", kNow + 99)->id, account);
    // A token with 100 seconds works at second 99 and no longer at second 100.
    EXPECT_FALSE(store.AccountForAccessToken("access-a", kNow + 100));
    EXPECT_FALSE(store.AccountForAccessToken("refresh-a", kNow)) << "a refresh token is no access token";
}

// Eight threads present the same pair at once, each with a different new pair. The store has to
// check and use up the refresh token as one step, or two threads could both succeed.
TEST_F(StoreTest, ARefreshTokenIsUsedUpByExactlyOneOfConcurrentRefreshes) {
    const auto account = NewAccountId("ana@example.test");
    store.CreateSession(account, Pair("first"), kNow);
    std::atomic<int> rotated{0}, refused{0};
    OnThreads(8, [&](int i) {
        const auto outcome =
            store.RotateTokens("access-first", "refresh-first", Pair("next" + std::to_string(i)), kNow);
        (outcome == RotateOutcome::Rotated ? rotated : refused)++;
        // The losers' access token still identifies the sign-in, so what they are refused for is
        // the refresh token.
        EXPECT_NE(outcome, RotateOutcome::InvalidAccessToken);
    });
    // Atomic counters are needed because the threads add to them at once; 1 + 7 accounts for all
    // eight.
    EXPECT_EQ(rotated, 1);
    EXPECT_EQ(refused, 7);
    EXPECT_LE(store.ConnectionCount(), 9u) << "at most one connection per worker (and the first one)";
}

// All three refusals leave "refresh-one" usable, which the successful rotation after them proves.
TEST_F(StoreTest, RotationNeedsTheAccessTokenOfTheSameSignIn) {
    const auto account = NewAccountId("ana@example.test");
    store.CreateSession(account, Pair("one"), kNow);
    store.CreateSession(account, Pair("two"), kNow);
    // Both tokens are valid but come from two sign-ins of the same account, which is not enough.
    EXPECT_EQ(store.RotateTokens("access-two", "refresh-one", Pair("x"), kNow), RotateOutcome::InvalidRefreshToken);
    EXPECT_EQ(store.RotateTokens("nobody", "refresh-one", Pair("y"), kNow), RotateOutcome::InvalidAccessToken);
    // At kNow + 100 the access token has expired too, yet the outcome names the refresh token: an
    // expired access token still identifies its sign-in.
    EXPECT_EQ(store.RotateTokens("access-one", "refresh-one", Pair("z"), kNow + 100),
              RotateOutcome::InvalidRefreshToken)
        << "expired";
    // The pair "z" expires at kNow + 100, counted from kNow and not from this rotation, so the
    // next call at kNow + 99 is just in time.
    EXPECT_EQ(store.RotateTokens("access-one", "refresh-one", Pair("z"), kNow + 99), RotateOutcome::Rotated);
    // The new pair carries on the same sign-in.
    EXPECT_EQ(store.RotateTokens("access-z", "refresh-z", Pair("w"), kNow + 99), RotateOutcome::Rotated);
}

TEST_F(StoreTest, ABadgeIsAwardedOnceHoweverOftenAndConcurrentlyItIsReported) {
    const auto account = NewAccountId("ana@example.test");
    const auto other = NewAccountId("bob@example.test");
    std::atomic<int> awards{0};
    OnThreads(8, [&](int) {
        // RecordEvents returns only the badges that this call newly awarded, so the sizes summed
        // over all threads count the awards.
        const auto awarded =
            store.RecordEvents(account, testing::kGame, {{"bronzeBadgeChange", "{}"}}, {"bronzeBadge"}, kNow);
        awards += int(awarded.size());
    });
    EXPECT_EQ(awards, 1);
    // Badges are passed apart from the events, so an empty event list can still award one. Bronze
    // is left out of the result because the account has it.
    EXPECT_THAT(store.RecordEvents(account, testing::kGame, {}, {"bronzeBadge", "goldBadge"}, kNow + 1),
                ElementsAre("goldBadge"));
    EXPECT_THAT(store.RecordEvents(other, testing::kGame, {}, {"bronzeBadge"}, kNow), ElementsAre("bronzeBadge"))
        << "badges are per player";
    EXPECT_EQ(store.AwardedBadges(account, "").size(), 2u);
    // One event from each of the eight threads; the later call for this account brought none.
    EXPECT_EQ(store.ListEvents({.email = "ana@example.test"}).size(), 8u) << "every event is kept";
}

TEST_F(StoreTest, EventsAreListedNewestFirstAndFiltered) {
    const auto ana = NewAccountId("ana@example.test");
    const auto bob = NewAccountId("bob@example.test");
    // The times rise by one second per call, so the expected list is exactly the reverse of this
    // order.
    store.RecordEvents(ana, testing::kGame, {{"appOpened", R"({"opened":true})"}}, {}, kNow);
    store.RecordEvents(bob, testing::kGame, {{"scoreUpdate", R"({"rating":"great"})"}}, {}, kNow + 1);
    store.RecordEvents(ana, testing::kGame, {{"scoreUpdate", R"({"rating":"ok"})"}}, {}, kNow + 2);

    // Joins address, name and data into one string per event, so a single comparison checks order
    // and content.
    auto names = [](const std::vector<StoredEvent>& events) {
        std::vector<std::string> out;
        out.reserve(events.size());
        for (const auto& e : events) out.push_back(e.email + " " + e.name + " " + e.dataJson);
        return out;
    };
    EXPECT_THAT(names(store.ListEvents({})), ElementsAre(R"(ana@example.test scoreUpdate {"rating":"ok"})",
                                                         R"(bob@example.test scoreUpdate {"rating":"great"})",
                                                         R"(ana@example.test appOpened {"opened":true})"));
    // Both filters must match: two events are Ana's and two are scoreUpdate, but only one is both.
    EXPECT_THAT(names(store.ListEvents({.email = "ana@example.test", .name = "scoreUpdate"})),
                ElementsAre(R"(ana@example.test scoreUpdate {"rating":"ok"})"));
    EXPECT_EQ(store.ListEvents({.limit = 1}).size(), 1u);
}

// 94110 shares its first three digits with 94103 but gets the default, because the 94103 ad is for
// that exact code alone. An unknown ad id has no default to fall back on.
TEST_F(StoreTest, AdsAreChosenByExactZipThenPrefixThenDefault) {
    const struct {
        const char* zip;
        const char* sponsor;
    } cases[] = {
        {"94103", "Mesa Site Safety"},   // exact
        {"10001", "Harbor Aggregates"},  // first three digits
        {"94110", "Ridgeline Rentals"},  // default
        {"-1", "Ridgeline Rentals"},     // no zip code found
        {"", "Ridgeline Rentals"},
    };
    for (const auto& c : cases) {
        const auto ad = store.FindAd("FullScreenAd_A", c.zip);
        // An ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(ad) << c.zip;
        EXPECT_EQ(ad->sponsor, c.sponsor) << c.zip;
    }
    EXPECT_FALSE(store.FindAd("NoSuchAd", "10001"));
}

TEST_F(StoreTest, DataSurvivesReopeningAndANewerSchemaIsRefused) {
    const auto account = NewAccountId("ana@example.test");
    store.RegisterGame(account, testing::kGame, kNow);
    {
        // A second store on the same file while the fixture's store is still open; the block
        // closes it before the file is changed below.
        SqliteStore reopened(folder / "platform.db");
        EXPECT_EQ(reopened.CountAccounts(), 1);
        EXPECT_FALSE(reopened.RegisterGame(account, testing::kGame, kNow)) << "registered before";
        EXPECT_EQ(reopened.Games().size(), 1u) << "seeding twice adds nothing";
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "platform.db").c_str(), &db), SQLITE_OK);
    // SQLite keeps `user_version` in the database file itself, so the number set through this
    // separate connection is what the next store finds on opening.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(SqliteStore(folder / "platform.db"), StoreError);
}

TEST_F(StoreTest, AResetTokenWorksOnceAndSettingAPasswordEndsEverySignIn) {
    const auto account = NewAccountId("ana@example.test");
    store.CreateSession(account, Pair("s"), kNow);
    store.AddResetToken(account, "reset-hash", kNow + 60);
    EXPECT_FALSE(store.UseResetToken("reset-hash", kNow + 60)) << "expired";
    // Succeeds at the earlier time although the call above was refused, so an expired attempt does
    // not use the token up.
    EXPECT_EQ(store.UseResetToken("reset-hash", kNow), account);
    EXPECT_FALSE(store.UseResetToken("reset-hash", kNow)) << "used up";
    store.SetPassword(account, "new-hash");
    EXPECT_EQ(store.FindAccountByEmail("ana@example.test")->passwordHash, "new-hash");
    // The session would have lasted until kNow + 100, so only SetPassword can have ended it.
    EXPECT_FALSE(store.AccountForAccessToken("access-s", kNow));
}

}  // namespace
}  // namespace devplatform
