#include "data/session/streamed_query.h"

#include <errmsg.h>
#include <mysql.h>

#include <string>

#include "data/session/connection_pool.h"
#include "data/session/result_loader.h"
#include "data/session/sql_trace.h"

namespace zelto {

namespace {

[[noreturn]] void Fail(PooledSession& session) {
    unsigned code = mysql_errno(session.mysql);
    std::string message = FromSessionText(mysql_error(session.mysql));
    if (code == 0) {
        code = CR_UNKNOWN_ERROR;
        message = "Unknown database error";
    }
    // Never handed out again without a reset; a lost session is noticed by
    // the connection's next statement.
    session.needs_reset = true;
    throw DatabaseError(code, message);
}

// Reads and drops what the server still sends of the result, once.
class ResultHolder {
public:
    explicit ResultHolder(MYSQL_RES* result) : result_(result) {}
    ~ResultHolder() { Free(); }
    ResultHolder(const ResultHolder&) = delete;
    ResultHolder& operator=(const ResultHolder&) = delete;
    MYSQL_RES* get() const { return result_; }
    void Free() {
        if (result_) mysql_free_result(result_);
        result_ = nullptr;
    }

private:
    MYSQL_RES* result_;
};

}  // namespace

void StreamQuery(std::string_view sql, Connection& connection, const std::function<void(DataSet&)>& part,
                 size_t rows_per_part) {
    TraceSql(sql, SqlTrace::kPlain, true);
    if (!connection.Connected()) return;
    if (rows_per_part == 0) rows_per_part = 1;
    PooledSession& session = connection.LiveSession();
    const std::string text = ToSessionText(sql);
    if (mysql_real_query(session.mysql, text.data(), text.size()) != 0) Fail(session);
    if (mysql_field_count(session.mysql) == 0) {
        session.needs_reset = true;  // a statement, not a query: whatever it did stays out of the pool
        DataSet closed;
        part(closed);
        return;
    }
    // Rows nobody expects to change the session, but a query's text may
    // (a user variable assigned in it): judged as the connection judges it.
    if (SessionLook::Of(sql).with_rows) session.needs_reset = true;
    ResultHolder result(mysql_use_result(session.mysql));
    if (!result.get()) Fail(session);
    try {
        DataSet rows;
        ResultReader reader(session.mysql, result.get(), rows);
        for (bool first = true;; first = false) {
            const size_t added = reader.ReadRows(rows_per_part);
            if (reader.Failed()) Fail(session);
            if (added > 0 || first) part(rows);
            if (added < rows_per_part) break;
        }
    } catch (...) {
        session.needs_reset = true;
        result.Free();  // reads and drops what is left
        throw;
    }
    result.Free();
    if (mysql_errno(session.mysql) != 0) Fail(session);
}

}  // namespace zelto
