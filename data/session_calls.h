// The client library's calls that wait on the server, one function each.
//
// With no waiter named for the thread (util/socket_waiter.h) each is the plain
// blocking call. With one named, each takes the call's non-blocking pair and
// hands every wait on the socket to the waiter, so the thread may serve
// others meanwhile; what the call returns, and what mysql_errno and
// mysql_error say after it, are the same either way. The session must have
// been made with MYSQL_OPT_NONBLOCK (the pool's sessions all are).
//
// Calls that never wait on the server stay the library's own:
// mysql_use_result (the rows come with FetchRow), mysql_field_count,
// mysql_errno, and mysql_close (it only sends its goodbye).
#pragma once

#include <mysql.h>

#include <string_view>

namespace zelto {

// mysql_real_connect: the session, or null (mysql_errno says why).
MYSQL* SessionConnect(MYSQL* mysql, const char* host, const char* user, const char* password, const char* database,
                      unsigned port);
// mysql_real_query: 0 once the server has taken and answered the statement.
int SessionQuery(MYSQL* mysql, std::string_view text);
// mysql_store_result: the whole result, or null (no rows, or an error).
MYSQL_RES* SessionStoreResult(MYSQL* mysql);
// mysql_fetch_row: the next row of a result, or null at its end or on an error.
MYSQL_ROW SessionFetchRow(MYSQL_RES* result);
// mysql_free_result: reads and drops the rows an unbuffered result still has.
void SessionFreeResult(MYSQL_RES* result);
// mysql_reset_connection: 0 on success.
int SessionReset(MYSQL* mysql);
// mysql_select_db: 0 on success.
int SessionSelectDatabase(MYSQL* mysql, const char* database);
// mysql_stmt_prepare: 0 on success.
int SessionPrepare(MYSQL_STMT* stmt, std::string_view text);
// mysql_stmt_execute: 0 on success.
int SessionExecute(MYSQL_STMT* stmt);
// mysql_stmt_close: 0 on success; the statement is freed either way.
my_bool SessionCloseStatement(MYSQL_STMT* stmt);

}  // namespace zelto
