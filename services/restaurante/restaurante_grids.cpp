// The tables and tabs grids: one row per number, coloured by the open order
// that carries it.
#include <string>
#include <unordered_map>
#include <vector>

#include "data/envelope.h"
#include "data/query.h"
#include "services/restaurante/restaurante_controller.h"
#include "services/restaurante/restaurante_sql.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto {

namespace {

// One grid's shape: the select list and number filter make its open-orders query, number_column
// keys the lookup, rows is how many numbered rows are built, and tabs picks the comanda column
// with padding.
struct GridKind {
    const char* select_list;
    const char* number_filter;
    const char* number_column;  // the column the open orders are found by
    int rows;
    bool tabs;
};

// Tables: rows 1 to 240 keyed by numeromesa.
constexpr GridKind kTables{
    "select pedido_id, numero, numeromesa, flagmesafechada,'green' statusmesa, curdate() dataalterado,"
    " valortotal, nomepessoa, 'Garçom: Teste' nomevendedor from pedido where 1=1",
    "and coalesce(numeromesa, '0')> '0' ", "numeromesa", 240, false};

// Tabs: rows 1 to 999 keyed by numerocomanda.
constexpr GridKind kTabs{
    "select pedido_id, numero, numeromesa, numerocomanda, flagmesafechada,'green' statusmesa,"
    " curdate() dataalterado, valortotal, nomepessoa, 'Garçom: Teste' nomevendedor from pedido where 1=1",
    "and coalesce(numerocomanda, '0')> '0' ", "numerocomanda", 999, true};

// A flag read as an integer; a text that is no number reads as 0.
int64_t FlagAsInteger(std::string_view text) {
    // Only an optional sign and digits count: ' -3 ' gives -3 and '+1' gives 1, while '', '-' and
    // '1a' give 0.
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

std::string BuildGrid(const GridKind& kind) {
    DataSet orders;
    {
        // The connection lives only in this block and is gone before the grid is built.
        auto connection = NewDatabaseConnection();
        std::string sql = kind.select_list;
        sql += restaurante::kOpenOrderTests;
        sql += kind.number_filter;
        OpenQuery(orders, sql, connection.get());
    }

    // The grid has the columns of the open-orders query (the same select list
    // with no rows would give exactly these).
    DataSet grid;
    for (const FieldDef& def : orders.Fields()) grid.AddField(def);
    grid.CreateDataSet();

    // The first open order of each number, as the database returned them.
    const size_t number = orders.FieldIndex(kind.number_column);
    // Keys are views of the text in orders' rows, so orders must stay unchanged while the map is
    // used; emplace keeps the first index when a number repeats.
    std::unordered_map<std::string_view, uint32_t> first_order;
    first_order.reserve(orders.RecordCount());
    for (size_t i = 0; i < orders.RecordCount(); ++i) {
        RowView row = orders.RowAt(i);
        first_order.emplace(row.TextView(number), static_cast<uint32_t>(i));
    }

    const size_t o_closed = orders.FieldIndex("flagmesafechada");
    struct Copied {
        Field target;
        size_t source;
    };
    std::vector<Copied> copied;
    for (const char* name : {"pedido_id", "dataalterado", "valortotal", "nomepessoa", "nomevendedor", "numero"})
        copied.push_back({grid.FieldByName(name), orders.FieldIndex(name)});
    Field g_mesa = grid.FieldByName("numeromesa");
    Field g_closed = grid.FieldByName("flagmesafechada");
    Field g_status = grid.FieldByName("statusmesa");
    // Used only when kind.tabs is set.
    const int g_comanda = grid.FindFieldIndex("numerocomanda");

    for (int n = 1; n <= kind.rows; ++n) {
        // Lookup is by exact text: row 7 matches an order whose number reads '7', while a tab row
        // shows '007' after padding.
        const std::string key = std::to_string(n);
        grid.Append();
        if (kind.tabs)
            grid.FieldAt(static_cast<size_t>(g_comanda)).SetString(PadLeft(key, 3, U'0'));
        else
            g_mesa.SetString(key);
        // A free number stays green and open; a found order makes it red when its closed flag is
        // non-zero, else orange.
        g_closed.SetString("0");
        g_status.SetString("green");
        auto found = first_order.find(key);
        if (found != first_order.end()) {
            RowView order = orders.RowAt(found->second);
            const bool closed = FlagAsInteger(order.TextView(o_closed)) != 0;
            g_closed.SetString(closed ? "1" : "0");
            g_status.SetString(closed ? "red" : "orange");
            // Copies the order's pedido_id, date, total, names and numero into the grid row.
            for (Copied& c : copied) c.target.Assign(order, c.source);
        }
        grid.Post();
    }
    // The grid goes out as JSON under the name 'pedido'.
    return DataSetToJsonText(grid, "pedido", true, "", true, false);
}

}  // namespace

std::string ListTables() { return BuildGrid(kTables); }

std::string ListTabs() { return BuildGrid(kTabs); }

}  // namespace zelto
