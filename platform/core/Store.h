#pragma once
// The one interface between the service's logic and where its data lives. Every operation is
// one atomic unit of work (a transaction in a SQL store), so the service never holds a store
// lock across calls and several processes can share one store. Failures of the store itself
// (disk, locks, corruption) are thrown as StoreError; the service turns them into the call's
// "Database error" result code.
//
// Times are whole seconds since the Unix epoch. Tokens arrive here only as hashes.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace devplatform {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Account {
    std::int64_t id = 0;
    std::string trid;  // the public player id
    std::string email;
    std::string firstName;
    std::string lastName;
    std::string zipCode;
    std::string passwordHash;  // an Argon2id string
    int failedSignIns = 0;     // wrong passwords in a row
    std::int64_t lockedUntil = 0;
};

struct NewAccount {
    std::string trid;
    std::string email;  // already normalised (trimmed, lower case)
    std::string firstName;
    std::string lastName;
    std::string zipCode;
    std::string passwordHash;
};

// A freshly issued pair, as hashes, with their expiry times.
struct TokenHashes {
    std::string accessHash;
    std::int64_t accessExpires = 0;
    std::string refreshHash;
    std::int64_t refreshExpires = 0;
};

enum class RotateOutcome {
    Rotated,
    InvalidAccessToken,   // the access token is unknown or belongs to another sign-in
    InvalidRefreshToken,  // unknown, expired, already used, or not of this sign-in
};

// One event of a game's event call, already validated.
struct GameEvent {
    std::string name;
    std::string dataJson;  // the event's "data" object as compact JSON
};

struct StoredEvent {
    std::int64_t id = 0;
    std::int64_t receivedAt = 0;
    std::string email;
    std::string trid;
    std::string game;
    std::string name;
    std::string dataJson;
};

struct EventFilter {
    std::string email;  // "" = every player
    std::string name;   // "" = every event
    int limit = 100;    // newest first
};

struct AwardedBadge {
    std::string game;
    std::string tag;
    std::int64_t awardedAt = 0;
};

struct Game {
    std::string id;  // "orvanegames.tessvale"
    std::string name;
    std::string description;
};

struct Ad {
    std::string adid;
    std::string zip;  // the zip code or prefix it was chosen by ("*" = any)
    std::string sponsor;
    std::string text;
    std::string sponsorUrl;
    std::string pictureUrl;
    std::string picture2Url;
};

struct LockoutPolicy {
    int maxFailures = 5;            // wrong passwords in a row before the account locks
    std::int64_t lockSeconds = 30;  // first lock; doubles with every further failure
    std::int64_t maxLockSeconds = 900;
};

class Store {
public:
    virtual ~Store() = default;

    // Accounts. CreateAccount returns false when the e-mail address is taken.
    virtual bool CreateAccount(const NewAccount& account, std::int64_t now) = 0;
    virtual std::optional<Account> FindAccountByEmail(const std::string& email) = 0;
    virtual std::optional<Account> FindAccountByTrid(const std::string& trid) = 0;
    virtual std::int64_t CountAccounts() = 0;
    // Sets a new password and ends every sign-in of the account.
    virtual void SetPassword(std::int64_t accountId, const std::string& passwordHash) = 0;

    // Sign-in throttling: counts a wrong password and returns the time the account is locked
    // until (0 while below the policy's limit). A good password clears the count.
    virtual std::int64_t RecordFailedSignIn(std::int64_t accountId, std::int64_t now, const LockoutPolicy& policy) = 0;
    virtual void ClearFailedSignIns(std::int64_t accountId) = 0;

    // Tokens. A sign-in starts a session holding one access and one refresh token.
    virtual void CreateSession(std::int64_t accountId, const TokenHashes& tokens, std::int64_t now) = 0;
    // The account whose access token this is, if the token is known and not expired.
    virtual std::optional<Account> AccountForAccessToken(const std::string& accessHash, std::int64_t now) = 0;
    // Uses up the refresh token and adds the new pair to its session. The presented access token
    // must belong to the same session (it may have expired; it stays valid until it does).
    virtual RotateOutcome RotateTokens(const std::string& accessHash, const std::string& refreshHash,
                                       const TokenHashes& next, std::int64_t now) = 0;

    // One-time password-reset tokens (hashes).
    virtual void AddResetToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expires) = 0;
    // The account of an unused, unexpired reset token, which is used up by this call.
    virtual std::optional<std::int64_t> UseResetToken(const std::string& tokenHash, std::int64_t now) = 0;

    // Games.
    virtual std::optional<Game> FindGame(const std::string& gameId) = 0;
    virtual std::vector<Game> Games() = 0;
    // True when this registration is the first; false when the player had registered already.
    virtual bool RegisterGame(std::int64_t accountId, const std::string& gameId, std::int64_t now) = 0;
    virtual bool IsRegistered(std::int64_t accountId, const std::string& gameId) = 0;
    virtual std::vector<std::string> RegisteredGames(std::int64_t accountId) = 0;

    // Events: stores them and marks the badges they report complete. Returns the tags of the
    // badges that became complete with this call — each badge is returned once per player and
    // game, however often and however concurrently it is reported.
    virtual std::vector<std::string> RecordEvents(std::int64_t accountId, const std::string& gameId,
                                                  const std::vector<GameEvent>& events,
                                                  const std::vector<std::string>& completedBadges,
                                                  std::int64_t now) = 0;
    virtual std::vector<StoredEvent> ListEvents(const EventFilter& filter) = 0;
    // Badges earned, oldest first; gameId "" = every game.
    virtual std::vector<AwardedBadge> AwardedBadges(std::int64_t accountId, const std::string& gameId) = 0;

    // Sponsor ads: the ad with this id for the zip code (exact zip first, then its first three
    // digits, then the ad's default "*").
    virtual std::optional<Ad> FindAd(const std::string& adid, const std::string& zip) = 0;
    virtual std::vector<Ad> Ads() = 0;
};

}  // namespace devplatform
