// The tables and tabs grids: one row per number, coloured by the open order
// that carries it.
//
// "mesas" is the waiter app's most frequent call, polled by every device, and
// nearly all of its 240 rows are free tables that differ only in their number.
// So only the occupied rows and one free row are written through the dataset
// envelope; every other free row repeats that row's text with its own number.
// The answer is byte for byte the envelope of the whole grid.
#include <string>
#include <string_view>
#include <vector>

#include "data/envelope.h"
#include "data/query.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"
#include "util/text.h"

namespace zelto {

namespace {

struct GridKind {
    const char* number_column;  // the column the open orders are found by, and the grid's number
    int rows;
    bool tabs;
};

constexpr GridKind kTables{"numeromesa", 240, false};
constexpr GridKind kTabs{"numerocomanda", 999, true};

// Stands for the number in the free row that serves as the template.
constexpr std::string_view kNumberMark = "\x01";
constexpr std::string_view kNumberMarkJson = "\\u0001";

// A flag read as an integer; a text that is no number reads as 0.
int64_t FlagAsInteger(std::string_view text) {
    text = TrimView(text);
    if (text.empty()) return 0;
    int64_t value = 0;
    bool negative = false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// The grid row an order's number text names: 1 to `rows` written as plain
// decimal digits without leading zeros ("07" is not table 7); 0 otherwise.
int GridNumber(std::string_view text, int rows) {
    if (text.empty() || text.size() > 3 || text[0] == '0') return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= rows ? n : 0;
}

// N as the grid shows it: "7" for a table, "007" for a tab.
std::string GridNumberText(int n, bool tabs) {
    const char digits[3] = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                            static_cast<char>('0' + n % 10)};
    const size_t first = tabs || n >= 100 ? 0 : n >= 10 ? 1 : 2;
    return std::string(digits + first, digits + 3);
}

// Copies one value into a row being loaded, null included (the grid's fields
// are those of the orders, so the kinds agree).
void LoadCopy(DataSet& grid, uint32_t row, size_t field, const RowView& from, size_t source) {
    if (from.IsNull(source)) return grid.LoadSetNull(row, field);
    const FieldDef& def = grid.FieldDefAt(field);
    if (IsDateTimeKind(def.kind)) return grid.LoadSetDateTime(row, field, from.AsDateTime(source));
    switch (def.kind) {
        case FieldKind::kInt8:
        case FieldKind::kInt16:
        case FieldKind::kInt32:
        case FieldKind::kAutoInc:
        case FieldKind::kInt64:
        case FieldKind::kBoolean: return grid.LoadSetInt(row, field, from.AsInt(source));
        case FieldKind::kMoney: return grid.LoadSetMoney(row, field, from.AsMoney(source));
        case FieldKind::kDecimal:
            if (DecimalFitsMoney(def)) return grid.LoadSetMoney(row, field, from.AsMoney(source));
            return grid.LoadSetFloat(row, field, from.AsFloat(source));
        case FieldKind::kFloat: return grid.LoadSetFloat(row, field, from.AsFloat(source));
        default: return grid.LoadSetText(row, field, from.TextView(source));
    }
}

// The row objects of a rows array's text ("{...},{...}"). Values are scalars,
// so an object ends at the first brace outside a string.
std::vector<std::string_view> RowObjects(std::string_view rows) {
    std::vector<std::string_view> objects;
    size_t start = 0;
    bool in_string = false, in_object = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const char c = rows[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' && !in_object) {
            in_object = true;
            start = i;
        } else if (c == '}' && in_object) {
            in_object = false;
            objects.push_back(rows.substr(start, i - start + 1));
        }
    }
    return objects;
}

std::string BuildGrid(const GridKind& kind) {
    DataSet orders;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(orders, restaurante::GridOrdersSql(kind.tabs), connection.get());
    }

    // The first open order of each number, in the order the database returned them.
    const size_t number = orders.FieldIndex(kind.number_column);
    std::vector<int32_t> first_order(static_cast<size_t>(kind.rows) + 1, -1);
    for (size_t i = 0; i < orders.RecordCount(); ++i) {
        const int n = GridNumber(orders.RowAt(i).TextView(number), kind.rows);
        if (n > 0 && first_order[static_cast<size_t>(n)] < 0) first_order[static_cast<size_t>(n)] = static_cast<int32_t>(i);
    }

    // The grid's rows have the columns of the open-orders query (the same
    // select list with no rows would give exactly these). Loaded here: the
    // occupied rows in number order, then the free row that is the template.
    DataSet grid;
    for (const FieldDef& def : orders.Fields()) grid.AddField(def);
    grid.CreateDataSet();
    grid.LoadReserve(orders.RecordCount() + 1, 64 * (orders.RecordCount() + 1));
    const size_t o_closed = orders.FieldIndex("flagmesafechada");
    std::vector<std::pair<size_t, size_t>> copied;  // grid field, order field
    for (const char* name : {"pedido_id", "dataalterado", "valortotal", "nomepessoa", "nomevendedor", "numero"})
        copied.emplace_back(grid.FieldIndex(name), orders.FieldIndex(name));
    const size_t g_number = grid.FieldIndex(kind.number_column);
    const size_t g_closed = grid.FieldIndex("flagmesafechada");
    const size_t g_status = grid.FieldIndex("statusmesa");

    for (int n = 1; n <= kind.rows; ++n) {
        const int32_t found = first_order[static_cast<size_t>(n)];
        if (found < 0) continue;
        RowView order = orders.RowAt(static_cast<size_t>(found));
        const bool closed = FlagAsInteger(order.TextView(o_closed)) != 0;
        const uint32_t row = grid.LoadAppendRow();
        grid.LoadSetText(row, g_number, GridNumberText(n, kind.tabs));
        grid.LoadSetText(row, g_closed, closed ? "1" : "0");
        grid.LoadSetText(row, g_status, closed ? "red" : "orange");
        for (const auto& [target, source] : copied) LoadCopy(grid, row, target, order, source);
    }
    const uint32_t free_row = grid.LoadAppendRow();
    grid.LoadSetText(free_row, g_number, kNumberMark);
    grid.LoadSetText(free_row, g_closed, "0");
    grid.LoadSetText(free_row, g_status, "green");
    grid.LoadFinish();

    // {"success":1,"data":{"pedido":[<occupied rows>,<template>]}}
    const std::string loaded = DataSetToJsonText(grid, "pedido", true, "", true, false);
    const size_t open = loaded.find('[');
    const size_t close = loaded.rfind(']');
    const std::vector<std::string_view> objects =
        RowObjects(std::string_view(loaded).substr(open + 1, close - open - 1));
    const std::string_view free_text = objects.back();
    const size_t mark = free_text.find(kNumberMarkJson);
    const std::string_view free_head = free_text.substr(0, mark);
    const std::string_view free_tail = free_text.substr(mark + kNumberMarkJson.size());

    std::string out;
    out.reserve(loaded.size() + static_cast<size_t>(kind.rows) * (free_text.size() + 2));
    out.append(loaded, 0, open + 1);
    size_t next_occupied = 0;
    for (int n = 1; n <= kind.rows; ++n) {
        if (n > 1) out.push_back(',');
        if (first_order[static_cast<size_t>(n)] >= 0) {
            out.append(objects[next_occupied++]);
        } else {
            out.append(free_head);
            out.append(GridNumberText(n, kind.tabs));
            out.append(free_tail);
        }
    }
    out.append(loaded, close, std::string::npos);
    return out;
}

}  // namespace

std::string ListTables() { return BuildGrid(kTables); }

std::string ListTabs() { return BuildGrid(kTabs); }

}  // namespace zelto
