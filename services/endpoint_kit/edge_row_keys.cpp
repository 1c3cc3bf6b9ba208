/*
 * Checks, before rows are saved, that every non-null key value among the posted rows fits the
 * width of its text column. A key column is one that the table's metadata marks PRI or names with
 * an "_id" ending, whose type is char(N) or varchar(N), and that appears among the posted fields.
 * Each value is trimmed the way the saver trims text and passed to RequireKeyFits, which throws on
 * the first value that is too wide. An empty row set returns before any metadata is loaded.
 */
#include "services/endpoint_kit/edge_row_keys.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "data/saver/table_metadata.h"
#include "services/endpoint_kit/edge_values.h"
#include "util/text.h"

namespace zelto {

namespace {

struct KeyColumn {
    std::string name;
    // width is the N taken from the column's char(N) or varchar(N) type.
    size_t field;  // in the posted rows
    size_t width;
};

// The width of a "char(N)" or "varchar(N)" column type; nullopt for others.
std::optional<size_t> TextWidth(std::string_view type) {
    // The type is lowercased first, so "VARCHAR(36)" gives 36. "int(11)" gives nullopt, and so do
    // "varchar()" and a width not closed by ')'.
    const std::string lower = ToLowerAscii(type);
    std::string_view rest = lower;
    if (rest.starts_with("varchar(")) rest.remove_prefix(8);
    else if (rest.starts_with("char(")) rest.remove_prefix(5);
    else return std::nullopt;
    size_t width = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), width);
    if (error != std::errc() || end == rest.data() || *end != ')') return std::nullopt;
    return width;
}

bool IsKeyColumn(std::string_view name, std::string_view key) {
    // The size test keeps a column named just "_id" out. The suffix is matched without case, so
    // "PRODUTO_ID" counts as a key.
    return key == "PRI" || (name.size() > 3 && EqualsIgnoreCaseAscii(name.substr(name.size() - 3), "_id"));
}

// Blanks and control characters at both ends, as the saver trims a text.
std::string_view SavedView(std::string_view text) {
    // Every byte up to and including space (0x20), such as tabs and newlines, is removed from both
    // ends.
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

std::vector<KeyColumn> KeyColumnsOf(const DataSet& rows, std::string_view table, Connection& connection) {
    DataSet metadata;
    LoadTableMetadata(table, metadata, &connection);
    const size_t name_field = metadata.FieldIndex("Field");
    const size_t type_field = metadata.FieldIndex("Type");
    // FindFieldIndex gives a negative index when the metadata has no Key column. The key text is
    // then empty and only the "_id" name rule applies.
    const int key_field = metadata.FindFieldIndex("Key");
    std::vector<KeyColumn> keys;
    for (size_t i = 0; i < metadata.RecordCount(); ++i) {
        const RowView column = metadata.RowAt(i);
        const std::string name = Trim(column.AsString(name_field));
        const std::string key = key_field >= 0 ? Trim(column.AsString(static_cast<size_t>(key_field))) : "";
        const auto width = TextWidth(Trim(column.AsString(type_field)));
        const int field = rows.FindFieldIndex(name);
        // Table columns that the posted rows do not carry are skipped, as are non-text types and
        // columns that are not keys.
        if (!width || field < 0 || !IsKeyColumn(name, key)) continue;
        keys.push_back({name, static_cast<size_t>(field), *width});
    }
    return keys;
}

}  // namespace

void RequireRowKeysFit(const DataSet& rows, std::string_view table, Connection& connection) {
    if (rows.RecordCount() == 0) return;
    const std::vector<KeyColumn> keys = KeyColumnsOf(rows, table, connection);
    for (size_t i = 0; i < rows.RecordCount(); ++i) {
        const RowView row = rows.RowAt(i);
        for (const KeyColumn& key : keys) {
            // A null key is skipped; only values that are present are measured.
            if (row.IsNull(key.field)) continue;
            const std::string value = row.AsString(key.field);
            RequireKeyFits(key.name, SavedView(value), key.width);
        }
    }
}

}  // namespace zelto
