// The tables and tabs grids: one row per number, coloured by the open order
// that carries it.
//
// "mesas" is the waiter app's most frequent call, polled by every device, and
// nearly all of its 240 rows are free tables that differ only in their number.
// So the occupied rows are written by the envelope's row writer straight from
// the open orders into the answer, and one free row once; every other free
// row is that row's text with its own number. The free rows of every number
// are kept made, one after the other, as long as the free row stays the same,
// and a run of free rows goes into the answer as one slice of them. The
// answer is byte for byte the envelope of the whole grid.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/json/envelope.h"
#include "data/json/json_writer.h"
#include "data/session/query.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/reads_sql.h"
#include "util/text.h"

namespace zelto::restaurante {

namespace {

struct GridKind {
    const char* number_column;  // the column the open orders are found by, and the grid's number
    int rows;
    bool tabs;

    // The open orders of the grid: a fixed text, made once.
    const FixedStatement& Sql() const;
};

constexpr GridKind kTables{"numeromesa", 240, false};
constexpr GridKind kTabs{"numerocomanda", 999, true};

const FixedStatement& GridKind::Sql() const {
    static const FixedStatement tables_sql(GridOrdersSql(false));
    static const FixedStatement tabs_sql(GridOrdersSql(true));
    return tabs ? tabs_sql : tables_sql;
}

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

// How many characters N takes as the grid shows it: "7" for a table, "007" for a tab.
size_t GridNumberLength(int n, bool tabs) { return tabs || n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Writes N as the grid shows it at `at`; returns its length.
inline size_t WriteGridNumber(char* at, int n, bool tabs) {
    const size_t length = GridNumberLength(n, tabs);
    switch (length) {
        case 3:
            at[0] = static_cast<char>('0' + n / 100);
            at[1] = static_cast<char>('0' + n / 10 % 10);
            at[2] = static_cast<char>('0' + n % 10);
            break;
        case 2:
            at[0] = static_cast<char>('0' + n / 10);
            at[1] = static_cast<char>('0' + n % 10);
            break;
        default: at[0] = static_cast<char>('0' + n); break;
    }
    return length;
}

// Every free row of a grid one after the other, each behind a comma but the
// first's: a run of free rows goes out as one slice of it.
struct FreeRows {
    std::string free_row;        // the free row with the mark, which the rows are made of
    std::string text;
    std::vector<size_t> starts;  // starts[n]: where row n begins (its comma included); starts[rows + 1]: the end

    std::string_view Run(int first, int last) const {
        const size_t begin = starts[static_cast<size_t>(first)];
        return std::string_view(text).substr(begin, starts[static_cast<size_t>(last) + 1] - begin);
    }
};

// Appends a run of free rows a slice at a time. The C library copies a block
// of more than a few KB with the string-move instruction, which profilers
// that count instructions count once per byte; slices of 2 KB are copied by
// its vector loop, as fast here, and the profiles stay comparable.
void AppendRun(std::string& out, std::string_view run) {
    constexpr size_t kSlice = 2048;
    for (size_t done = 0; done < run.size(); done += kSlice) out.append(run.substr(done, kSlice));
}

// The free rows of a grid whose free row is `free_row`, the number's mark
// between `head` and `tail`. Made once; made again only when the free row
// changes (its columns are those of the open-orders query, as the database
// types them). Shared by the request threads, never destroyed: a request
// may still be answered while the process ends.
std::shared_ptr<const FreeRows> FreeRowsOf(const GridKind& kind, std::string_view free_row, std::string_view head,
                                           std::string_view tail) {
    static auto* const tables = new std::atomic<std::shared_ptr<const FreeRows>>();
    static auto* const tabs = new std::atomic<std::shared_ptr<const FreeRows>>();
    std::atomic<std::shared_ptr<const FreeRows>>& made = kind.tabs ? *tabs : *tables;
    std::shared_ptr<const FreeRows> rows = made.load(std::memory_order_acquire);
    if (rows && rows->free_row == free_row) return rows;

    auto fresh = std::make_shared<FreeRows>();
    fresh->free_row.assign(free_row);
    fresh->starts.resize(static_cast<size_t>(kind.rows) + 2, 0);
    fresh->text.reserve(static_cast<size_t>(kind.rows) * (head.size() + tail.size() + 4));
    for (int n = 1; n <= kind.rows; ++n) {
        fresh->starts[static_cast<size_t>(n)] = fresh->text.size();
        if (n > 1) fresh->text.push_back(',');
        fresh->text.append(head);
        char number[3];
        fresh->text.append(number, WriteGridNumber(number, n, kind.tabs));
        fresh->text.append(tail);
    }
    fresh->starts[static_cast<size_t>(kind.rows) + 1] = fresh->text.size();
    made.store(fresh, std::memory_order_release);
    return fresh;
}

std::string BuildGrid(const GridKind& kind) {
    DataSet orders;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(orders, kind.Sql(), connection.get());
    }

    // The first open order of each number, in the order the database returned them.
    const size_t number = orders.FieldIndex(kind.number_column);
    std::vector<int32_t> first_order(static_cast<size_t>(kind.rows) + 1, -1);
    size_t occupied = 0;
    for (size_t i = 0; i < orders.RecordCount(); ++i) {
        const int n = GridNumber(orders.RowAt(i).TextView(number), kind.rows);
        if (n > 0 && first_order[static_cast<size_t>(n)] < 0) {
            first_order[static_cast<size_t>(n)] = static_cast<int32_t>(i);
            ++occupied;
        }
    }

    // The grid's rows have the columns of the open-orders query (the same
    // select list with no rows would give exactly these), so they are written
    // straight from the orders: an occupied row takes its order's values for
    // the copied columns, its own number, flag and colour, and null for the
    // rest; a free row has only its number, flag and colour.
    enum class Member : uint8_t { kNull, kCopied, kNumber, kClosed, kStatus };
    std::vector<Member> members(orders.FieldCount(), Member::kNull);
    for (const char* name : {"pedido_id", "dataalterado", "valortotal", "nomepessoa", "nomevendedor", "numero"})
        members[orders.FieldIndex(name)] = Member::kCopied;
    members[number] = Member::kNumber;
    const size_t o_closed = orders.FieldIndex("flagmesafechada");
    const size_t o_status = orders.FieldIndex("statusmesa");
    members[o_closed] = Member::kClosed;
    members[o_status] = Member::kStatus;
    const EnvelopeRowWriter rows(orders, true);

    // One free row with a mark for its number, cut at the mark: every free
    // row is that text around its own number.
    std::string free_row;
    free_row.reserve(512);
    rows.AppendComposedRow(free_row, [&](size_t f, std::string& out) {
        switch (members[f]) {
            case Member::kNumber: AppendJsonString(out, kNumberMark); break;
            case Member::kClosed: AppendJsonString(out, "0"); break;
            case Member::kStatus: AppendJsonString(out, "green"); break;
            default: rows.AppendNullValue(out, f); break;
        }
    });
    const size_t mark = free_row.find(kNumberMarkJson);
    const std::string_view free_head = std::string_view(free_row).substr(0, mark);
    const std::string_view free_tail = std::string_view(free_row).substr(mark + kNumberMarkJson.size());

    const std::shared_ptr<const FreeRows> free_rows = FreeRowsOf(kind, free_row, free_head, free_tail);

    // {"success":1,"data":{"pedido":[<rows>]}}, the envelope of the whole grid.
    std::string out;
    out.reserve(64 + free_rows->text.size() + occupied * 512);
    // An occupied row's own members, as JSON texts: nulls for the columns it
    // does not take from its order; number, flag and colour set per row.
    std::vector<std::string_view> given(members.size());
    for (size_t f = 0; f < members.size(); ++f)
        if (members[f] == Member::kNull) given[f] = rows.NullValueText(f);
    EnvelopeRowWriter::Repeats repeats;  // open orders share their date and the waiter's name
    JsonWriter envelope(out);
    envelope.BeginObject().Key("success").Int(1).Key("data").BeginObject().Key("pedido").BeginArray();
    for (int n = 1; n <= kind.rows;) {
        const int32_t found = first_order[static_cast<size_t>(n)];
        if (found < 0) {
            int last = n;
            while (last < kind.rows && first_order[static_cast<size_t>(last) + 1] < 0) ++last;
            AppendRun(out, free_rows->Run(n, last));
            n = last + 1;
            continue;
        }
        if (n > 1) out.push_back(',');
        char quoted_number[5] = {'"'};
        const size_t number_length = WriteGridNumber(quoted_number + 1, n, kind.tabs);
        quoted_number[number_length + 1] = '"';
        const RowView order = orders.RowAt(static_cast<size_t>(found));
        const bool closed = FlagAsInteger(order.TextView(o_closed)) != 0;
        given[number] = std::string_view(quoted_number, number_length + 2);
        given[o_closed] = closed ? R"("1")" : R"("0")";
        given[o_status] = closed ? R"("red")" : R"("orange")";
        rows.AppendRowWith(out, order.Row(), given, &repeats);
        ++n;
    }
    envelope.EndArray().EndObject().EndObject();
    return out;
}

}  // namespace

std::string ListTables() { return BuildGrid(kTables); }

std::string ListTabs() { return BuildGrid(kTabs); }

}  // namespace zelto::restaurante
