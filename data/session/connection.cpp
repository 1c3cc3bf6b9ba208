#include "data/session/connection.h"

#include <errmsg.h>
#include <mysql.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "data/dataset/dataset.h"
#include "data/session/connection_pool.h"
#include "data/session/filled_statement.h"
#include "data/session/result_loader.h"
#include "data/session/table_sql.h"
#include "data/session/transaction_sql.h"
#include "util/text.h"
#include "util/windows1252.h"

namespace zelto {

namespace {

bool IsLostConnection(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR ||
           code == CR_CONN_HOST_ERROR || code == 1927 /* connection killed */ || code == 1053 /* shutdown */;
}

// Statements without rows: the OK packet says whether session state changed,
// short of what the tracker leaves out.
bool StatementChangedSession(PooledSession& s, std::string_view sql, const SessionLook* look) {
    if (!s.state_tracked) return true;
    if (look ? look->untracked : SessionLook::Untracked(sql)) return true;
    const char* data = nullptr;
    size_t length = 0;
    return mysql_session_track_get_first(s.mysql, SESSION_TRACK_STATE_CHANGE, &data, &length) == 0;
}

bool QueryMayChangeSession(std::string_view sql, const SessionLook* look) {
    return look ? look->with_rows : SessionLook::WithRows(sql);
}

// Statements up to this long go out without asking the server what it takes
// (its max_allowed_packet is 16 MiB unless set lower, and no server the
// service runs against is set below this).
constexpr size_t kAlwaysFits = 16 * 1024;

}  // namespace

FixedStatement::FixedStatement(std::string text)
    : text_(std::move(text)), session_text_(ToSessionText(text_)), look_(SessionLook::Of(text_)) {}

Connection::~Connection() {
    try {
        Disconnect();
    } catch (...) {
        // The session has been closed; nothing more to do.
    }
}

void Connection::SetSettings(ConnectionSettings settings) {
    if (connected_) Disconnect();
    settings_ = std::move(settings);
}

void Connection::Connect() {
    if (connected_) return;
    session_ = AcquireSession(settings_);
    connected_ = true;
    in_transaction_ = false;
}

void Connection::Disconnect() {
    PooledSession* s = session_;
    const bool lost = session_lost_;
    session_ = nullptr;
    session_lost_ = false;
    connected_ = false;
    in_transaction_ = false;
    named_locks_ = 0;
    // An open transaction is rolled back by the reset on the way back.
    if (s && lost) DropSession(s);
    else if (s) ReleaseSession(s);
}

void Connection::LoseSession() {
    if (!session_) return;
    if (keeps_place_) {
        session_lost_ = true;
        session_->checked = false;
        return;
    }
    DropSession(session_);
    session_ = nullptr;
}

PooledSession& Connection::LiveSession() {
    if (!connected_) throw DatabaseError(CR_SERVER_GONE_ERROR, "Connection is not connected");
    // Every statement looks at the socket first (no round trip): the server
    // may have dropped the session in the pool or between two statements.
    if (session_ && (session_lost_ || !SessionLooksAlive(*session_))) LoseSession();
    if (!session_ || session_lost_) {
        // Outside a transaction and without named locks nothing is lost:
        // take a new one with the same settings. A transaction or a lock went
        // with the old session, and the work that relied on it must not go on
        // without it.
        if (in_transaction_)
            throw DatabaseError(CR_SERVER_LOST, "Lost connection to the database server during a transaction");
        if (named_locks_ > 0)
            throw DatabaseError(CR_SERVER_LOST, "Lost connection to the database server while holding a lock");
        if (session_lost_) {
            // In its own place: a lease waiting for room must not take it meanwhile.
            session_lost_ = false;
            session_ = ReplaceSession(std::exchange(session_, nullptr), settings_);
        } else {
            session_ = AcquireCheckedSession(settings_);
        }
    }
    return *session_;
}

void Connection::Fail(PooledSession& s, std::string_view sql) {
    unsigned code = mysql_errno(s.mysql);
    std::string message = FromSessionText(mysql_error(s.mysql));
    if (code == 0) {
        code = CR_UNKNOWN_ERROR;
        message = "Unknown database error";
    }
    if (IsLostConnection(code)) LoseSession();
    else s.needs_reset = true;  // never handed out again without a reset
    (void)sql;
    throw DatabaseError(code, message);
}

// ASCII is the same text in the session's character set: sent as it is,
// without a copy.
uint64_t Connection::Execute(std::string_view sql) {
    if (IsAscii(sql)) return Run(sql, sql, nullptr);
    const std::string text = ToSessionText(sql);
    return Run(sql, text, nullptr);
}

uint64_t Connection::ExecuteOwned(std::string& sql) {
    // The words a statement is looked at for are ASCII: the look at the
    // converted text finds what a look at the UTF-8 one would.
    if (!IsAscii(sql)) Utf8ToWindows1252InPlace(sql);
    return Run(sql, sql, nullptr);
}

void Connection::RequireFits(PooledSession& s, std::string_view text) {
    if (text.size() <= kAlwaysFits) return;
    if (s.max_statement_bytes == 0) {
        // The session's value is the server's when the session began, and
        // fixed for it.
        if (mysql_query(s.mysql, ServerPacketLimitSql()) != 0) Fail(s, ServerPacketLimitSql());
        MYSQL_RES* r = mysql_store_result(s.mysql);
        if (!r) Fail(s, ServerPacketLimitSql());
        MYSQL_ROW row = mysql_fetch_row(r);
        uint64_t limit = row && row[0] ? std::strtoull(row[0], nullptr, 10) : 0;
        mysql_free_result(r);
        s.max_statement_bytes = limit > 0 ? limit : UINT64_MAX;
    }
    // The statement goes in one packet behind its command byte; a longer
    // one makes the server drop the session.
    if (text.size() + 1 > s.max_statement_bytes)
        throw DatabaseError(kStatementTooLarge, "Dados grandes demais para o banco de dados");
}

uint64_t Connection::Execute(const FixedStatement& statement) {
    return Run(statement.Text(), statement.SessionText(), &statement.Look());
}

void Connection::Query(std::string_view sql, DataSet& into) {
    if (IsAscii(sql)) return Load(sql, sql, nullptr, into);
    const std::string text = ToSessionText(sql);
    Load(sql, text, nullptr, into);
}

void Connection::Query(const FixedStatement& statement, DataSet& into) {
    Load(statement.Text(), statement.SessionText(), &statement.Look(), into);
}

void Connection::Query(const FilledStatement& statement, DataSet& into) {
    Load(statement.Text(), statement.SessionText(), &statement.Look(), into);
}

uint64_t Connection::Run(std::string_view sql, std::string_view text, const SessionLook* look) {
    PooledSession& s = LiveSession();
    RequireFits(s, text);
    if (mysql_real_query(s.mysql, text.data(), text.size()) != 0) Fail(s, sql);
    uint64_t affected = 0;
    if (mysql_field_count(s.mysql) != 0) {
        // Rows nobody asked for: read and drop them.
        MYSQL_RES* r = mysql_store_result(s.mysql);
        if (!r) Fail(s, sql);
        affected = mysql_num_rows(r);
        mysql_free_result(r);
        if (QueryMayChangeSession(sql, look)) s.needs_reset = true;
    } else {
        affected = mysql_affected_rows(s.mysql);
        if (StatementChangedSession(s, sql, look)) s.needs_reset = true;
    }
    return affected;
}

void Connection::Load(std::string_view sql, std::string_view text, const SessionLook* look, DataSet& into) {
    Stream(sql, text, look, SIZE_MAX, [&into](DataSet& rows) {
        if (rows.Active()) into.ReplaceContent(std::move(rows));
        else into = std::move(rows);
    });
}

void Connection::QueryInParts(std::string_view sql, size_t rows_per_part, const RowsPart& part) {
    if (IsAscii(sql)) return Stream(sql, sql, nullptr, rows_per_part, part);
    const std::string text = ToSessionText(sql);
    Stream(sql, text, nullptr, rows_per_part, part);
}

void Connection::Stream(std::string_view sql, std::string_view text, const SessionLook* look, size_t rows_per_part,
                        const RowsPart& part) {
    if (rows_per_part == 0) rows_per_part = 1;
    PooledSession& s = LiveSession();
    RequireFits(s, text);
    if (mysql_real_query(s.mysql, text.data(), text.size()) != 0) Fail(s, sql);
    if (mysql_field_count(s.mysql) == 0) {
        if (StatementChangedSession(s, sql, look)) s.needs_reset = true;
        DataSet closed;
        part(closed);
        return;
    }
    if (QueryMayChangeSession(sql, look)) s.needs_reset = true;
    MYSQL_RES* r = mysql_use_result(s.mysql);
    if (!r) Fail(s, sql);
    bool failed = false;
    try {
        DataSet rows;
        ResultReader reader(s.mysql, r, rows);
        for (bool first = true;; first = false) {
            const size_t read = reader.ReadRows(rows_per_part);
            failed = reader.Failed();
            if (failed) break;
            if (read > 0 || first) part(rows);
            if (read < rows_per_part) break;
        }
    } catch (...) {
        mysql_free_result(r);  // reads and drops what is left
        s.needs_reset = true;
        throw;
    }
    mysql_free_result(r);
    if (failed) Fail(s, sql);
}

unsigned long Connection::ServerConnectionId() {
    if (!connected_ || !session_) return 0;
    // Asked before any statement, the id must be that of the session the
    // statements will run on: check a session fresh from the pool first.
    if (!session_->checked) {
        try {
            LiveSession();
        } catch (const DatabaseError&) {
            return 0;
        }
    }
    return mysql_thread_id(session_->mysql);
}

void Connection::StartTransaction(IsolationLevel level) {
    if (in_transaction_) throw DatabaseError(0, "A transaction is already active on this connection");
    static const FixedStatement kReadUncommitted(NextTransactionReadUncommittedSql());
    static const FixedStatement kStart(StartTransactionSql());
    if (level == IsolationLevel::kReadUncommitted) Execute(kReadUncommitted);
    Execute(kStart);
    in_transaction_ = true;
}

void Connection::Commit() {
    if (!in_transaction_) throw DatabaseError(0, "No transaction is active on this connection");
    if (!session_) {
        in_transaction_ = false;
        throw DatabaseError(CR_SERVER_LOST, "Lost connection to the database server during a transaction");
    }
    // Still inside the transaction while COMMIT goes out: a session found
    // lost now must fail the commit, not run it on a fresh session (where it
    // would commit nothing and report success).
    static const FixedStatement kCommit(CommitSql());
    try {
        Execute(kCommit);
    } catch (...) {
        in_transaction_ = false;
        throw;
    }
    in_transaction_ = false;
}

void Connection::Rollback() {
    bool server_side = session_ && (session_->mysql->server_status & SERVER_STATUS_IN_TRANS);
    if (!in_transaction_ && !server_side) return;
    in_transaction_ = false;
    // A lost session took its transaction with it.
    static const FixedStatement kRollback(RollbackSql());
    if (session_ && !session_lost_ && SessionLooksAlive(*session_)) Execute(kRollback);
}

void Connection::RefreshSessionIfChanged() noexcept {
    if (!connected_ || in_transaction_ || named_locks_ > 0 || !session_ || session_lost_) return;
    unsigned status = session_->mysql->server_status;
    bool open_transaction = (status & SERVER_STATUS_IN_TRANS) || !(status & SERVER_STATUS_AUTOCOMMIT);
    if (!session_->needs_reset && session_->state_tracked && !open_transaction) return;
    // In place: handing the session back and taking one again would let a
    // lease waiting for room under the session cap take its place.
    if (!ResetSession(*session_)) LoseSession();  // the next statement connects again
}

// ---------------------------------------------------------------- making connections

ConnectionPtr NewDatabaseConnection() {
    auto connection = std::make_unique<Connection>();
    ConfigureConnection(*connection);
    return connection;
}

ConnectionPtr CreateDatabaseConnection() { return NewDatabaseConnection(); }

bool ConfigureConnection(Connection& connection) {
    connection.SetSettings(ReadConnectionSettings());
    connection.Connect();
    return true;
}

bool ConfigureConnectionFromIni(Connection& connection) { return ConfigureConnection(connection); }

// ---------------------------------------------------------------- transactions

Transaction::Transaction(Connection& connection, IsolationLevel level) {
    connection.StartTransaction(level);
    connection_ = &connection;
}

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        if (connection_) {
            try {
                connection_->Rollback();
            } catch (...) {
            }
        }
        connection_ = other.connection_;
        other.connection_ = nullptr;
    }
    return *this;
}

Transaction::~Transaction() {
    if (!connection_) return;
    try {
        connection_->Rollback();
    } catch (...) {
        // A failed rollback leaves the session marked for reset or closed.
    }
}

void Transaction::Commit() {
    if (!connection_) throw DatabaseError(0, "The transaction has already ended");
    Connection* c = connection_;
    connection_ = nullptr;
    c->Commit();
}

void Transaction::Rollback() {
    if (!connection_) return;
    Connection* c = connection_;
    connection_ = nullptr;
    c->Rollback();
}

Transaction BeginConnectionTransaction(Connection& connection) {
    return Transaction(connection, IsolationLevel::kReadCommitted);
}

}  // namespace zelto
