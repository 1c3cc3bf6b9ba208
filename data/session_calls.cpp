#include "data/session_calls.h"

#include "util/socket_waiter.h"

namespace zelto {

namespace {

// The waiter's bits are the client's own.
static_assert(kWaitRead == MYSQL_WAIT_READ && kWaitWrite == MYSQL_WAIT_WRITE && kWaitExcept == MYSQL_WAIT_EXCEPT &&
              kWaitTimeout == MYSQL_WAIT_TIMEOUT);

// One wait of a suspended call. The waiter is looked up again each time: the
// call may have started on one turn of a fiber and go on in another. Should
// none be named any more, the call is finished here, blocking.
int AwaitSocket(MYSQL* mysql, int wait_for) {
    const unsigned timeout_ms = (wait_for & MYSQL_WAIT_TIMEOUT) ? mysql_get_timeout_value_ms(mysql) : 0;
    const int fd = static_cast<int>(mysql_get_socket(mysql));
    if (SocketWaiter* waiter = CurrentSocketWaiter()) return waiter->WaitForSocket(fd, wait_for, timeout_ms);
    return PollSocket(fd, wait_for, timeout_ms);
}

// Runs `blocking()` when nobody waits for the thread or the call has no
// session to wait on (a result read to its end, a statement whose session is
// gone: neither can block). Otherwise `start(&result)` and then, while the
// call is suspended on its socket, `resume(&result, what happened)`.
template <typename Result, typename Blocking, typename Start, typename Resume>
Result Run(MYSQL* mysql, Blocking blocking, Start start, Resume resume) {
    if (!mysql || !CurrentSocketWaiter()) return blocking();
    Result result{};
    for (int status = start(&result); status != 0;) {
        int ready;
        try {
            ready = AwaitSocket(mysql, status);
        } catch (...) {
            // The call stopped half-way through a packet. Each wait it is
            // resumed from now on times out, which fails it and closes the
            // session's connection (the next look at the session sees it
            // gone); only then does the failure go on.
            while (status != 0) status = resume(&result, MYSQL_WAIT_TIMEOUT);
            throw;
        }
        status = resume(&result, ready);
    }
    return result;
}

}  // namespace

MYSQL* SessionConnect(MYSQL* mysql, const char* host, const char* user, const char* password, const char* database,
                      unsigned port) {
    return Run<MYSQL*>(
        mysql, [&] { return mysql_real_connect(mysql, host, user, password, database, port, nullptr, 0); },
        [&](MYSQL** r) { return mysql_real_connect_start(r, mysql, host, user, password, database, port, nullptr, 0); },
        [&](MYSQL** r, int ready) { return mysql_real_connect_cont(r, mysql, ready); });
}

int SessionQuery(MYSQL* mysql, std::string_view text) {
    return Run<int>(
        mysql, [&] { return mysql_real_query(mysql, text.data(), text.size()); },
        [&](int* r) { return mysql_real_query_start(r, mysql, text.data(), text.size()); },
        [&](int* r, int ready) { return mysql_real_query_cont(r, mysql, ready); });
}

MYSQL_RES* SessionStoreResult(MYSQL* mysql) {
    return Run<MYSQL_RES*>(
        mysql, [&] { return mysql_store_result(mysql); },
        [&](MYSQL_RES** r) { return mysql_store_result_start(r, mysql); },
        [&](MYSQL_RES** r, int ready) { return mysql_store_result_cont(r, mysql, ready); });
}

// An unbuffered result names its session until its last row is read; a
// stored one never does (its rows are all here).
MYSQL_ROW SessionFetchRow(MYSQL_RES* result) {
    return Run<MYSQL_ROW>(
        result->handle, [&] { return mysql_fetch_row(result); },
        [&](MYSQL_ROW* r) { return mysql_fetch_row_start(r, result); },
        [&](MYSQL_ROW* r, int ready) { return mysql_fetch_row_cont(r, result, ready); });
}

void SessionFreeResult(MYSQL_RES* result) {
    if (!result) return;
    Run<int>(
        result->handle,
        [&] {
            mysql_free_result(result);
            return 0;
        },
        [&](int*) { return mysql_free_result_start(result); },
        [&](int*, int ready) { return mysql_free_result_cont(result, ready); });
}

int SessionReset(MYSQL* mysql) {
    return Run<int>(
        mysql, [&] { return mysql_reset_connection(mysql); },
        [&](int* r) { return mysql_reset_connection_start(r, mysql); },
        [&](int* r, int ready) { return mysql_reset_connection_cont(r, mysql, ready); });
}

int SessionSelectDatabase(MYSQL* mysql, const char* database) {
    return Run<int>(
        mysql, [&] { return mysql_select_db(mysql, database); },
        [&](int* r) { return mysql_select_db_start(r, mysql, database); },
        [&](int* r, int ready) { return mysql_select_db_cont(r, mysql, ready); });
}

int SessionPrepare(MYSQL_STMT* stmt, std::string_view text) {
    const auto length = static_cast<unsigned long>(text.size());
    return Run<int>(
        stmt->mysql, [&] { return mysql_stmt_prepare(stmt, text.data(), length); },
        [&](int* r) { return mysql_stmt_prepare_start(r, stmt, text.data(), length); },
        [&](int* r, int ready) { return mysql_stmt_prepare_cont(r, stmt, ready); });
}

int SessionExecute(MYSQL_STMT* stmt) {
    return Run<int>(
        stmt->mysql, [&] { return mysql_stmt_execute(stmt); }, [&](int* r) { return mysql_stmt_execute_start(r, stmt); },
        [&](int* r, int ready) { return mysql_stmt_execute_cont(r, stmt, ready); });
}

my_bool SessionCloseStatement(MYSQL_STMT* stmt) {
    if (!stmt) return 0;
    // The session is read before the call: the statement is freed by it.
    MYSQL* mysql = stmt->mysql;
    return Run<my_bool>(
        mysql, [&] { return mysql_stmt_close(stmt); }, [&](my_bool* r) { return mysql_stmt_close_start(r, stmt); },
        [&](my_bool* r, int ready) { return mysql_stmt_close_cont(r, stmt, ready); });
}

}  // namespace zelto
