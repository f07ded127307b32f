#pragma once
// The store in one SQLite file, in WAL mode so readers never wait for the writer. Each worker
// thread borrows its own connection from a small pool for the length of one operation (a
// connection is never shared by two threads at once); write operations run in BEGIN IMMEDIATE
// transactions. Writers of this process queue on a mutex (SQLite takes one writer at a time
// anyway, and its busy handler would make them sleep and retry); writers of other processes
// are waited for up to the busy time-out.

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Sqlite.h"
#include "platform/core/Store.h"

namespace devplatform {

class SqliteStore final : public Store {
public:
    // Opens or creates the database, brings its schema up to date and seeds games and ads.
    explicit SqliteStore(std::filesystem::path file, int busyTimeoutMs = 5000);
    ~SqliteStore() override;

    bool CreateAccount(const NewAccount& account, std::int64_t now) override;
    std::optional<Account> FindAccountByEmail(const std::string& email) override;
    std::optional<Account> FindAccountByTrid(const std::string& trid) override;
    std::int64_t CountAccounts() override;
    void SetPassword(std::int64_t accountId, const std::string& passwordHash) override;

    std::int64_t RecordFailedSignIn(std::int64_t accountId, std::int64_t now, const LockoutPolicy& policy) override;
    void ClearFailedSignIns(std::int64_t accountId) override;

    void CreateSession(std::int64_t accountId, const TokenHashes& tokens, std::int64_t now) override;
    std::optional<Account> AccountForAccessToken(const std::string& accessHash, std::int64_t now) override;
    RotateOutcome RotateTokens(const std::string& accessHash, const std::string& refreshHash, const TokenHashes& next,
                               std::int64_t now) override;

    void AddResetToken(std::int64_t accountId, const std::string& tokenHash, std::int64_t expires) override;
    std::optional<std::int64_t> UseResetToken(const std::string& tokenHash, std::int64_t now) override;

    std::optional<Game> FindGame(const std::string& gameId) override;
    std::vector<Game> Games() override;
    bool RegisterGame(std::int64_t accountId, const std::string& gameId, std::int64_t now) override;
    bool IsRegistered(std::int64_t accountId, const std::string& gameId) override;
    std::vector<std::string> RegisteredGames(std::int64_t accountId) override;

    std::vector<std::string> RecordEvents(std::int64_t accountId, const std::string& gameId,
                                          const std::vector<GameEvent>& events,
                                          const std::vector<std::string>& completedBadges, std::int64_t now) override;
    std::vector<StoredEvent> ListEvents(const EventFilter& filter) override;
    std::vector<AwardedBadge> AwardedBadges(std::int64_t accountId, const std::string& gameId) override;

    std::optional<Ad> FindAd(const std::string& adid, const std::string& zip) override;
    std::vector<Ad> Ads() override;

    // Connections opened so far (at most one per thread that used the store at once).
    size_t ConnectionCount();

private:
    // A borrowed connection, handed back to the pool when the lease ends.
    class Lease {
    public:
        // A lease for writing holds this process's write turn until it ends.
        Lease(SqliteStore& store, std::unique_ptr<sqlite::Connection> connection, bool forWriting)
            : store_(store), connection_(std::move(connection)) {
            if (forWriting) writing_ = std::unique_lock(store_.writeMutex_);
        }
        ~Lease() {
            if (writing_.owns_lock()) writing_.unlock();
            store_.GiveBack(std::move(connection_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        sqlite::Connection& operator*() { return *connection_; }
        sqlite::Connection* operator->() { return connection_.get(); }

    private:
        SqliteStore& store_;
        std::unique_ptr<sqlite::Connection> connection_;
        std::unique_lock<std::mutex> writing_;
    };

    Lease Borrow(bool forWriting = false);
    Lease BorrowForWriting() { return Borrow(true); }
    void GiveBack(std::unique_ptr<sqlite::Connection> connection);
    void Migrate(sqlite::Connection& db);

    std::filesystem::path file_;
    int busyTimeoutMs_;
    std::mutex poolMutex_;
    std::mutex writeMutex_;
    std::vector<std::unique_ptr<sqlite::Connection>> idle_;
    size_t opened_ = 0;
};

}  // namespace devplatform
