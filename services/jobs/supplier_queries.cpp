// The supplier's views in the employee app: its last visit, its goods in the
// returns stock, its best and worst sellers, its open titles and its fiscal
// notes waiting in receipt. The supplier signs in through a desktop session
// of the ERP, whose user is the supplier's person.
#include "services/jobs/operations.h"

#include "data/json/envelope.h"
#include "data/session/config_ini.h"
#include "data/session/query.h"
#include "services/jobs/supplier_queries_sql.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kRefused = "<strong>Login ou senha inválidos</strong>";

// The company whose returns warehouse suppliers see. Stores keep returned
// goods at one company; Config.ini names another in [JOBS] EMPRESARMA.
constexpr std::string_view kDefaultReturnsCompanyId = "9093BBCA-39BC-40D2-859F-17E1FC18B726";

std::string ReturnsCompanyId() {
    return ReadIniString(ConfigIniPath(), "JOBS", "EMPRESARMA", kDefaultReturnsCompanyId);
}

// The supplier's person of the desktop session `token`, or "" when no session
// has that id (an empty token names none).
std::string SupplierOfSession(std::string_view token) {
    if (token.empty()) return {};
    return QueryFieldValue(DesktopSessionSupplierSql(token), "pessoa_id");
}

// The list envelope `name` of the query that `sql_of` builds for the
// supplier, or the refusal. A failing query raises before any reply is built,
// so the request ends in the 500 answer; the connection and the rows are
// freed on every path.
template <typename SqlOf>
std::string SupplierEnvelope(std::string_view token, std::string_view name, SqlOf sql_of) {
    const std::string pessoa_id = SupplierOfSession(token);
    if (pessoa_id.empty()) return std::string(kRefused);
    DataSet rows;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(rows, sql_of(pessoa_id), connection.get());
    }
    return DataSetToJsonText(rows, name, true, "", true, false);
}

}  // namespace

std::string GetSupplierVisitDays(std::string_view token) {
    return SupplierEnvelope(token, "diavisita", SupplierVisitDaySql);
}

std::string GetSupplierReturnsStockItems(std::string_view token) {
    return SupplierEnvelope(token, "rmaestoque", [](std::string_view pessoa_id) {
        return SupplierReturnsStockItemsSql(ReturnsCompanyId(), pessoa_id);
    });
}

std::string GetSupplierReturnsStockTotal(std::string_view token) {
    return SupplierEnvelope(token, "rmaestoque", [](std::string_view pessoa_id) {
        return SupplierReturnsStockTotalSql(ReturnsCompanyId(), pessoa_id);
    });
}

std::string GetSupplierTopFive(std::string_view token) {
    return SupplierEnvelope(token, "topfive",
                            [](std::string_view pessoa_id) { return SupplierBestSellersSql(pessoa_id, true); });
}

std::string GetSupplierDownFive(std::string_view token) {
    return SupplierEnvelope(token, "downfive",
                            [](std::string_view pessoa_id) { return SupplierBestSellersSql(pessoa_id, false); });
}

std::string GetSupplierReceivables(std::string_view token) {
    return SupplierEnvelope(token, "tituloreceber",
                            [](std::string_view pessoa_id) { return SupplierOpenTitlesSql("titulo", pessoa_id); });
}

std::string GetSupplierPayables(std::string_view token) {
    return SupplierEnvelope(token, "titulopagar", [](std::string_view pessoa_id) {
        return SupplierOpenTitlesSql("titulopagar", pessoa_id);
    });
}

std::string GetSupplierNotesNotReleased(std::string_view token) {
    return SupplierEnvelope(token, "nfeRecebida",
                            [](std::string_view pessoa_id) { return SupplierNotesInReceiptSql(pessoa_id, false); });
}

std::string GetSupplierNotesReleased(std::string_view token) {
    return SupplierEnvelope(token, "nfeRecebidaAut",
                            [](std::string_view pessoa_id) { return SupplierNotesInReceiptSql(pessoa_id, true); });
}

}  // namespace zelto::jobs
