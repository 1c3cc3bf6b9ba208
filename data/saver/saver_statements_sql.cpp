/*
 * Turns a SaverLayout and a dataset row into the text of the saver's insert, update, delete and
 * existence statements, and rewrites ":name" parameters into the client's "?" form.
 * BuildSaverLayout reads the table's column metadata once into the layout, and each statement
 * builder then walks those columns in the same order. Most values are written as quoted literals.
 * Blobs, booleans and, on insert, times stay as ":name" parameters, which
 * ExecuteWithFieldParameters later fills from the same row. Inserts and updates render some values
 * differently: an insert turns blank texts and zero dates into null, while an update writes them
 * as they are.
 */
#include "data/saver/saver_statements_sql.h"

#include <stdexcept>

#include "data/dataset/sql_literals.h"
#include "util/text.h"

namespace zelto {

namespace {

// Blanks and control characters at both ends, the trimming the saver applies
// to text values.
std::string_view TrimControls(std::string_view text) {
    // Bytes up to 32 count as blanks. Bytes above 127 are compared unsigned, so Latin-1 letters
    // are kept; for example, "\t ab \r\n" becomes "ab".
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

// Decimal, floating-point, currency and 64-bit columns: four decimals, a
// null reads as zero. 64-bit integers are written whole so values past the
// fixed-point range keep every digit.
std::string NumberText(const RowView& row, size_t field, FieldKind kind) {
    // 9007199254740993 becomes "9007199254740993.0000"; going through a double would lose its last
    // digit.
    if (kind == FieldKind::kInt64) return std::to_string(row.IsNull(field) ? 0 : row.AsInt(field)) + ".0000";
    if (kind == FieldKind::kFloat)
        return Money::FromDouble(row.IsNull(field) ? 0.0 : row.AsFloat(field)).ToFixed(4, '.');
    return row.AsMoney(field).ToFixed(4, '.');
}

std::string NumberLiteral(const RowView& row, size_t field, FieldKind kind) {
    return SqlQuoted(NumberText(row, field, kind));
}

// A text as the saver stores it: backslashes become slashes (SqlText).
void AppendStoredText(std::string& out, std::string_view text) {
    // Only the appended part is rewritten, so text already in out keeps its backslashes;
    // "C:\dados" is stored as "C:/dados".
    const size_t from = out.size();
    out += text;
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] == '\\') out[i] = '/';
}

// Also true for an empty text.
bool IsBlank(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

bool IsOtherNumberKind(FieldKind kind) {
    return kind == FieldKind::kInt64 || kind == FieldKind::kDecimal || kind == FieldKind::kMoney ||
           kind == FieldKind::kFloat;
}

// The comparison ignores case, so "FlagCancelado" counts too.
bool IsNeverUpdated(std::string_view name) {
    for (const std::string& special : ColumnsNeverUpdated())
        if (EqualsIgnoreCaseAscii(special, name)) return true;
    return false;
}

// These kinds cannot be written as literal text in an insert; InsertTakesParameters uses the same
// test.
bool IsBoundOnInsert(FieldKind kind) {
    return kind == FieldKind::kBlob || kind == FieldKind::kBoolean || kind == FieldKind::kTime;
}

// The value an insert writes for one column.
std::string InsertValue(const SaverColumn& column, const RowView& row) {
    // When AppendInsertValueText answers false (blank text, zero date, null integer), SQL null is
    // written; every other value goes quoted, numbers included.
    if (IsBoundOnInsert(row.Owner().FieldDefAt(column.field).kind)) return ":" + column.name;
    std::string text;
    if (!AppendInsertValueText(text, column, row)) return "null";
    return SqlQuoted(text);
}

// The right-hand side of an update's assignment for one column.
std::string UpdateValue(const SaverColumn& column, const RowView& row) {
    const FieldKind kind = row.Owner().FieldDefAt(column.field).kind;
    const size_t f = column.field;
    // This differs from the insert. Memos are trimmed, a blank text stays an empty string rather
    // than null, and dates are written whatever their value. A null number other than the one
    // named below becomes zero, and a time is text here rather than a parameter.
    switch (kind) {
        case FieldKind::kBlob:
        case FieldKind::kBoolean: return ":" + column.name;
        case FieldKind::kMemo: return SqlQuoted(TrimControls(row.TextView(f)));
        case FieldKind::kText: return row.IsNull(f) ? "null" : SqlText(TrimControls(row.TextView(f)));
        case FieldKind::kDate: return SqlDate(row.AsDateTime(f));
        case FieldKind::kDateTime:
        case FieldKind::kTimeStamp: return SqlDateTime(row.AsDateTime(f));
        default: break;
    }
    // A null integer is written as null; otherwise its text goes in as the row reads it.
    if (IsIntegerKind(kind)) return row.IsNull(f) ? "null" : SqlText(row.AsString(f));
    if (IsOtherNumberKind(kind)) {
        // A quantity the user has not typed yet stays unknown rather than zero.
        if (row.IsNull(f) && EqualsIgnoreCaseAscii(column.name, "quantidadeinformada")) return "null";
        return NumberLiteral(row, f, kind);
    }
    return SqlText(row.AsString(f));  // time
}

}  // namespace

// Answers false, with nothing appended, when the value is to be stored as null; true means out now
// holds the unquoted text. Blobs, booleans and times reach the logic_error below, so callers test
// IsBoundOnInsert first, as InsertValue does.
bool AppendInsertValueText(std::string& out, const SaverColumn& column, const RowView& row) {
    const FieldKind kind = row.Owner().FieldDefAt(column.field).kind;
    const size_t f = column.field;
    switch (kind) {
        // Memos go in as they are: untrimmed, backslashes kept, and an empty memo stays an empty
        // string.
        case FieldKind::kMemo: out += row.TextView(f); return true;
        case FieldKind::kText: {
            const std::string_view text = TrimControls(row.TextView(f));
            if (IsBlank(text)) return false;
            AppendStoredText(out, text);
            return true;
        }
        case FieldKind::kDate: {
            const DateTime value = row.AsDateTime(f);
            // A day count of zero or below is stored as null, whereas the date-time case below
            // treats only exactly zero as null.
            if (value.Days() <= 0) return false;
            out += value.Format("yyyy-mm-dd");
            return true;
        }
        case FieldKind::kDateTime:
        case FieldKind::kTimeStamp: {
            const DateTime value = row.AsDateTime(f);
            if (value.Days() == 0) return false;
            out += value.Format("yyyy-mm-dd hh:nn:ss");
            return true;
        }
        default: break;
    }
    if (IsIntegerKind(kind)) {
        if (row.IsNull(f)) return false;
        // A non-null integer whose text is blank is also stored as null.
        const std::string text = row.AsString(f);
        if (IsBlank(text)) return false;
        AppendStoredText(out, text);
        return true;
    }
    if (IsOtherNumberKind(kind)) {
        // These kinds always answer true, so they are never null on insert.
        out += NumberText(row, f, kind);
        return true;
    }
    throw std::logic_error("column " + column.name + " is written as a parameter");
}

// Built once on first use and returned by reference. These thirteen names are left out of every
// update's SET unless the column belongs to the primary key.
const std::vector<std::string>& ColumnsNeverUpdated() {
    static const std::vector<std::string> columns = {
        "tpreco01",   "tpreco02",   "tpreco03",   "tcusto01",   "tcusto02",
        "tcusto03",   "testoque01", "testoque02", "testoque03", "testoque99",
        "flagconciliacaopedido",    "flagcancelado",            "flagfaturado",
    };
    return columns;
}

SaverLayout BuildSaverLayout(std::string_view table, const DataSet& metadata, const DataSet& data) {
    SaverLayout layout;
    layout.table = std::string(table);
    // Field names each row's column. Key and Type may be absent: without Key no column counts as
    // primary, and without Type every column gets a default ColumnType.
    const size_t name_field = metadata.FieldIndex("Field");
    const int key_index = metadata.FindFieldIndex("Key");
    const int type_index = metadata.FindFieldIndex("Type");
    const size_t rows = metadata.RecordCount();
    for (size_t i = 0; i < rows; ++i) {
        RowView meta = metadata.RowAt(i);
        std::string name = Trim(meta.AsString(name_field));
        const std::string key = key_index >= 0 ? Trim(meta.AsString(static_cast<size_t>(key_index))) : "";
        const bool primary = key == "PRI";
        // key_field ends as the first "PRI" column, or the first column when none is primary. With
        // (id, codigo PRI, nome) it is codigo; with (id, nome) it is id, and table_has_primary_key
        // stays false.
        if (primary && !layout.table_has_primary_key) {
            layout.table_has_primary_key = true;
            layout.key_field = name;
        }
        if (i == 0 && layout.key_field.empty()) layout.key_field = name;
        int field = data.FindFieldIndex(name);
        // Table columns the dataset lacks are not written; a missing primary key column is listed
        // in missing_key_columns instead.
        if (field < 0) {
            if (primary) layout.missing_key_columns.push_back(name);
            continue;
        }
        ColumnType type = type_index >= 0 ? ParseColumnType(meta.AsString(static_cast<size_t>(type_index)))
                                          : ColumnType{};
        const bool key_column = IsKeyColumnName(name, key);
        // Columns keep the metadata order, which every builder below uses for names, values and
        // key conditions.
        layout.columns.push_back({std::move(name), static_cast<size_t>(field), primary, std::move(type), key_column});
    }
    return layout;
}

void RequireRowFitsColumns(const SaverLayout& layout, const RowView& row, bool update) {
    for (const SaverColumn& column : layout.columns) {
        // Matches BuildUpdateSql: on update a never-updated column is not checked because it is
        // not written, but a key column always is.
        if (update && !column.primary_key && IsNeverUpdated(column.name)) continue;  // not written
        RequireValueFits(column.name, column.type, column.key_column, row, column.field);
    }
}

std::string BuildInsertSql(const SaverLayout& layout, const RowView& row) {
    // With no columns the result is an empty text rather than an insert without columns.
    if (layout.columns.empty()) return {};
    std::string names, values;
    for (const SaverColumn& column : layout.columns) {
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += column.name;
        values += InsertValue(column, row);
    }
    return "insert into " + layout.table + "(" + names + ")" + " values " + "(" + values + ")";
}

// Together with AppendInsertRowSql this builds one multi-row insert: the head once, then one
// "(...)" per row in the same column order. AppendInsertRowSql adds no comma, so the caller
// separates the rows.
std::string InsertHeadSql(const SaverLayout& layout) {
    std::string names;
    for (const SaverColumn& column : layout.columns) {
        if (!names.empty()) names += ", ";
        names += column.name;
    }
    return "insert into " + layout.table + "(" + names + ") values ";
}

void AppendInsertRowSql(std::string& out, const SaverLayout& layout, const RowView& row) {
    out.push_back('(');
    bool first = true;
    for (const SaverColumn& column : layout.columns) {
        if (!first) out += ", ";
        first = false;
        out += InsertValue(column, row);
    }
    out.push_back(')');
}

// True when any column would be written as a ":name" parameter, meaning the insert cannot be sent
// as plain text.
bool InsertTakesParameters(const SaverLayout& layout, const DataSet& data) {
    for (const SaverColumn& column : layout.columns) {
        const FieldKind kind = data.FieldDefAt(column.field).kind;
        if (IsBoundOnInsert(kind)) return true;
    }
    return false;
}

std::string BuildUpdateSql(const SaverLayout& layout, const RowView& row) {
    std::string assignments, keys;
    for (const SaverColumn& column : layout.columns) {
        // Key columns only ever appear in the WHERE part and never in SET.
        if (column.primary_key) {
            keys += " AND (" + column.name + " = " +
                    SqlQuoted(row.AsString(column.field)) + ")";
            continue;
        }
        if (IsNeverUpdated(column.name)) continue;
        if (!assignments.empty()) assignments += ", ";
        assignments += column.name + " = " + UpdateValue(column, row) + "\r";
    }
    // When every non-key column is never updated there is nothing to set, and the result is empty.
    if (assignments.empty()) return {};
    // (1=1) lets each key condition start with AND.
    return "UPDATE " + layout.table + " SET " + assignments + " WHERE (1=1) " + keys;
}

std::string BuildDeleteSql(const SaverLayout& layout, const RowView& row) {
    std::string keys;
    for (const SaverColumn& column : layout.columns) {
        if (!column.primary_key) continue;
        keys += " AND (" + column.name + " = " + SqlText(row.AsString(column.field)) + ")";
    }
    // Without a primary key column the answer is empty, so no delete is built without a key
    // condition.
    if (keys.empty()) return {};
    return "DELETE FROM " + layout.table + " WHERE (1=1) " + keys;
}

std::string BuildExistsSql(std::string_view table, std::string_view column, std::string_view value) {
    // The value is quoted, while the table and column names go in as given.
    return "SELECT 1  FROM  " + std::string(table) + " WHERE " + std::string(column) + "=" +
           SqlQuoted(value);
}

// Copies the text unchanged, except that each ":name" outside quotes and comments becomes "?" and
// its name is added once per occurrence. For example, "set a = :a where b = ':x' or c = :a"
// becomes "set a = ? where b = ':x' or c = ?" with names {a, a}.
BoundSql BindSqlParameters(std::string_view sql) {
    BoundSql out;
    out.sql.reserve(sql.size());
    const size_t n = sql.size();
    auto is_name_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"' || c == '`') {
            // Copy the literal whole; a doubled quote stays inside it (sessions
            // run with NO_BACKSLASH_ESCAPES, so a backslash is a plain character).
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.sql.append(sql.substr(i, j - i));
            i = j;
        } else if ((c == '-' && i + 1 < n && sql[i + 1] == '-') || c == '#') {
            size_t j = sql.find('\n', i);
            j = j == std::string_view::npos ? n : j;
            out.sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = sql.find("*/", i + 2);
            // An unclosed block comment, like an unclosed quote above, takes the rest of the text,
            // so no parameter after it is found.
            j = j == std::string_view::npos ? n : j + 2;
            out.sql.append(sql.substr(i, j - i));
            i = j;
        } else if (c == ':' && i + 1 < n && is_name_char(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && is_name_char(sql[j])) ++j;
            out.names.emplace_back(sql.substr(i + 1, j - i - 1));
            out.sql += '?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

}  // namespace zelto
