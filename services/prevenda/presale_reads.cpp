// The pre-sale app's reads: whose token it is, the desktop lock of a
// pre-sale, the open pre-sales of the salesperson (or of everyone, for whom
// may see them), one pre-sale with its items, and what the salesperson looks
// up while filling one (products and services, price tables, customers).
#include <exception>

#include "data/json/envelope_spool.h"
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "data/saver/record_helpers.h"
#include "services/endpoint_kit/desktop_lock.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/presale_reads_sql.h"

namespace zelto::prevenda {

namespace {

// The form and action that let a user list every user's pre-sales.
constexpr int kAllPreSalesForm = 4002;
constexpr std::string_view kAllPreSalesAction = "actAcessarPedidosUsuarios";

// The user row of the token; no row when the token is unknown, a row of
// nulls when its user does not exist.
DataSet TokenUser(std::string_view token, Connection& connection) {
    DataSet user;
    OpenQuery(user, TokenUserSql(token), &connection);
    if (!user.IsEmpty()) user.First();
    return user;
}

// The user whose pre-sales the token may list: empty when the token names no
// user that exists and is not deleted, so that leaving the header out, or
// sending a stale or made-up token, never counts as someone's permission.
std::string ListingUser(std::string_view token, Connection& connection) {
    if (token.empty()) return {};
    DataSet user = TokenUser(token, connection);
    if (user.IsEmpty() || user["flagexcluido"].AsString() == "1") return {};
    return user["usuario_id"].AsString();
}

// The rows of one query as the envelope under `name`, with status and nulls
// as null. The database session goes back to the pool before the reply is
// written, so a long answer does not hold it.
std::string LookupEnvelope(const std::string& sql, std::string_view name) {
    DataSet rows;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(rows, sql, connection.get());
    }
    return DataSetToJsonText(rows, name, true, "", true, false);
}

}  // namespace

std::string GetTokenUserId(std::string_view token, Connection& connection) {
    DataSet user = TokenUser(token, connection);
    return user.IsEmpty() ? std::string() : user["usuario_id"].AsString();
}

bool FindPreSaleLock(std::string_view prevenda_id, Connection& connection) {
    return FindRecordLock("prevenda", prevenda_id, connection);
}

std::string ListPreSales(std::string_view token) {
    DataSet presales;
    {
        auto connection = NewDatabaseConnection();
        const std::string user = ListingUser(token, *connection);
        // Nobody to list for: the answer of a list without rows.
        if (user.empty()) return DataSetToJsonText(presales, "prevenda", true, "", true, false);
        const bool everyone = UserHasPermission(user, kAllPreSalesForm, kAllPreSalesAction, connection.get());
        OpenQuery(presales, OpenPreSalesSql(everyone ? std::string_view() : user), connection.get());
    }
    return DataSetToJsonText(presales, "prevenda", true, "", true, false);
}

std::string GetPreSale(std::string_view prevenda_id) {
    auto connection = NewDatabaseConnection();
    // The app shows what went wrong in place of the pre-sale, so a failing
    // read answers its message rather than the error page.
    try {
        DataSet header, items;
        OpenQuery(header, OpenPreSaleSql(prevenda_id), connection.get());
        OpenQuery(items, OpenPreSaleItemsSql(prevenda_id), connection.get());
        connection.reset();
        JsonValue reply = AddDataSetToJson(header, "prevenda", false);
        AddDataSetToJson(reply, items, "prevendaproduto", false);
        return reply.Text();
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The lookups below answer any caller; they take no token. Products and
// services come from the same summaries: the app's two search screens ask
// the same question.
std::string SearchProductSummary(std::string_view busca) {
    return LookupEnvelope(ProductSummarySearchSql(busca), "produtos");
}

SpooledText ListProductSummaries() {
    auto connection = NewDatabaseConnection();
    return QueryToJsonSpool(*connection, ProductSummariesSql(), "produto", true, "", true, false);
}

std::string ListPriceTables() { return LookupEnvelope(PriceTablesSql(), "tabelapreco"); }

std::string FindCustomer(std::string_view text) { return LookupEnvelope(CustomerLookupSql(text), "pessoa"); }

}  // namespace zelto::prevenda
