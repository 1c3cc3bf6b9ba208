// Adding items to the open order of a table or tab: one item (route
// "pedido") or a batch (route "pedidos"), with the kitchen's print requests.
#include <exception>
#include <stdexcept>
#include <vector>

#include "data/json/json_reader.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "services/endpoint_kit/write_locks.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/order_rows.h"
#include "services/restaurante/orders_sql.h"
#include "services/endpoint_kit/order_input.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::restaurante {

namespace {

// Refusal texts returned as the operation's error reply; the locked-order text is used when
// FindOrderLock reports a desktop session holding the order.
constexpr std::string_view kLockedOrder = "Este pedido está aberto no terminal";
constexpr std::string_view kSeveralOrders = "Existe mais de 1 pedido aberto para esta mesa";
constexpr std::string_view kClosedTable = "Esta mesa já está fechada";
constexpr std::string_view kUnknownProduct = "Produto não encontrado";
constexpr std::string_view kOtherTable = "Os itens do pedido devem ser de uma só mesa";
constexpr std::string_view kOtherTab = "Os itens do pedido devem ser de uma só comanda";

// Reads the flag of the current row only, so callers must have positioned the dataset on the order
// they write; an empty dataset (no open order) is never closed.
bool IsClosedForPayment(DataSet& orders) {
    return !orders.IsEmpty() && orders["flagmesafechada"].AsString() == "1";
}

// The company may have no row; later readers of it (LoadItemProduct, AppendNewOrder) then use
// blank ids.
void LoadCompany(DataSet& company, std::string_view empresa_id, Connection& connection) {
    OpenQuery(company, CompanySql(empresa_id), &connection);
    company.First();
}

// Takes the locks of the numbers an add names (its new order would carry
// both) and reads the open orders of the tab, when one is named, else of the
// table, under the first order's lock.
void LoadOrdersToAddTo(DataSet& orders, const std::string& mesa, const std::string& comanda, WriteLocks& locks,
                       Connection& connection) {
    locks.LockKey("mesa", mesa);
    locks.LockKey("comanda", comanda);
    // A named tab wins over the table: an add naming table 5 and tab 12 works on tab 12's open
    // order.
    const bool by_tab = !comanda.empty();
    LoadLockedOpenOrders(orders, by_tab ? "numerocomanda" : "numeromesa", by_tab ? comanda : mesa, locks, connection);
}

// Every line is built (and its values checked) before anything is drawn or
// written; false when a value does not fit its column.
struct NewLine {
    // Not owned: points at a product dataset the caller keeps alive until AppendLines has run.
    DataSet* product;
    std::string produto_id, complemento;
    Money quantidade;
};

// A batch is for the table (or tab) its first item names. A later item that
// names another one is refused, not written onto the first one's bill; an
// item that names none, as the app sends them, belongs to the first's.
// Empty when every item fits.
std::string OtherNumberRefusal(const nlohmann::ordered_json& items, const char* key, const std::string& number,
                               std::string_view invalid, std::string_view other) {
    // Item 0 fixed the number, so checking starts at 1; for number "5", items naming "", "5" and
    // "7" stop at the third with the other-number refusal, and an unnormalizable value gets the
    // invalid-number text.
    for (size_t i = 1; i < items.size(); ++i) {
        const auto named = NormalizeOrderNumber(JsonMemberText(items[i], key));
        if (!named) return std::string(invalid);
        if (!named->empty() && *named != number) return std::string(other);
    }
    return "";
}

// Item numbers continue after the order's highest: with highest 3 and three items the lines get 4,
// 5 and 6. Stops at the first line that does not fit; the caller then writes nothing.
bool AppendLines(DataSet& lines, DataSet& order, std::vector<NewLine>& items, int64_t highest, const OrderOwner& owner) {
    for (size_t i = 0; i < items.size(); ++i)
        if (!AppendOrderLine(lines, order, *items[i].product, items[i].produto_id, items[i].complemento,
                             items[i].quantidade, highest + 1 + static_cast<int64_t>(i), owner))
            return false;
    return true;
}

}  // namespace

std::string AddOrderItem(std::string_view token, std::string_view numeromesa, std::string_view numerocomanda,
                         std::string_view produto_id, std::string_view complemento,
                         std::optional<Money> quantidade) {
    // Every argument is checked before a connection is opened, so a bad number or quantity costs
    // no database work.
    const auto mesa = NormalizeOrderNumber(numeromesa);
    if (!mesa) return std::string(kInvalidTableNumber);
    const auto comanda = NormalizeOrderNumber(numerocomanda);
    if (!comanda) return std::string(kInvalidTabNumber);
    if (!quantidade) return std::string(kInvalidQuantity);
    OrderOwner owner;
    owner.empresa_id = SessionContext(token, "empresa_id");

    auto connection = NewDatabaseConnection();
    WriteLocks locks(*connection, "pedido");
    DataSet order;
    LoadOrdersToAddTo(order, *mesa, *comanda, locks, *connection);
    // With several open orders the single add writes to the first one; the batch add refuses
    // instead.
    KeepFirstRow(order);
    // A blank id is passed when the table or tab has no open order yet.
    if (FindOrderLock(order.IsEmpty() ? std::string() : order["pedido_id"].AsString(), *connection))
        return std::string(kLockedOrder);
    if (IsClosedForPayment(order)) return std::string(kClosedTable);

    DataSet lines, company, product;
    OpenQuery(lines, EmptyOrderLinesSql(), connection.get());
    LoadCompany(company, owner.empresa_id, *connection);
    // The single add reads the product without its tax groups; AppendOrderLine writes them only
    // for a batch.
    LoadItemProduct(product, produto_id, company, false, *connection);
    if (product.IsEmpty()) return std::string(kUnknownProduct);
    owner.company = &company;
    owner.natureza_id = SettingValue("EST_OPERACAOVENDA", *connection);

    // Built on a stand-in order row first, so a value that does not fit is
    // refused before an order number is drawn.
    const bool is_new = order.IsEmpty();
    if (is_new) AppendNewOrder(order, *mesa, *comanda, "", owner);
    // The total before the new line, so the header save can raise the stored totals by the
    // difference only.
    const Money before = order["valortotal"].AsMoney();
    // A new order has no lines, so numbering starts at 1.
    const int64_t highest = is_new ? 0 : HighestItemNumber(order["pedido_id"].AsString(), *connection);
    std::vector<NewLine> items{{&product, std::string(produto_id), std::string(complemento), *quantidade}};
    // A value that overflows or does not fit its column is reported as an invalid quantity.
    if (!AppendLines(lines, order, items, highest, owner)) return std::string(kInvalidQuantity);
    // The number is drawn only once the line fitted, in its own short transaction, so a refused
    // add uses up no number.
    if (is_new) SetOrderNumber(order, NextOrderNumber(*connection));

    // Header, line and print request are written in one transaction, retried on deadlock up to
    // kDeadlockAttempts times; its reply is the operation's reply.
    return RunInTransaction(*connection, [&] {
        SaveOrderHeader(order, is_new, order["valortotal"].AsMoney() - before, *connection);
        SaveDataSetToTable(lines, "pedidoproduto", false, connection.get(), true, false);
        lines.First();
        // The single add has exactly one line, so one kitchen requisition is queued for it.
        QueuePrintRequest("requisicao", lines["pedidoproduto_id"].AsString(), *connection);
    }, kDeadlockAttempts);
}

std::string AddOrderItems(std::string_view token, std::string_view body) {
    OrderOwner owner;
    // Marks the order and lines for the batch fields: seller, tax groups and the operation flags.
    owner.batch = true;
    owner.empresa_id = SessionContext(token, "empresa_id");
    owner.pessoa_id = SessionContext(token, "pessoa_id");

    const auto items = ParseJson(body);
    // A body that is not a non-empty array is refused by throwing, not by a returned text.
    if (!items.is_array()) throw std::runtime_error("O pedido deve ser uma lista de itens");
    if (items.empty()) throw std::runtime_error("A lista de itens está vazia");
    const auto mesa = NormalizeOrderNumber(JsonMemberText(items[0], "mesa"));
    if (!mesa) return std::string(kInvalidTableNumber);
    const auto comanda = NormalizeOrderNumber(
        body.find("numerocomanda") != std::string_view::npos ? JsonMemberText(items[0], "numerocomanda") : "");
    if (!comanda) return std::string(kInvalidTabNumber);
    if (std::string refusal = OtherNumberRefusal(items, "mesa", *mesa, kInvalidTableNumber, kOtherTable);
        !refusal.empty())
        return refusal;
    if (std::string refusal = OtherNumberRefusal(items, "numerocomanda", *comanda, kInvalidTabNumber, kOtherTab);
        !refusal.empty())
        return refusal;
    // Quantities and ids of all items are read and checked before a connection is opened.
    std::vector<NewLine> lines_in(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto quantidade = DecimalValue(JsonMember(items[i], "quantidade"));
        if (!quantidade) return std::string(kInvalidQuantity);
        lines_in[i].quantidade = *quantidade;
        lines_in[i].produto_id = JsonMemberText(items[i], "produtoId");
        lines_in[i].complemento = JsonMemberText(items[i], "complemento");
    }

    auto connection = NewDatabaseConnection();
    WriteLocks locks(*connection, "pedido");
    DataSet order;
    LoadOrdersToAddTo(order, *mesa, *comanda, locks, *connection);
    const std::string pedido_id = order.IsEmpty() ? std::string() : order["pedido_id"].AsString();
    if (FindOrderLock(pedido_id, *connection)) return std::string(kLockedOrder);
    // The batch refuses a table or tab with two or more open orders rather than choosing one.
    if (order.RecordCount() >= 2) return std::string(kSeveralOrders);
    // IsClosedForPayment reads the first row, where LoadLockedOpenOrders left the dataset.
    if (IsClosedForPayment(order)) return std::string(kClosedTable);

    DataSet lines, company;
    OpenQuery(lines, EmptyOrderLinesSql(), connection.get());
    LoadCompany(company, owner.empresa_id, *connection);
    owner.company = &company;
    const int64_t highest = HighestItemNumber(pedido_id, *connection);
    owner.natureza_id = SettingValue("EST_OPERACAOVENDA", *connection);

    // Every product is looked up before anything is drawn or written.
    std::vector<DataSet> products(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        LoadItemProduct(products[i], lines_in[i].produto_id, company, true, *connection);
        if (products[i].IsEmpty()) return std::string(kUnknownProduct);
        lines_in[i].product = &products[i];
    }

    const bool is_new = order.IsEmpty();
    if (is_new) AppendNewOrder(order, *mesa, *comanda, "", owner);
    const Money before = order["valortotal"].AsMoney();
    // All items are appended in memory; one that does not fit refuses the whole batch before
    // anything is written.
    if (!AppendLines(lines, order, lines_in, highest, owner)) return std::string(kInvalidQuantity);
    if (is_new) SetOrderNumber(order, NextOrderNumber(*connection));

    return RunInTransaction(*connection, [&] {
        SaveOrderHeader(order, is_new, order["valortotal"].AsMoney() - before, *connection);
        SaveDataSetToTable(lines, "pedidoproduto", false, connection.get(), true, false);
        DataSet mode;
        // The requisition mode setting chooses the kitchen print: any value other than "0" or
        // blank queues one dispatch request for the whole order, otherwise one requisition per new
        // line.
        OpenQuery(mode, RequisitionModeSql(), connection.get());
        mode.First();
        const std::string value = mode.IsEmpty() ? std::string() : mode["valor"].AsString();
        if (value != "0" && !value.empty()) {
            QueuePrintRequest("expedicao", order["pedido_id"].AsString(), *connection);
        } else {
            for (lines.First(); !lines.Eof(); lines.Next())
                QueuePrintRequest("requisicao", lines["pedidoproduto_id"].AsString(), *connection);
        }
    }, kDeadlockAttempts);
}

}  // namespace zelto::restaurante
