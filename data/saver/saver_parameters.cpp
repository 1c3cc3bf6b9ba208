/*
 * Runs one SQL statement as a prepared statement of the MySQL client, with each "?" bound to a
 * field of a dataset row. The parameter names that BindSqlParameters took out of the text are
 * first resolved to field indices. Each field is then copied into a ParameterValue that its
 * MYSQL_BIND points at, and the statement is prepared, bound, executed and closed in that order.
 * The Connection overload traces the text, takes the connection's live session, and marks that
 * session for a reset when a database error escapes.
 */
#include "data/saver/saver_parameters.h"

#include <errmsg.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/session/connection_pool.h"
#include "data/session/sql_trace.h"

namespace zelto {

// ---------------------------------------------------------------- binding

namespace {

// Closes the client statement when the owning unique_ptr leaves scope, both on success and on
// every throw.
struct StatementCloser {
    void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};

// The storage behind one bound parameter; MYSQL_BIND points into it.
struct ParameterValue {
    // Holds text, blob and decimal values, and the bind's buffer points at its data, so it must
    // not change between binding and execution.
    std::string bytes;
    MYSQL_TIME time{};
    long long integer = 0;
    double real = 0;
    signed char tiny = 0;
    // The client reads this through bind.length; only the byte kinds set it, and fixed-size kinds
    // leave it at zero.
    unsigned long length = 0;
    // Set to 1 to mark SQL null; bind.is_null points here for every parameter.
    my_bool is_null = 0;
};

// Zeroes the struct, then fills only the parts the type carries, so a date gets no clock and a
// time gets no calendar. Milliseconds become microseconds: 250 ms gives a second_part of 250000.
void SetTime(ParameterValue& value, DateTime when, enum_mysql_timestamp_type type) {
    DateParts p = when.Decode();
    value.time = MYSQL_TIME{};
    if (type != MYSQL_TIMESTAMP_TIME) {
        value.time.year = static_cast<unsigned>(p.year);
        value.time.month = static_cast<unsigned>(p.month);
        value.time.day = static_cast<unsigned>(p.day);
    }
    if (type != MYSQL_TIMESTAMP_DATE) {
        value.time.hour = static_cast<unsigned>(p.hour);
        value.time.minute = static_cast<unsigned>(p.minute);
        value.time.second = static_cast<unsigned>(p.second);
        value.time.second_part = static_cast<unsigned long>(p.millisecond) * 1000;
    }
    value.time.time_type = type;
}

// Fills the bind of one parameter from the row's field of that name.
void BindField(const RowView& row, size_t field, ParameterValue& value, MYSQL_BIND& bind) {
    const FieldKind kind = row.Owner().FieldDefAt(field).kind;
    bind = MYSQL_BIND{};
    bind.is_null = &value.is_null;
    bind.length = &value.length;
    // A null of any kind goes as MYSQL_TYPE_NULL with no buffer at all.
    if (row.IsNull(field)) {
        value.is_null = 1;
        bind.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    // Kinds that end in break share the tail below, which points the bind at value.bytes and sets
    // its length; fixed-size kinds point at their own member and return early.
    switch (kind) {
        case FieldKind::kBlob:
            value.bytes.assign(row.TextView(field));
            bind.buffer_type = MYSQL_TYPE_BLOB;
            break;
        case FieldKind::kText:
        case FieldKind::kMemo:
            // Converted to the session's character set, while the blob above goes byte for byte.
            value.bytes = ToSessionText(row.TextView(field));
            bind.buffer_type = MYSQL_TYPE_STRING;
            break;
        case FieldKind::kBoolean:
            value.tiny = row.AsBoolean(field) ? 1 : 0;
            bind.buffer_type = MYSQL_TYPE_TINY;
            bind.buffer = &value.tiny;
            return;
        case FieldKind::kFloat:
            value.real = row.AsFloat(field);
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &value.real;
            return;
        case FieldKind::kDecimal:
        case FieldKind::kMoney:
            // Sent as text with four decimals and a point, so 12.5 travels as "12.5000".
            value.bytes = row.AsMoney(field).ToFixed(4, '.');
            bind.buffer_type = MYSQL_TYPE_NEWDECIMAL;
            break;
        case FieldKind::kDate:
            SetTime(value, row.AsDateTime(field), MYSQL_TIMESTAMP_DATE);
            bind.buffer_type = MYSQL_TYPE_DATE;
            bind.buffer = &value.time;
            return;
        case FieldKind::kTime:
            SetTime(value, row.AsDateTime(field), MYSQL_TIMESTAMP_TIME);
            bind.buffer_type = MYSQL_TYPE_TIME;
            bind.buffer = &value.time;
            return;
        case FieldKind::kDateTime:
        case FieldKind::kTimeStamp:
            SetTime(value, row.AsDateTime(field), MYSQL_TIMESTAMP_DATETIME);
            bind.buffer_type = MYSQL_TYPE_DATETIME;
            bind.buffer = &value.time;
            return;
        default:  // every integer kind
            value.integer = row.AsInt(field);
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &value.integer;
            return;
    }
    value.length = static_cast<unsigned long>(value.bytes.size());
    bind.buffer = value.bytes.data();
    bind.buffer_length = value.length;
}

// A failed client call that leaves errno at 0 still raises, with CR_UNKNOWN_ERROR, so a
// DatabaseError from here never carries code zero.
[[noreturn]] void FailStatement(MYSQL_STMT* stmt) {
    unsigned code = mysql_stmt_errno(stmt);
    std::string message = FromSessionText(mysql_stmt_error(stmt));
    if (code == 0) {
        code = CR_UNKNOWN_ERROR;
        message = "Unknown database error";
    }
    throw DatabaseError(code, message);
}

}  // namespace

uint64_t ExecuteWithFieldParameters(MYSQL* mysql, const BoundSql& statement, const RowView& row) {
    // Fields first: a name the row lacks fails before the server is asked anything.
    std::vector<size_t> fields;
    fields.reserve(statement.names.size());
    // There is one entry per occurrence, so a name used twice binds the same field to two "?".
    for (const std::string& name : statement.names) fields.push_back(row.Owner().FieldIndex(name));

    std::unique_ptr<MYSQL_STMT, StatementCloser> stmt(mysql_stmt_init(mysql));
    if (!stmt) throw DatabaseError(CR_OUT_OF_MEMORY, "Cannot create a prepared statement");
    std::string text = ToSessionText(statement.sql);
    if (mysql_stmt_prepare(stmt.get(), text.data(), text.size()) != 0)
        FailStatement(stmt.get());
    // A count that differs means the "?" in the text and the names parsed from it disagree; the
    // statement is refused before any value is bound.
    if (mysql_stmt_param_count(stmt.get()) != fields.size())
        throw DatabaseError(CR_INVALID_PARAMETER_NO, "The statement expects " +
                                                         std::to_string(mysql_stmt_param_count(stmt.get())) +
                                                         " parameters, " + std::to_string(fields.size()) + " given");
    // Sized once before binding, because the binds hold pointers into these elements and any later
    // growth would move them.
    std::vector<ParameterValue> values(fields.size());
    std::vector<MYSQL_BIND> binds(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) BindField(row, fields[i], values[i], binds[i]);
    // With no parameters the bind step is skipped and the statement runs as prepared.
    if (!binds.empty() && mysql_stmt_bind_param(stmt.get(), binds.data()) != 0) FailStatement(stmt.get());
    if (mysql_stmt_execute(stmt.get()) != 0) FailStatement(stmt.get());
    my_ulonglong affected = mysql_stmt_affected_rows(stmt.get());
    // (my_ulonglong)-1 is the client's error answer, and it is reported as zero affected rows.
    return affected == static_cast<my_ulonglong>(-1) ? 0 : static_cast<uint64_t>(affected);
}

uint64_t ExecuteWithFieldParameters(Connection& connection, std::string_view sql, const RowView& row) {
    // Traced before the rewrite, so the log shows the ":name" form.
    TraceSql(sql, SqlTrace::kPlain, false);
    BoundSql statement = BindSqlParameters(sql);
    if (!connection.Connected()) connection.Connect();
    PooledSession& session = connection.LiveSession();
    // Only a DatabaseError marks the session; a field name the row lacks fails in the inner call
    // before the server is asked, and the session is left as it was.
    try {
        return ExecuteWithFieldParameters(session.mysql, statement, row);
    } catch (const DatabaseError&) {
        // Never handed out again without a reset; a lost session is noticed
        // by the connection's next statement.
        session.needs_reset = true;
        throw;
    }
}

}  // namespace zelto
