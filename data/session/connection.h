// Database connections. A controller call takes its own connection
// (NewDatabaseConnection) and frees it before it returns; the service-wide
// connection lives in shared_connection.h.
//
// Behind a Connection sits a MySQL session taken from a pool keyed by the
// connection settings. A session comes back clean: when the call left
// anything behind (an open transaction, a temporary table, a user variable, a
// changed session setting, a failed statement), it is reset and its session
// settings applied again before anyone else gets it; a session the server
// dropped is closed. Every session runs in character set latin1, which is
// Windows-1252 (texts are converted from and to UTF-8 here), and with the
// whole sql_mode of data/session/session_mode.h, whatever mode the server has: with
// NO_BACKSLASH_ESCAPES a backslash in a quoted literal is just a character.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/session/connection_settings.h"
#include "data/session/database_error.h"
#include "data/session/session_look.h"

namespace zelto {

class DataSet;
struct PooledSession;

enum class IsolationLevel : uint8_t { kReadCommitted, kReadUncommitted };

// A statement whose text the program holds fixed (no value from outside in
// it). Every other statement is looked at on each run for what it may leave
// in the session; a fixed one is looked at once, when it is made, and carries
// its text already in the session's character set. Make them once (a static)
// and run them often. (A fixed text with values quoted into it:
// filled_statement.h.)
class FixedStatement {
public:
    explicit FixedStatement(std::string text);

    const std::string& Text() const { return text_; }
    const std::string& SessionText() const { return session_text_; }
    const SessionLook& Look() const { return look_; }
    bool MayChangeSessionWithRows() const { return look_.with_rows; }
    bool MayChangeSessionUntracked() const { return look_.untracked; }

private:
    std::string text_;
    std::string session_text_;
    SessionLook look_;
};

class FilledStatement;

class Connection {
public:
    Connection() = default;
    explicit Connection(ConnectionSettings settings) : settings_(std::move(settings)) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionSettings& Settings() const { return settings_; }
    void SetSettings(ConnectionSettings settings);
    // A session the server drops keeps its place under the pool's session cap
    // until the next statement connects a new one in it (the service-wide
    // connection: requests that hold the other places may be waiting for it).
    void KeepPlaceWhenSessionIsLost() { keeps_place_ = true; }

    // Connects with the settings it holds; raises DatabaseError when the
    // server cannot be reached or refuses the login.
    void Connect();
    // Gives the session back (an open transaction is rolled back).
    void Disconnect();
    bool Connected() const { return connected_; }

    // Runs one statement that returns no rows; the number of affected rows.
    // A statement longer than the session's server takes (its
    // max_allowed_packet) is refused before it is sent, and the session goes
    // on: DatabaseError kStatementTooLarge, "Dados grandes demais para o banco
    // de dados" (so do Query and the statements of transactions).
    uint64_t Execute(std::string_view sql);
    // The same for a text the caller gives up (a temporary): converted to the
    // session's character set within its own bytes, so that a statement built
    // around a large value is never held twice.
    template <typename Text>
        requires std::same_as<Text, std::string>
    uint64_t Execute(Text&& sql) {
        return ExecuteOwned(sql);
    }
    uint64_t Execute(const FixedStatement& statement);
    // Runs a query and loads all its rows into `into`, replacing its fields
    // and rows. A statement without a result leaves `into` closed.
    void Query(std::string_view sql, DataSet& into);
    void Query(const FixedStatement& statement, DataSet& into);
    void Query(const FilledStatement& statement, DataSet& into);
    // Runs a query and hands its rows to `part` at most `rows_per_part` at a
    // time (data/session/streamed_query.h: StreamQuery traces and calls it).
    using RowsPart = std::function<void(DataSet& rows)>;
    void QueryInParts(std::string_view sql, size_t rows_per_part, const RowsPart& part);

    // The server's id of the session (CONNECTION_ID()); 0 when not connected
    // (or when a session the server dropped could not be replaced).
    unsigned long ServerConnectionId();

    void StartTransaction(IsolationLevel level = IsolationLevel::kReadCommitted);
    void Commit();
    void Rollback();
    bool InTransaction() const { return in_transaction_; }
    // Named locks (NamedLock) the session holds now.
    int NamedLocksHeld() const { return named_locks_; }

    // Outside a transaction: when the session carries something a statement
    // left behind, reset it (it keeps its place under the pool's session cap).
    void RefreshSessionIfChanged() noexcept;

    // The client session this connection runs on (connected and alive), for
    // work that must share its transaction, such as prepared statements with
    // bound parameters. Valid until the next Disconnect.
    PooledSession& LiveSession();

    // The error number of a statement refused for its length (the server's
    // own for a packet past max_allowed_packet).
    static constexpr unsigned kStatementTooLarge = 1153;

private:
    uint64_t ExecuteOwned(std::string& sql);
    // Refuses (kStatementTooLarge) a session text longer than the session's
    // server takes; the limit is asked once per session, at its first long
    // statement.
    void RequireFits(PooledSession& session, std::string_view text);
    // `look` is what a look at the text found when it was made, nullptr
    // when the text is to be looked at now.
    uint64_t Run(std::string_view sql, std::string_view session_text, const SessionLook* look);
    void Load(std::string_view sql, std::string_view session_text, const SessionLook* look, DataSet& into);
    // The one way a query runs: its rows to `part`, at most `rows_per_part`
    // at a time (the first call even without rows; a closed dataset for a
    // statement without a result).
    void Stream(std::string_view sql, std::string_view session_text, const SessionLook* look, size_t rows_per_part,
                const RowsPart& part);
    void LoseSession();
    [[noreturn]] void Fail(PooledSession& session, std::string_view sql);

    ConnectionSettings settings_;
    PooledSession* session_ = nullptr;  // owned; given back to the pool when done
    // The server dropped session_, which is kept for its place (keeps_place_).
    bool session_lost_ = false;
    bool keeps_place_ = false;
    bool connected_ = false;
    bool in_transaction_ = false;
    int named_locks_ = 0;

    friend class NamedLock;
};

using ConnectionPtr = std::unique_ptr<Connection>;

// A new connection, connected with the settings of section DADOS of
// Config.ini (read now). Raises DatabaseError when the connect fails.
ConnectionPtr NewDatabaseConnection();
ConnectionPtr CreateDatabaseConnection();
// Applies the DADOS settings to the connection and connects it; true.
bool ConfigureConnection(Connection& connection);
bool ConfigureConnectionFromIni(Connection& connection);

// A transaction on one connection. Commit or Rollback ends it; one that is
// neither committed nor rolled back is rolled back when the object goes.
class Transaction {
public:
    Transaction() = default;
    Transaction(Connection& connection, IsolationLevel level);
    Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
    Transaction& operator=(Transaction&& other) noexcept;
    ~Transaction();

    void Commit();
    void Rollback();
    bool Active() const { return connection_ != nullptr; }

private:
    Connection* connection_ = nullptr;
};

// Begins a read-committed transaction on the connection.
Transaction BeginConnectionTransaction(Connection& connection);

}  // namespace zelto
