// What other systems read from the store: a stored picture, the partner
// people, the stock settings of a company's products, and the fiscal-note
// reports over a period (documents issued, with cancellations and voided
// numbers, and documents received).
#include <exception>

#include "data/json/envelope_spool.h"
#include "data/session/connection.h"
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/supplier_files_sql.h"

namespace zelto::core {

namespace {

constexpr std::string_view kInvalidDate = "Data inválida";

// The back office shows whatever text a report answers, so every failure
// answers "Erro: " and its message.
std::string Report(std::string_view data_ini, std::string_view data_fim, std::string_view name,
                   std::string (*sql)(std::string_view, std::string_view)) {
    try {
        if (!IsReportDate(data_ini) || !IsReportDate(data_fim)) return "Erro: " + std::string(kInvalidDate);
        auto connection = NewDatabaseConnection();
        // A report must not wait for the tills writing their documents.
        ExecuteSQL(kReadUncommittedSql, connection.get());
        DataSet rows = QueryToDataSet(sql(data_ini, data_fim), connection.get());
        return DataSetToJsonText(rows, name, true, "", true, true);
    } catch (const std::exception& error) {
        return "Erro: " + std::string(error.what());
    }
}

}  // namespace

// The bytes go out as stored: read as text in the response's character set
// they would no longer be the picture.
std::string GetPictureText(std::string_view imagem_id) {
    auto connection = NewDatabaseConnection();
    DataSet picture = QueryToDataSet(StoredPictureSql(imagem_id), connection.get());
    if (picture.IsEmpty()) return std::string();
    return std::string(picture["imagem"].TextView());
}

std::string ListPartnerPeople() {
    auto connection = NewDatabaseConnection();
    DataSet people = QueryToDataSet(PartnerPeopleSql(), connection.get());
    connection.reset();
    if (people.IsEmpty()) return JsonResultMessage(0, "Nenhum usuario encontrado");
    return AddDataSetToJson(people, "Pessoa", true).Text();
}

SpooledText ListCompanyProducts(std::string_view empresa_id) {
    auto connection = NewDatabaseConnection();
    return QueryToJsonSpool(*connection, CompanyProductsSql(empresa_id), "produtoempresa", true, "", true, true);
}

std::string IssuedInvoicesReport(std::string_view data_ini, std::string_view data_fim) {
    return Report(data_ini, data_fim, "tmp_relatorio_notas", IssuedInvoicesSql);
}

std::string ReceivedInvoicesReport(std::string_view data_ini, std::string_view data_fim) {
    return Report(data_ini, data_fim, "tmp_relatorio_notas_recebidas", ReceivedInvoicesSql);
}

}  // namespace zelto::core
