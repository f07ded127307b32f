/*
 * Wraps SQLite's C calls so that results come back as values and errors as StoreError. A
 * Connection owns the handle and the prepared statements; callers get a Statement from Prepare,
 * bind, step and read columns, then reset it if they stop before the last row. A Transaction
 * brackets several statements on one connection, which must outlive it.
 */
#include "platform/core/Sqlite.h"

#include <string>

namespace devplatform::sqlite {

void Statement::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK) throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

Statement& Statement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, index, value), "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be bound and be gone before
    // Step.
    Check(sqlite3_bind_text(statement_, index, value.data(), int(value.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(sqlite3_bind_null(statement_, index), "bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
}

void Statement::Run() {
    while (Step()) {
    }
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked for after the text, since fetching the text may convert the value. NULL
    // reads as an empty string; IsNull tells the two apart.
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement_, column))) : std::string();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Connection::Connection(const std::filesystem::path& file, int busyTimeoutMs) {
    const int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite can hand out a handle even when opening fails, and it still has to be closed. The
        // message is copied first because it belongs to the handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // SQLite sets this per connection; without it the schema's ON DELETE CASCADE rules would do
    // nothing.
    Exec("PRAGMA foreign_keys=ON");
}

Connection::~Connection() {
    // Statements go first, because sqlite3_close refuses a connection that still has unfinalized
    // ones.
    for (auto& [sql, entry] : statements_) sqlite3_finalize(entry.first);
    sqlite3_close(db_);
}

void Connection::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw StoreError(message);
    }
}

Statement& Connection::Prepare(const char* sql) {
    auto it = statements_.find(std::string_view(sql));
    if (it == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db_));
        auto wrapper = std::make_unique<Statement>(db_, statement);
        it = statements_.emplace(sql, std::make_pair(statement, std::move(wrapper))).first;
    }
    // Uses of the same SQL text share one Statement, so preparing it again ends a cursor still
    // open on it.
    it->second.second->Reset();
    return *it->second.second;
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!done_) {
        try {
            connection_.Exec("ROLLBACK");
        } catch (const StoreError&) {
            // The transaction is gone already (SQLite rolled it back itself).
        }
    }
}

void Transaction::Commit() {
    connection_.Exec("COMMIT");
    // Set after COMMIT has succeeded, so a commit that throws still leads to the ROLLBACK in the
    // destructor.
    done_ = true;
}

}  // namespace devplatform::sqlite
