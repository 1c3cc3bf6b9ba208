/*
 * Runs statements on the connection given or, when none is given, on one leased from the shared
 * connection. Reads are traced and leave the dataset alone when the connection is not connected;
 * executions connect first when needed.
 */
#include "data/session/query.h"

#include <utility>

#include "data/session/shared_connection.h"
#include "data/session/table_sql.h"

namespace zelto {

void OpenQuery(DataSet& dataset, std::string_view sql, Connection* connection, SqlTrace trace) {
    TraceSql(sql, trace, true);
    // The lease is declared outside the if so it lives to the end of the call, keeping
    // `connection` valid while the statement runs.
    SharedConnectionLease lease;
    if (!connection) {
        lease = LeaseSharedConnection();
        connection = lease.get();
    }
    // Reads never reconnect: a disconnected connection returns with the dataset as it was.
    if (!connection->Connected()) return;
    connection->Query(sql, dataset);
}

namespace {

// A statement that carries its session text and its look (fixed or filled).
template <typename Statement>
void OpenMadeQuery(DataSet& dataset, const Statement& statement, Connection* connection) {
    // Fixed and filled statements are traced by their plain text, not their session text.
    TraceSql(statement.Text(), SqlTrace::kPlain, true);
    SharedConnectionLease lease;
    if (!connection) {
        lease = LeaseSharedConnection();
        connection = lease.get();
    }
    if (!connection->Connected()) return;
    connection->Query(statement, dataset);
}

}  // namespace

void OpenQuery(DataSet& dataset, const FixedStatement& statement, Connection* connection) {
    OpenMadeQuery(dataset, statement, connection);
}

void OpenQuery(DataSet& dataset, const FilledStatement& statement, Connection* connection) {
    OpenMadeQuery(dataset, statement, connection);
}

DataSet QueryToDataSet(std::string_view sql, Connection* connection, SqlTrace trace) {
    DataSet dataset;
    OpenQuery(dataset, sql, connection, trace);
    return dataset;
}

std::string QueryFieldValue(std::string_view sql, std::string_view field) {
    DataSet dataset;
    OpenQuery(dataset, sql, nullptr);
    Field f = dataset.FieldByName(field);
    // No rows gives an empty string; otherwise the field's value is taken after moving to the
    // first row.
    if (dataset.IsEmpty()) return {};
    dataset.First();
    return f.AsString();
}

namespace {

template <typename Text>
void RunStatement(Text&& sql, Connection* connection, SqlTrace trace) {
    TraceSql(sql, trace, false);
    SharedConnectionLease lease;
    if (!connection) {
        lease = LeaseSharedConnection();
        connection = lease.get();
    }
    // Unlike reads, an execution connects a disconnected connection before running.
    if (!connection->Connected()) connection->Connect();
    connection->Execute(std::forward<Text>(sql));
}

}  // namespace

void ExecuteSQL(std::string_view sql, Connection* connection, SqlTrace trace) { RunStatement(sql, connection, trace); }

void ExecuteOwnedSQL(std::string& sql, Connection* connection, SqlTrace trace) {
    // The text is passed on as an rvalue, so Execute may take its buffer; the caller's `sql`
    // should not be relied on afterwards.
    RunStatement(std::move(sql), connection, trace);
}

void OpenEmptyTable(DataSet& dataset, std::string_view table, Connection* connection) {
    OpenQuery(dataset, EmptyTableSql(table), connection);
}

}  // namespace zelto
