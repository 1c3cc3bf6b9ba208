#include "data/row_batch_writer.h"

#include <string>

#include "data/query.h"
#include "data/sequence.h"
#include "data/sql_controller.h"

namespace zelto {

namespace {

bool AllFlaggedNew(const DataSet& d, const std::vector<uint32_t>& rows, size_t flag_field) {
    for (uint32_t id : rows)
        if (d.CellTextView(id, flag_field) != "I" || d.CellIsNull(id, flag_field)) return false;
    return true;
}

}  // namespace

bool InsertNewRowsInBatches(DataSet& d, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                            Connection& connection, size_t max_statement_bytes) {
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

    const std::string head = InsertHeadSql(layout);
    std::string sql;
    sql.reserve(max_statement_bytes + 4096);
    for (uint32_t id : rows) {
        if (sql.empty()) {
            sql = head;
        } else {
            sql += ", ";
        }
        AppendInsertRowSql(sql, layout, RowView(d, id));
        if (sql.size() >= max_statement_bytes) {
            ExecuteSQL(sql, &connection);
            sql.clear();
        }
    }
    if (!sql.empty()) ExecuteSQL(sql, &connection);
    return true;
}

}  // namespace zelto
