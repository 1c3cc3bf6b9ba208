// The statements the row-state saver writes, built as plain text from a
// dataset row and the table's column list, without touching a database.
//
// The texts follow the layout the rest of the system and its trace files
// expect byte for byte ("insert into t(a, b) values ('x', null)",
// "UPDATE t SET a = 'x'\r WHERE (1=1)  AND (id = 'k')"). Values the SQL text
// cannot carry safely (binary objects, booleans, times on insert) are written
// as ":name" parameters; BindSqlParameters turns those into the client's "?"
// placeholders and lists the field names to bind, skipping any colon that
// stands inside a quoted literal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/saver/column_values.h"

namespace zelto {

// A table column that the data dataset also has.
struct SaverColumn {
    std::string name;   // as the table metadata spells it (trimmed)
    size_t field = 0;   // index of the matching field in the data dataset
    bool primary_key = false;
    ColumnType type;             // from the metadata's `Type`; unchecked without one
    bool key_column = false;     // the primary key or an "_id" column (IsKeyColumnName)
};

// What a save needs to know of the table, for one data dataset.
struct SaverLayout {
    std::string table;
    // The first primary-key column of the table, or its first column when
    // none is marked (the controller's key field).
    std::string key_field;
    bool table_has_primary_key = false;
    std::vector<SaverColumn> columns;               // in table order
    std::vector<std::string> missing_key_columns;   // key columns the dataset lacks

    // True when an update or a delete of a row would find that row alone:
    // the table has a key and the dataset holds every column of it.
    bool KeyIdentifiesRow() const { return table_has_primary_key && missing_key_columns.empty(); }
};

// Reads the column list ("show columns" shape: `Field`, `Type`, `Key` = "PRI"
// for key columns) and keeps the columns that `data` has, matched without
// regard to case.
SaverLayout BuildSaverLayout(std::string_view table, const DataSet& metadata, const DataSet& data);

// The columns an update never writes (inserts do): price, cost and stock
// totals the ERP keeps by triggers, and the order flags other programs own.
const std::vector<std::string>& ColumnsNeverUpdated();

// Raises ColumnValueError (column_values.h) when a value of the row cannot be
// stored as it is in its column: every column an insert writes, or with
// `update` every column an update writes and the key it names the row by.
void RequireRowFitsColumns(const SaverLayout& layout, const RowView& row, bool update);

// "insert into T(c1, c2) values (v1, v2)"; empty when no column takes part.
std::string BuildInsertSql(const SaverLayout& layout, const RowView& row);
// The parts of the same insert for many rows at once: "insert into T(c1, c2)
// values " and, per row, "(v1, v2)" appended to `out`. False when some column
// of the layout is written as a parameter (blobs, booleans, times), which a
// statement of many rows cannot bind.
std::string InsertHeadSql(const SaverLayout& layout);
void AppendInsertRowSql(std::string& out, const SaverLayout& layout, const RowView& row);
bool InsertTakesParameters(const SaverLayout& layout, const DataSet& data);
// The value the insert writes for `column`, appended to `out` as the text the
// server reads inside the quotes (UTF-8, quotes not doubled); false, with
// nothing appended, for null. Only for columns an insert does not write as a
// parameter (InsertTakesParameters false).
bool AppendInsertValueText(std::string& out, const SaverColumn& column, const RowView& row);
// "UPDATE T SET a = v\r, b = w\r WHERE (1=1)  AND (k = 'x')"; empty when no
// column is left to assign.
std::string BuildUpdateSql(const SaverLayout& layout, const RowView& row);
// "DELETE FROM T WHERE (1=1)  AND (k = 'x')"; empty when the dataset holds no key column.
std::string BuildDeleteSql(const SaverLayout& layout, const RowView& row);
// "SELECT 1  FROM  T WHERE c='x'": does a row with this value exist.
std::string BuildExistsSql(std::string_view table, std::string_view column, std::string_view value);

// A statement in the client's placeholder form.
struct BoundSql {
    std::string sql;                  // ":name" parameters replaced by "?"
    std::vector<std::string> names;   // the parameter names, in order of appearance
};

// Finds ":name" parameters (a colon followed by letters, digits or "_")
// outside quoted literals ('...', "...", `...`; a doubled quote stays inside,
// a backslash is a plain character as in every session of this system) and
// comments, and replaces each by "?". Everything else is copied unchanged.
BoundSql BindSqlParameters(std::string_view sql);

}  // namespace zelto
