/*
 * Keeps accounts, sessions, tokens, games, events, badges and ads in one SQLite file. An operation
 * borrows a pooled connection, or a new one when none is idle, prepares a cached statement on it,
 * binds, steps and copies the rows out. Steps that must stand or fall together run inside a
 * sqlite::Transaction, which rolls back on an early return or a throw. Expiry is judged by the
 * caller's `now`, apart from the sweep in Migrate, which the constructor runs before other
 * operations can start.
 */
#include "platform/core/SqliteStore.h"

#include <algorithm>

#include "platform/core/Catalogue.h"

namespace devplatform {
namespace {

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a changed column needs its own
// ALTER step in Migrate as well as a higher number here.
constexpr int kSchemaVersion = 1;

// Deleting an account takes its sessions, reset tokens, registrations, events and badges along,
// and deleting a session takes its tokens. A game with registrations cannot be deleted, as that
// reference has no cascade; events and badges merely store the game's id. A null used_at marks a
// token as unused. The ON CONFLICT clauses further down rely on the unique and primary keys
// declared here.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
    id INTEGER PRIMARY KEY,
    trid TEXT NOT NULL UNIQUE,
    email TEXT NOT NULL UNIQUE,
    first_name TEXT NOT NULL,
    last_name TEXT NOT NULL,
    zip_code TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    failed_sign_ins INTEGER NOT NULL DEFAULT 0,
    locked_until INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id);
CREATE TABLE IF NOT EXISTS tokens(
    hash TEXT PRIMARY KEY,
    kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
    session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL,
    used_at INTEGER) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS tokens_session ON tokens(session_id);
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
CREATE TABLE IF NOT EXISTS reset_tokens(
    hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL,
    used_at INTEGER) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS games(
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS registrations(
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    game_id TEXT NOT NULL REFERENCES games(id),
    registered_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, game_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    game_id TEXT NOT NULL,
    name TEXT NOT NULL,
    data TEXT NOT NULL,
    received_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS events_account ON events(account_id, id);
CREATE TABLE IF NOT EXISTS badges(
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    game_id TEXT NOT NULL,
    tag TEXT NOT NULL,
    awarded_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, game_id, tag)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS ads(
    adid TEXT NOT NULL,
    zip TEXT NOT NULL,
    sponsor TEXT NOT NULL,
    text TEXT NOT NULL,
    sponsor_url TEXT NOT NULL,
    picture_url TEXT NOT NULL,
    picture2_url TEXT NOT NULL,
    PRIMARY KEY (adid, zip)) WITHOUT ROWID;
)sql";

// Reads by position, so a SELECT passed here must list id, trid, email, first_name, last_name,
// zip_code, password_hash, failed_sign_ins and locked_until in this order. Three queries do;
// change them together with this.
Account ReadAccount(const sqlite::Statement& row) {
    return Account{row.Int(0),  row.Text(1), row.Text(2),     row.Text(3), row.Text(4),
                   row.Text(5), row.Text(6), int(row.Int(7)), row.Int(8)};
}

Ad ReadAd(const sqlite::Statement& row) {
    return Ad{row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4), row.Text(5), row.Text(6)};
}

// Leaves used_at null, meaning unused. CreateSession and RotateTokens call it twice inside a
// transaction, so that a pair is stored whole or not at all; a hash that exists already throws.
void InsertToken(sqlite::Connection& db, const std::string& hash, const char* kind, std::int64_t sessionId,
                 std::int64_t expires) {
    db.Prepare("INSERT INTO tokens(hash, kind, session_id, expires_at) VALUES (?, ?, ?, ?)")
        .BindAll(hash, std::string_view(kind), sessionId, expires)
        .Run();
}

}  // namespace

SqliteStore::SqliteStore(std::filesystem::path file, int busyTimeoutMs)
    : file_(std::move(file)), busyTimeoutMs_(busyTimeoutMs) {
    Lease db = BorrowForWriting();
    Migrate(*db);
}

SqliteStore::~SqliteStore() = default;

SqliteStore::Lease SqliteStore::Borrow(bool forWriting) {
    std::unique_ptr<sqlite::Connection> connection;
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        } else {
            // Counted before the connection is opened and taken back below if that throws. The
            // opening runs outside the lock, because it touches the disk and may wait for a busy
            // database while others borrow or return connections.
            ++opened_;
        }
    }
    if (!connection) {
        try {
            connection = std::make_unique<sqlite::Connection>(file_, busyTimeoutMs_);
        } catch (...) {
            std::lock_guard lock(poolMutex_);
            --opened_;
            throw;
        }
    }
    return Lease(*this, std::move(connection), forWriting);
}

void SqliteStore::GiveBack(std::unique_ptr<sqlite::Connection> connection) {
    if (!connection) return;
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(connection));
}

size_t SqliteStore::ConnectionCount() {
    std::lock_guard lock(poolMutex_);
    return opened_;
}

void SqliteStore::Migrate(sqlite::Connection& db) {
    // Takes the write lock before reading the version, so two processes starting together run this
    // one after the other. A throw leaves the file as it was.
    sqlite::Transaction transaction(db);
    auto& version = db.Prepare("PRAGMA user_version");
    // A new database reports 0 here, which passes the check below like any version up to
    // kSchemaVersion.
    const std::int64_t current = version.Step() ? version.Int(0) : 0;
    version.Reset();
    if (current > kSchemaVersion)
        throw StoreError("the database was written by a newer version of this service (schema " +
                         std::to_string(current) + ")");
    db.Exec(kSchema);
    db.Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    // Existing rows win: INSERT OR IGNORE adds missing games and ads but does not carry a changed
    // seed text into a database that has the old one.
    for (const Game& game : SeedGames())
        db.Prepare("INSERT OR IGNORE INTO games(id, name, description) VALUES (?, ?, ?)")
            .BindAll(game.id, game.name, game.description)
            .Run();
    for (const Ad& ad : SeedAds())
        db.Prepare(
              "INSERT OR IGNORE INTO ads(adid, zip, sponsor, text, sponsor_url, picture_url, picture2_url) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .BindAll(ad.adid, ad.zip, ad.sponsor, ad.text, ad.sponsorUrl, ad.pictureUrl, ad.picture2Url)
            .Run();
    // Expired tokens are swept at every start; sessions left without tokens go with them.
    db.Exec("DELETE FROM tokens WHERE expires_at < CAST(strftime('%s', 'now') AS INTEGER) - 86400");
    // Must follow the token sweep, which keeps a token for 86400 seconds past its expiry: one that
    // ended 23 hours ago stays and holds its session, one that ended 25 hours ago is gone. A
    // session remains while one token row is left.
    db.Exec("DELETE FROM sessions WHERE NOT EXISTS (SELECT 1 FROM tokens WHERE tokens.session_id = sessions.id)");
    transaction.Commit();
}

// ---- accounts -------------------------------------------------------------------------------

bool SqliteStore::CreateAccount(const NewAccount& account, std::int64_t now) {
    Lease db = BorrowForWriting();
    // Only a taken email is turned into false. A trid that exists already is outside the ON
    // CONFLICT target and throws StoreError.
    auto& insert = db->Prepare(
        "INSERT INTO accounts(trid, email, first_name, last_name, zip_code, password_hash, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(email) DO NOTHING");
    insert
        .BindAll(account.trid, account.email, account.firstName, account.lastName, account.zipCode,
                 account.passwordHash, now)
        .Run();
    return insert.Changes() == 1;
}

std::optional<Account> SqliteStore::FindAccountByEmail(const std::string& email) {
    Lease db = Borrow();
    // The comparison is byte for byte, so the address must have the same spelling and case as the
    // stored one.
    auto& query = db->Prepare(
        "SELECT id, trid, email, first_name, last_name, zip_code, password_hash, "
        "failed_sign_ins, locked_until FROM accounts WHERE email = ?");
    query.BindAll(email);
    if (!query.Step()) return std::nullopt;
    Account account = ReadAccount(query);
    // A found row leaves the cursor open, and with it a read transaction that would pin an old
    // snapshot on the connection; Reset ends it. The early return above needs none, since a
    // statement without further rows has ended by itself. The other single-row queries follow this
    // pattern.
    query.Reset();
    return account;
}

std::optional<Account> SqliteStore::FindAccountByTrid(const std::string& trid) {
    Lease db = Borrow();
    auto& query = db->Prepare(
        "SELECT id, trid, email, first_name, last_name, zip_code, password_hash, "
        "failed_sign_ins, locked_until FROM accounts WHERE trid = ?");
    query.BindAll(trid);
    if (!query.Step()) return std::nullopt;
    Account account = ReadAccount(query);
    query.Reset();
    return account;
}

std::int64_t SqliteStore::CountAccounts() {
    Lease db = Borrow();
    auto& query = db->Prepare("SELECT count(*) FROM accounts");
    const std::int64_t count = query.Step() ? query.Int(0) : 0;
    query.Reset();
    return count;
}

void SqliteStore::SetPassword(std::int64_t accountId, const std::string& passwordHash) {
    Lease db = BorrowForWriting();
    sqlite::Transaction transaction(*db);
    db->Prepare("UPDATE accounts SET password_hash = ?, failed_sign_ins = 0, locked_until = 0 WHERE id = ?")
        .BindAll(passwordHash, accountId)
        .Run();
    // Signs the account out everywhere: the foreign keys remove both kinds of token with the
    // sessions. Sharing a transaction with the new hash means that no old session outlives a
    // successful change.
    db->Prepare("DELETE FROM sessions WHERE account_id = ?").BindAll(accountId).Run();
    transaction.Commit();
}

// Returns the time the new lock ends, or 0 below the limit. The counter is not reset when a lock
// runs out, so the next wrong password locks again at once, for longer up to the cap;
// ClearFailedSignIns and SetPassword reset it.
std::int64_t SqliteStore::RecordFailedSignIn(std::int64_t accountId, std::int64_t now, const LockoutPolicy& policy) {
    Lease db = BorrowForWriting();
    sqlite::Transaction transaction(*db);
    auto& bump =
        db->Prepare("UPDATE accounts SET failed_sign_ins = failed_sign_ins + 1 WHERE id = ? RETURNING failed_sign_ins");
    bump.BindAll(accountId);
    const std::int64_t failures = bump.Step() ? bump.Int(0) : 0;
    // An UPDATE with RETURNING is still running after its first row, and SQLite refuses to commit
    // while a writing statement is open.
    bump.Reset();
    std::int64_t lockedUntil = 0;
    if (failures >= policy.maxFailures) {
        // 30 s at the limit, then twice as long with every further wrong password, capped.
        std::int64_t seconds = policy.lockSeconds;
        // With a limit of 5, a first lock of 30 s and a cap of 900 s, the 8th failure has extra =
        // 3 and goes 30, 60, 120, 240. The 10th reaches 960, where the loop stops, and std::min
        // cuts it to 900.
        for (std::int64_t extra = failures - policy.maxFailures; extra > 0 && seconds < policy.maxLockSeconds; --extra)
            seconds *= 2;
        lockedUntil = now + std::min(seconds, policy.maxLockSeconds);
        db->Prepare("UPDATE accounts SET locked_until = ? WHERE id = ?").BindAll(lockedUntil, accountId).Run();
    }
    transaction.Commit();
    return lockedUntil;
}

void SqliteStore::ClearFailedSignIns(std::int64_t accountId) {
    Lease db = BorrowForWriting();
    db->Prepare(
          "UPDATE accounts SET failed_sign_ins = 0, locked_until = 0 "
          "WHERE id = ? AND (failed_sign_ins <> 0 OR locked_until <> 0)")
        .BindAll(accountId)
        .Run();
}

// ---- tokens ---------------------------------------------------------------------------------

void SqliteStore::CreateSession(std::int64_t accountId, const TokenHashes& tokens, std::int64_t now) {
    Lease db = BorrowForWriting();
    sqlite::Transaction transaction(*db);
    auto& insert = db->Prepare("INSERT INTO sessions(account_id, created_at) VALUES (?, ?) RETURNING id");
    insert.BindAll(accountId, now);
    if (!insert.Step()) throw StoreError("no session id");
    const std::int64_t sessionId = insert.Int(0);
    insert.Reset();
    InsertToken(*db, tokens.accessHash, "access", sessionId, tokens.accessExpires);
    InsertToken(*db, tokens.refreshHash, "refresh", sessionId, tokens.refreshExpires);
    transaction.Commit();
}

std::optional<Account> SqliteStore::AccountForAccessToken(const std::string& accessHash, std::int64_t now) {
    Lease db = Borrow();
    // Goes from the hash to the token, its session and its account. A token is over at the second
    // it expires: with expires_at 1000 it works at 999 but not at 1000. The kind keeps a refresh
    // token from passing as an access token.
    auto& query = db->Prepare(
        "SELECT accounts.id, trid, email, first_name, last_name, zip_code, password_hash, failed_sign_ins, "
        "locked_until FROM tokens JOIN sessions ON sessions.id = tokens.session_id "
        "JOIN accounts ON accounts.id = sessions.account_id "
        "WHERE tokens.hash = ? AND tokens.kind = 'access' AND tokens.expires_at > ?");
    query.BindAll(accessHash, now);
    if (!query.Step()) return std::nullopt;
    Account account = ReadAccount(query);
    query.Reset();
    return account;
}

RotateOutcome SqliteStore::RotateTokens(const std::string& accessHash, const std::string& refreshHash,
                                        const TokenHashes& next, std::int64_t now) {
    Lease db = BorrowForWriting();
    sqlite::Transaction transaction(*db);
    // The access token only names the session here, so its expiry is not checked and a client may
    // refresh after it has run out. The refresh token must belong to the same session; a pair
    // mixed from two sign-ins is refused.
    auto& session = db->Prepare("SELECT session_id FROM tokens WHERE hash = ? AND kind = 'access'");
    session.BindAll(accessHash);
    // The failure returns leave the transaction uncommitted. Declared after the lease, it is
    // destroyed first, so the rollback runs while the connection is still held.
    if (!session.Step()) return RotateOutcome::InvalidAccessToken;
    const std::int64_t sessionId = session.Int(0);
    session.Reset();
    // Using the refresh token up and issuing its successor happen in one transaction, so of two
    // refreshes with the same token exactly one succeeds.
    auto& use = db->Prepare(
        "UPDATE tokens SET used_at = ? WHERE hash = ? AND kind = 'refresh' AND session_id = ? "
        "AND used_at IS NULL AND expires_at > ?");
    // The WHERE clause checks and marks in one step. An unknown, expired or used token, or one
    // from another session, changes no row, and the caller gets the same outcome for each.
    use.BindAll(now, refreshHash, sessionId, now).Run();
    if (use.Changes() != 1) return RotateOutcome::InvalidRefreshToken;
    InsertToken(*db, next.accessHash, "access", sessionId, next.accessExpires);
    InsertToken(*db, next.refreshHash, "refresh", sessionId, next.refreshExpires);
    transaction.Commit();
    return RotateOutcome::Rotated;
}

void SqliteStore::AddResetToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expires) {
    Lease db = BorrowForWriting();
    db->Prepare("INSERT INTO reset_tokens(hash, account_id, expires_at) VALUES (?, ?, ?)")
        .BindAll(tokenHash, accountId, expires)
        .Run();
}

std::optional<std::int64_t> SqliteStore::UseResetToken(const std::string& tokenHash, std::int64_t now) {
    Lease db = BorrowForWriting();
    // Checking and marking are a single UPDATE, so of two calls with one token just one gets the
    // account id. Unknown, used and expired tokens give nullopt alike.
    auto& use = db->Prepare(
        "UPDATE reset_tokens SET used_at = ? WHERE hash = ? AND used_at IS NULL AND expires_at > ? "
        "RETURNING account_id");
    use.BindAll(now, tokenHash, now);
    if (!use.Step()) return std::nullopt;
    const std::int64_t account = use.Int(0);
    use.Reset();
    return account;
}

// ---- games ----------------------------------------------------------------------------------

std::optional<Game> SqliteStore::FindGame(const std::string& gameId) {
    Lease db = Borrow();
    auto& query = db->Prepare("SELECT id, name, description FROM games WHERE id = ?");
    query.BindAll(gameId);
    if (!query.Step()) return std::nullopt;
    Game game{query.Text(0), query.Text(1), query.Text(2)};
    query.Reset();
    return game;
}

std::vector<Game> SqliteStore::Games() {
    Lease db = Borrow();
    auto& query = db->Prepare("SELECT id, name, description FROM games ORDER BY name");
    std::vector<Game> games;
    while (query.Step()) games.push_back(Game{query.Text(0), query.Text(1), query.Text(2)});
    return games;
}

bool SqliteStore::RegisterGame(std::int64_t accountId, const std::string& gameId, std::int64_t now) {
    Lease db = BorrowForWriting();
    // A repeated registration changes no row, gives false and keeps the first registered_at. An
    // unknown game or account breaks a foreign key, which DO NOTHING does not cover, and throws.
    auto& insert = db->Prepare(
        "INSERT INTO registrations(account_id, game_id, registered_at) VALUES (?, ?, ?) "
        "ON CONFLICT(account_id, game_id) DO NOTHING");
    insert.BindAll(accountId, gameId, now).Run();
    return insert.Changes() == 1;
}

bool SqliteStore::IsRegistered(std::int64_t accountId, const std::string& gameId) {
    Lease db = Borrow();
    auto& query = db->Prepare("SELECT 1 FROM registrations WHERE account_id = ? AND game_id = ?");
    query.BindAll(accountId, gameId);
    const bool registered = query.Step();
    query.Reset();
    return registered;
}

std::vector<std::string> SqliteStore::RegisteredGames(std::int64_t accountId) {
    Lease db = Borrow();
    auto& query = db->Prepare("SELECT game_id FROM registrations WHERE account_id = ? ORDER BY registered_at, game_id");
    query.BindAll(accountId);
    std::vector<std::string> games;
    while (query.Step()) games.push_back(query.Text(0));
    return games;
}

// ---- events and badges ----------------------------------------------------------------------

std::vector<std::string> SqliteStore::RecordEvents(std::int64_t accountId, const std::string& gameId,
                                                   const std::vector<GameEvent>& events,
                                                   const std::vector<std::string>& completedBadges, std::int64_t now) {
    Lease db = BorrowForWriting();
    sqlite::Transaction transaction(*db);
    for (const GameEvent& event : events)
        db->Prepare("INSERT INTO events(account_id, game_id, name, data, received_at) VALUES (?, ?, ?, ?, ?)")
            .BindAll(accountId, gameId, event.name, event.dataJson, now)
            .Run();
    std::vector<std::string> awarded;
    for (const std::string& tag : completedBadges) {
        auto& insert = db->Prepare(
            "INSERT INTO badges(account_id, game_id, tag, awarded_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(account_id, game_id, tag) DO NOTHING");
        insert.BindAll(accountId, gameId, tag, now).Run();
        // Returns just the badges that are new to the account. With tags A, B, A and B held
        // before, the result is A once: the second A meets the row inserted a moment earlier.
        if (insert.Changes() == 1) awarded.push_back(tag);
    }
    transaction.Commit();
    return awarded;
}

std::vector<StoredEvent> SqliteStore::ListEvents(const EventFilter& filter) {
    Lease db = Borrow();
    // The parameters are numbered because the first two are used twice but bound once. An empty
    // filter value switches its condition off.
    auto& query = db->Prepare(
        "SELECT events.id, events.received_at, accounts.email, accounts.trid, events.game_id, events.name, events.data "
        "FROM events JOIN accounts ON accounts.id = events.account_id "
        "WHERE (?1 = '' OR accounts.email = ?1) AND (?2 = '' OR events.name = ?2) "
        "ORDER BY events.id DESC LIMIT ?3");
    // SQLite takes a negative LIMIT as no limit at all, so a negative value becomes 0 and returns
    // no rows.
    query.BindAll(filter.email, filter.name, std::int64_t(std::max(0, filter.limit)));
    std::vector<StoredEvent> events;
    while (query.Step())
        events.push_back(StoredEvent{query.Int(0), query.Int(1), query.Text(2), query.Text(3), query.Text(4),
                                     query.Text(5), query.Text(6)});
    return events;
}

std::vector<AwardedBadge> SqliteStore::AwardedBadges(std::int64_t accountId, const std::string& gameId) {
    Lease db = Borrow();
    auto& query = db->Prepare(
        "SELECT game_id, tag, awarded_at FROM badges WHERE account_id = ?1 AND (?2 = '' OR game_id = ?2) "
        "ORDER BY awarded_at");
    query.BindAll(accountId, gameId);
    std::vector<AwardedBadge> badges;
    while (query.Step()) badges.push_back(AwardedBadge{query.Text(0), query.Text(1), query.Int(2)});
    return badges;
}

// ---- ads ------------------------------------------------------------------------------------

std::optional<Ad> SqliteStore::FindAd(const std::string& adid, const std::string& zip) {
    Lease db = Borrow();
    // The closest area wins. For 90210, a row for 90210 ranks 0, one for 902 ranks 1 and '*' ranks
    // 2, so 902 is chosen where 90210 has no row of its own. The primary key allows one row per
    // adid and zip, so there are no ties.
    auto& query = db->Prepare(
        "SELECT adid, zip, sponsor, text, sponsor_url, picture_url, picture2_url FROM ads "
        "WHERE adid = ?1 AND (zip = ?2 OR zip = substr(?2, 1, 3) OR zip = '*') "
        "ORDER BY CASE WHEN zip = ?2 THEN 0 WHEN zip = substr(?2, 1, 3) THEN 1 ELSE 2 END LIMIT 1");
    query.BindAll(adid, zip);
    if (!query.Step()) return std::nullopt;
    Ad ad = ReadAd(query);
    query.Reset();
    return ad;
}

std::vector<Ad> SqliteStore::Ads() {
    Lease db = Borrow();
    auto& query = db->Prepare(
        "SELECT adid, zip, sponsor, text, sponsor_url, picture_url, picture2_url FROM ads ORDER BY adid, zip");
    std::vector<Ad> ads;
    while (query.Step()) ads.push_back(ReadAd(query));
    return ads;
}

}  // namespace devplatform
