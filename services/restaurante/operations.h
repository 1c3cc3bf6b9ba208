// The waiter app's operations: the tables and tabs grids, the order of a
// table or tab, the menu, and the writes (items, payments, closing a table)
// with the order's ticket. Each operation opens its own database connection,
// frees it and its datasets before returning, and returns its whole reply.
//
// A table ("mesa") is a number from 1 to 240, a tab ("comanda") one from 1 to
// 999; an open order (not cancelled, deleted or invoiced) belongs to a table
// through `pedido.numeromesa` and to a tab through `pedido.numerocomanda`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/text_spool.h"
#include "data/session/connection.h"
#include "util/money.h"

namespace zelto::restaurante {

// ---- reads ----
// The companies as an HTML page, or the waiter's error page (never throws).
std::string GetRestaurantHomePage();
// 240 table rows (dataset "pedido"), coloured "green" free, "orange" open, "red" closed.
std::string ListTables();
// 999 tab rows (dataset "pedido"), the tab number written with three digits.
std::string ListTabs();
// The lines of the open order of a table (or tab), or of the open order with that id.
std::string GetTableOrder(std::string_view id);
std::string GetTabOrder(std::string_view id);
// The product list (dataset "produto").
SpooledText ListProducts();
// The category browser: children, breadcrumb and in-stock products of a category.
std::string GetCategoryNavigation(std::string_view categoria_id);
// The in-stock products of a category and its descendants (all categories when blank).
std::string BuildCategoryProductsSql(std::string_view categoria_id);

// ---- tokens and locks ----
// True when a desktop session on another database connection than
// `connection` holds the order open.
bool FindOrderLock(std::string_view pedido_id, Connection& connection);

// ---- writes ----
// Their routes admit a token of a valid user only (route table); the token
// names the waiter the order's lines are written for.
// One item for the open order of a tab (when `numerocomanda` is given) or a
// table; creates the order when there is none. The error text, empty on
// success. A quantity that was out of range arrives as nullopt.
std::string AddOrderItem(std::string_view token, std::string_view numeromesa, std::string_view numerocomanda,
                         std::string_view produto_id, std::string_view complemento, std::optional<Money> quantidade);
// A batch of items (a JSON array) for the open order of a table or tab. The
// error text, empty on success.
std::string AddOrderItems(std::string_view token, std::string_view body);
// A card or PIX payment of an open order (a JSON object); the order's totals
// envelope, or a boolean status reply.
std::string RecordOrderPayment(std::string_view body);
// Closes a table for payment: service fee, pre-sale copy, bill print request;
// the boolean status reply with the ticket.
std::string CloseTable(std::string_view numeromesa);
// The status reply with the order's ticket, or (false, "Pedido não encontrado").
std::string OrderReceiptReply(std::string_view pedido_id);
// The order's ticket text (32 columns, CR LF lines); nullopt for an unknown order.
std::optional<std::string> BuildOrderReceipt(std::string_view pedido_id);
// The same on a connection the caller holds (closing a table asks for the
// ticket without taking a second database session).
std::optional<std::string> BuildOrderReceipt(std::string_view pedido_id, Connection& connection);

}  // namespace zelto::restaurante
