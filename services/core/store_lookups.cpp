// The store programs' small lookups: the banner, an app's current version,
// addresses by CEP, print layouts, today's remote releases and the
// pre-sales waiting at the checkout.
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/store_pages_sql.h"

namespace zelto::core {

namespace {

// The rows of one query on a connection of its own.
DataSet Read(std::string_view sql) {
    auto connection = NewDatabaseConnection();
    return QueryToDataSet(sql, connection.get());
}

// The envelope with its status, field definitions and JSON nulls.
std::string Envelope(std::string_view sql, std::string_view name) {
    DataSet rows = Read(sql);
    return DataSetToJsonText(rows, name, true, "", true, true);
}

}  // namespace

std::string CoreHomePage() { return "<html><heading/><body><h2>Zelto - Zelto Core Server </h2></body></html>"; }

std::string GetSystemVersion(std::string_view app) {
    auto connection = NewDatabaseConnection();
    DataSet newest = QueryToDataSet(SystemVersionIdSql(app), connection.get());
    // max() answers one row with a null id when the app has no version:
    // the second query then finds nothing and the envelope says so.
    std::string id;
    if (!newest.IsEmpty()) {
        newest.First();
        id = newest.FieldByName("id").AsString();
    }
    DataSet version = QueryToDataSet(SystemVersionSql(id), connection.get());
    return DataSetToJsonText(version, "versaosistema", true, "", true, true);
}

std::string GetAddressByCep(std::string_view cep) { return Envelope(AddressByCepSql(cep), "cep"); }

std::string ListLayouts(std::string_view iddocumento) { return Envelope(LayoutsSql(iddocumento), "layout"); }

std::string GetLayoutTemplate(std::string_view layout_id) {
    DataSet layout = Read(LayoutTemplateSql(layout_id));
    if (layout.IsEmpty()) return "";
    layout.First();
    return std::string(layout.FieldByName("template").TextView());
}

std::string GetTodaysRemoteReleases() {
    DataSet releases = Read(TodaysRemoteReleasesSql());
    return DataSetToJsonText(releases, "liberacaoremota", true, "", true, false);
}

std::string GetPreSalesForCheckout() { return Envelope(PreSalesForCheckoutSql(), "prevenda"); }

}  // namespace zelto::core
