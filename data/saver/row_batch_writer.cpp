#include "data/saver/row_batch_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "data/dataset/sql_literals.h"
#include "data/saver/bound_row_batch.h"
#include "data/saver/sequence.h"
#include "data/saver/sql_controller.h"
#include "data/session/query.h"
#include "data/session/table_sql.h"
#include "util/command_line.h"
#include "util/text.h"

namespace zelto {

namespace {

// Room left in the server's packet for the command byte and the headers.
constexpr size_t kPacketHeadroom = 1024;

bool AllFlaggedNew(const DataSet& d, const std::vector<uint32_t>& rows, size_t flag_field) {
    for (uint32_t id : rows)
        if (d.CellTextView(id, flag_field) != "I" || d.CellIsNull(id, flag_field)) return false;
    return true;
}

// The first column of the first row the query answers; 0 for no row.
template <typename Sql>
int64_t ServerInteger(Connection& connection, const Sql& sql) {
    DataSet found;
    OpenQuery(found, sql, &connection);
    if (found.IsEmpty()) return 0;
    found.First();
    return found.FieldAt(0).AsInt();
}

// The batch size the server takes: a statement longer than its
// max_allowed_packet is refused.
size_t BatchBytes(Connection& connection, size_t wanted) {
    static const FixedStatement kPacket(ServerPacketLimitSql());
    const int64_t packet = ServerInteger(connection, kPacket);
    if (packet <= static_cast<int64_t>(2 * kPacketHeadroom)) return wanted;
    return std::min(wanted, static_cast<size_t>(packet) - kPacketHeadroom);
}

// Whether the table has something that sees the order rows arrive in: a
// trigger, or an auto-increment column (numbered in that order).
bool TableSeesInsertOrder(const std::string& table, Connection& connection) {
    // A name with its database, or quoted, is not looked up: keep the order.
    if (table.find_first_of(".`\"") != std::string::npos) return true;
    try {
        return ServerInteger(connection, InsertOrderWitnessesSql(table)) != 0;
    } catch (const DatabaseError&) {
        return true;  // not known: keep the order (a lost session fails the first insert)
    }
}

// The order the rows go to the server in (see the header).
std::vector<uint32_t> WriteOrder(const DataSet& d, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                                 Connection& connection) {
    if (rows.size() < kOrderByKeyFrom || !layout.KeyIdentifiesRow()) return rows;
    const SaverColumn* key = nullptr;
    for (const SaverColumn& column : layout.columns) {
        if (!column.primary_key) continue;
        if (key) return rows;  // a key of several columns
        key = &column;
    }
    if (!key || d.FieldDefAt(key->field).kind != FieldKind::kText) return rows;
    for (uint32_t id : rows)
        if (d.CellIsNull(id, key->field) || d.CellTextView(id, key->field).empty()) return rows;
    if (TableSeesInsertOrder(layout.table, connection)) return rows;
    // Sorted on a copy of each key's first bytes, which tells ids apart
    // without reaching into the dataset's storage for every comparison.
    struct SortKey {
        std::array<char, 20> head{};
        uint32_t id = 0;
    };
    const size_t field = key->field;
    std::vector<SortKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string_view text = d.CellTextView(rows[i], field);
        std::memcpy(keys[i].head.data(), text.data(), std::min(text.size(), keys[i].head.size()));
        keys[i].id = rows[i];
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (const int c = std::memcmp(a.head.data(), b.head.data(), a.head.size()); c != 0) return c < 0;
        const std::string_view x = d.CellTextView(a.id, field), y = d.CellTextView(b.id, field);
        return x != y ? x < y : a.id < b.id;
    });
    std::vector<uint32_t> order(rows.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].id;
    return order;
}

void InsertAsSqlText(const DataSet& d, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                     Connection& connection, size_t max_bytes) {
    const std::string head = InsertHeadSql(layout);
    std::string sql, row_sql;
    sql.reserve(std::min(max_bytes, size_t{64} << 20) + 4096);
    for (uint32_t id : rows) {
        row_sql.clear();
        AppendInsertRowSql(row_sql, layout, RowView(d, id));
        // The row that would pass the limit starts the next statement.
        if (!sql.empty() && sql.size() + 2 + row_sql.size() > max_bytes) {
            ExecuteSQL(sql, &connection);
            sql.clear();
        }
        sql += sql.empty() ? head : ", ";
        sql += row_sql;
    }
    if (!sql.empty()) ExecuteSQL(sql, &connection);
}

}  // namespace

bool InsertNewRowsInBatches(DataSet& d, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                            Connection& connection, size_t max_statement_bytes, BatchForm form) {
    const int flag_index = d.FindFieldIndex(kRowStateField);
    if (rows.empty() || layout.columns.empty() || flag_index < 0 || !d.HasField(layout.key_field)) return false;
    const size_t flag_field = static_cast<size_t>(flag_index);
    if (d.FieldDefAt(flag_field).kind != FieldKind::kText && d.FieldDefAt(flag_field).kind != FieldKind::kMemo)
        return false;
    if (InsertTakesParameters(layout, d) || !AllFlaggedNew(d, rows, flag_field)) return false;

    // Stamps and flags first: the statements carry the stamps, and a failure
    // leaves the dataset to the caller's checkpoint either way.
    const bool stamped = d.HasField("datacadastro") || d.HasField("dataalterado") || d.HasField("dataalteracao");
    const DateTime now = stamped ? ServerNow(true) : DateTime();
    // The rows come in their visible order: walking on finds each in turn
    // (looking a row up by its bookmark is a search of every row).
    d.First();
    for (uint32_t id : rows) {
        if (d.Bookmark() != id && !d.GotoBookmark(id)) continue;
        d.Edit();
        if (stamped) SetRowStamps(d, now);
        d.FieldAt(flag_field).SetString("N");
        d.Post();
        d.Next();
    }

    if (!connection.Connected()) connection.Connect();
    const size_t max_bytes = BatchBytes(connection, max_statement_bytes);
    const std::vector<uint32_t> order = WriteOrder(d, rows, layout, connection);
    if (form == BatchForm::kBoundArraysWhereTaken && !HasCommandLineSwitch("-logsql") &&
        InsertRowsWithBoundArrays(d, order, layout, connection, max_bytes))
        return true;
    InsertAsSqlText(d, order, layout, connection, max_bytes);
    return true;
}

}  // namespace zelto
