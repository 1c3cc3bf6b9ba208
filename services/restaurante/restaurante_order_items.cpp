// Adding items to the open order of a table or tab: one item (route
// "pedido") or a batch (route "pedidos"), with the kitchen's print requests.
#include <exception>
#include <stdexcept>
#include <vector>

#include "data/json_reader.h"
#include "data/query.h"
#include "data/row_state_saver.h"
#include "data/sql_literals.h"
#include "services/restaurante/restaurante_controller.h"
#include "services/restaurante/restaurante_order_rows.h"
#include "services/restaurante/restaurante_table_lock.h"
#include "services/secure/session_token.h"

namespace zelto {

using namespace restaurante;

namespace {

// Error texts that the add functions return in place of an empty string; each stops the add before
// anything is saved.
constexpr std::string_view kInvalidToken = "Token Inválido";
constexpr std::string_view kLockedOrder = "Este pedido está aberto no terminal";
constexpr std::string_view kSeveralOrders = "Existe mais de 1 pedido aberto para esta mesa";
constexpr std::string_view kClosedTable = "Esta mesa já está fechada";
constexpr std::string_view kUnknownProduct = "Produto não encontrado";

// The flag is read from the current row. An empty set, meaning the table has no open order yet,
// never counts as closed, so a new order can still be opened for it.
bool IsClosedForPayment(DataSet& orders) {
    return !orders.IsEmpty() && orders["flagmesafechada"].AsString() == "1";
}

// Leaves the cursor on the company row. An unknown empresa_id leaves the set empty, and the
// company lookups in the row helpers then give empty strings.
void LoadCompany(DataSet& company, std::string_view empresa_id, Connection& connection) {
    OpenQuery(company, "select * from empresa e where e.empresa_id = " + SqlQuoted(empresa_id), &connection);
    company.First();
}

// The order header is saved before its lines, and both run inside the caller's transaction, so a
// failure on either one is rolled back together.
void SaveOrder(DataSet& order, DataSet& lines, Connection& connection) {
    SaveDataSetToTable(order, "pedido", false, &connection, true, false);
    SaveDataSetToTable(lines, "pedidoproduto", false, &connection, true, false);
}

}  // namespace

// Returns an empty string on success and the error text otherwise. The steps run in this order:
// check the token, lock the table or tab, find its open order, refuse it if the order is
// desktop-locked or closed, load the product, append a new order if none exists, number the line,
// then save the rows and queue a "requisicao" print in one transaction.
std::string AddOrderItem(std::string_view token, std::string_view numeromesa, std::string_view numerocomanda,
                         std::string_view produto_id, std::string_view complemento, Money quantidade) {
    if (!IsRestaurantTokenValid(token)) return std::string(kInvalidToken);
    OrderOwner owner;
    owner.empresa_id = SessionContext(token, "empresa_id");

    auto connection = NewDatabaseConnection();
    // A non-empty tab number wins over the table number. Both the lock and the open-order lookup
    // key on that same choice.
    const bool by_tab = !numerocomanda.empty();
    // The lock is held until the function returns. That span covers both reading the highest item
    // number and saving the order. It is taken outside the try, so a failure to get it leaves this
    // function as an exception rather than as error text.
    TableOrderLock lock(*connection, by_tab ? "comanda" : "mesa", by_tab ? numerocomanda : numeromesa);

    DataSet order;
    LoadOpenOrdersOf(order, by_tab ? "numerocomanda" : "numeromesa", by_tab ? numerocomanda : numeromesa,
                     *connection);
    // Several open orders are cut down to the first, so unlike the batch route this one does not
    // refuse them.
    KeepFirstRow(order);
    if (FindOrderLock(order.IsEmpty() ? std::string() : order["pedido_id"].AsString(), *connection))
        return std::string(kLockedOrder);
    if (IsClosedForPayment(order)) return std::string(kClosedTable);

    DataSet lines, company, product;
    // The where clause is always false, so this yields an empty set with the columns of
    // pedidoproduto for the new line to be appended to.
    OpenQuery(lines, "select * from pedidoproduto pp where (1<>1)", connection.get());
    LoadCompany(company, owner.empresa_id, *connection);
    LoadItemProduct(product, produto_id, company, false, *connection);
    if (product.IsEmpty()) return std::string(kUnknownProduct);
    owner.company = &company;
    owner.natureza_id = SettingValue("EST_OPERACAOVENDA", *connection);

    // The order number is drawn and committed in its own transaction before the save transaction
    // begins.
    if (order.IsEmpty()) AppendNewOrder(order, numeromesa, numerocomanda, NextOrderNumber(*connection), owner);
    // For example, an order whose highest item number is 3 gets this line as item 4.
    const int64_t numeroitem = HighestItemNumber(order["pedido_id"].AsString(), *connection) + 1;
    AppendOrderLine(lines, order, product, produto_id, complemento, quantidade, numeroitem, owner);

    Transaction transaction = BeginConnectionTransaction(*connection);
    try {
        SaveOrder(order, lines, *connection);
        lines.First();
        // The set holds only the one line appended above, so its first row is the new line.
        QueuePrintRequest("requisicao", lines["pedidoproduto_id"].AsString(), *connection);
        transaction.Commit();
    } catch (const std::exception& e) {
        RollbackQuietly(transaction);
        return e.what();
    }
    return "";
}

// The body must be a JSON array. Table and tab come from the first item only. A non-array or empty
// list raises an exception instead of returning error text.
std::string AddOrderItems(std::string_view token, std::string_view body) {
    if (!IsRestaurantTokenValid(token)) return std::string(kInvalidToken);
    OrderOwner owner;
    owner.batch = true;
    owner.empresa_id = SessionContext(token, "empresa_id");
    owner.pessoa_id = SessionContext(token, "pessoa_id");

    const auto items = ParseJson(body);
    if (!items.is_array()) throw std::runtime_error("O pedido deve ser uma lista de itens");
    if (items.empty()) throw std::runtime_error("A lista de itens está vazia");
    const std::string numeromesa = JsonMemberText(items[0], "mesa");
    // The tab number is read only when the raw body contains the word "numerocomanda" anywhere in
    // it.
    const std::string numerocomanda =
        body.find("numerocomanda") != std::string_view::npos ? JsonMemberText(items[0], "numerocomanda") : "";

    auto connection = NewDatabaseConnection();
    // A tab's batch finds the tab's order; a table's batch the table's.
    const bool by_tab = !numerocomanda.empty();
    TableOrderLock lock(*connection, by_tab ? "comanda" : "mesa", by_tab ? numerocomanda : numeromesa);

    DataSet order;
    LoadOpenOrdersOf(order, by_tab ? "numerocomanda" : "numeromesa", by_tab ? numerocomanda : numeromesa,
                     *connection);
    order.First();
    const std::string pedido_id = order.IsEmpty() ? std::string() : order["pedido_id"].AsString();
    if (FindOrderLock(pedido_id, *connection)) return std::string(kLockedOrder);
    // The desktop lock is tested on the first order before the count. Two or more open orders
    // refuse the whole batch.
    if (order.RecordCount() >= 2) return std::string(kSeveralOrders);
    if (IsClosedForPayment(order)) return std::string(kClosedTable);

    DataSet lines, company;
    OpenQuery(lines, "select * from pedidoproduto pp where (1<>1)", connection.get());
    LoadCompany(company, owner.empresa_id, *connection);
    owner.company = &company;
    // The highest item number is read once for the whole batch, and item i becomes highest+1+i.
    // For example, with a highest of 3, three items become 4, 5 and 6.
    const int64_t highest = HighestItemNumber(pedido_id, *connection);
    owner.natureza_id = SettingValue("EST_OPERACAOVENDA", *connection);

    // Every product is looked up before anything is drawn or written.
    std::vector<DataSet> products(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        LoadItemProduct(products[i], JsonMemberText(items[i], "produtoId"), company, true, *connection);
        if (products[i].IsEmpty()) return std::string(kUnknownProduct);
    }

    if (order.IsEmpty()) AppendNewOrder(order, numeromesa, numerocomanda, NextOrderNumber(*connection), owner);
    for (size_t i = 0; i < items.size(); ++i) {
        // The quantity is read as a JSON number through a double.
        const Money quantidade = Money::FromDouble(JsonMemberNumber(items[i], "quantidade"));
        AppendOrderLine(lines, order, products[i], JsonMemberText(items[i], "produtoId"),
                        JsonMemberText(items[i], "complemento"), quantidade, highest + 1 + static_cast<int64_t>(i),
                        owner);
    }

    Transaction transaction = BeginConnectionTransaction(*connection);
    try {
        SaveOrder(order, lines, *connection);
        DataSet mode;
        OpenQuery(mode, "select coalesce(valor,'0') valor from configuracao where nome = 'MOD_RESTAURANTE_REQUISICAO' ",
                  connection.get());
        mode.First();
        const std::string value = mode.IsEmpty() ? std::string() : mode["valor"].AsString();
        // Any value other than "0" or empty queues a single "expedicao" print for the whole order.
        // Otherwise one "requisicao" print is queued for each line of this batch, since the lines
        // set holds only the rows appended here.
        if (value != "0" && !value.empty()) {
            QueuePrintRequest("expedicao", order["pedido_id"].AsString(), *connection);
        } else {
            for (lines.First(); !lines.Eof(); lines.Next())
                QueuePrintRequest("requisicao", lines["pedidoproduto_id"].AsString(), *connection);
        }
        transaction.Commit();
    } catch (const std::exception& e) {
        RollbackQuietly(transaction);
        return e.what();
    }
    return "";
}

}  // namespace zelto
