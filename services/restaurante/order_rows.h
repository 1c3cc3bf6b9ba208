// Pieces of the waiter's writes: finding the open order of a table or tab,
// reading settings, drawing order numbers, and the rows an item adds.
#pragma once

#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "services/endpoint_kit/write_locks.h"
#include "util/money.h"

namespace zelto::restaurante {

// The open orders whose `column` ("numeromesa" or "numerocomanda") holds
// `number`, in the order the database returns them.
void LoadOpenOrdersOf(DataSet& orders, std::string_view column, std::string_view number, Connection& connection);
// The open orders of `column` = `number` as LoadOpenOrdersOf reads them, read
// again while holding the order lock of the first one, which becomes the
// order the caller writes. Empty when the number has no open order.
void LoadLockedOpenOrders(DataSet& orders, std::string_view column, std::string_view number, WriteLocks& locks,
                          Connection& connection);
// The open order with this id (no row when it is not open).
void LoadOpenOrder(DataSet& orders, std::string_view pedido_id, Connection& connection);
// Drops every row but the first: the first open order is the one written.
void KeepFirstRow(DataSet& dataset);

// `valor` of the `configuracao` row of that name ("" when there is none).
std::string SettingValue(std::string_view name, Connection& connection);

// The next order number, six digits. Drawn in a short transaction of its own,
// before the caller's, so concurrent orders never share a number and an add
// that is rolled back leaves its number unused.
std::string NextOrderNumber(Connection& connection);

// The highest item number of the order (0 when it has no lines).
int64_t HighestItemNumber(std::string_view pedido_id, Connection& connection);

// The product row of an item: code, name, unit, cost (`custo`) and price
// (`preco`) for the company; with `tax_groups` also the product's tax groups.
void LoadItemProduct(DataSet& product, std::string_view produto_id, DataSet& company, bool tax_groups,
                     Connection& connection);

// Who an order is made for, and the values a new order takes from its company.
struct OrderOwner {
    std::string empresa_id;
    std::string pessoa_id;        // the seller; written by the batch only
    std::string natureza_id;      // the sale operation setting
    DataSet* company = nullptr;   // the company row (may be empty)
    bool batch = false;
};

// Appends a new order to `order` (the shape of pedido) and posts it.
void AppendNewOrder(DataSet& order, std::string_view numeromesa, std::string_view numerocomanda,
                    std::string_view numero, const OrderOwner& owner);

// Sets the number of the new order in `order` (drawn once its lines proved valid).
void SetOrderNumber(DataSet& order, std::string_view numero);

// Appends one line to `lines` (the shape of pedidoproduto) for the current
// order row and raises the order's totals in memory. False, with nothing
// appended, when the line's values or the order's new total would not fit
// their columns.
bool AppendOrderLine(DataSet& lines, DataSet& order, DataSet& product, std::string_view produto_id,
                     std::string_view complemento, Money quantidade, int64_t numeroitem, const OrderOwner& owner);

// Writes a new order's header (`order`, one row) or, for an order that
// exists, raises its totals by `added` in place: only the columns the add
// changes are written, so a value another writer set meanwhile is never put
// back as it was read.
void SaveOrderHeader(DataSet& order, bool is_new, Money added, Connection& connection);

// The 'requisicao', 'expedicao' or 'pedido' print request of a record.
void QueuePrintRequest(std::string_view documento, std::string_view id, Connection& connection);

}  // namespace zelto::restaurante
