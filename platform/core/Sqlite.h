#pragma once
// A thin RAII layer over SQLite: a connection with cached prepared statements, statements
// whose values are always bound (never spliced into SQL text), and transactions that roll
// back unless committed. Errors throw StoreError with SQLite's message.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Store.h"

namespace devplatform::sqlite {

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

    // Binds 1-based parameters; chainable.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& BindNull(int index);
    template <typename... Values>
    Statement& BindAll(const Values&... values) {
        int index = 1;
        (Bind(index++, values), ...);
        return *this;
    }

    // Steps once: true while a row is available.
    bool Step();
    // Steps to the end (for statements without rows).
    void Run();
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    // Rows changed by the last Run/Step of an INSERT, UPDATE or DELETE.
    int Changes() const { return sqlite3_changes(db_); }

    // Clears bindings and the cursor, ready for the next use.
    void Reset();

private:
    void Check(int rc, const char* what) const;
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

class Connection {
public:
    // Opens (creating when absent) the database, in WAL mode, with a busy time-out.
    Connection(const std::filesystem::path& file, int busyTimeoutMs);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs SQL text without parameters (schema, pragmas).
    void Exec(const char* sql);
    // A prepared statement, cached by its text, reset and ready to bind. One user at a time:
    // a connection belongs to one worker for the length of an operation.
    Statement& Prepare(const char* sql);

    sqlite3* handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, std::pair<sqlite3_stmt*, std::unique_ptr<Statement>>, std::less<>> statements_;
};

// BEGIN IMMEDIATE (takes the write lock at once, so two writers never deadlock upgrading a
// read) ... COMMIT, or ROLLBACK when destroyed uncommitted.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void Commit();

private:
    Connection& connection_;
    bool done_ = false;
};

}  // namespace devplatform::sqlite
