// A supplier's system reads the store's prices of its own products; every
// privileged user is told of each query, as prices leave the store by it.
#include <exception>
#include <string>

#include "data/json/envelope.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/supplier_files_sql.h"
#include "util/datetime.h"
#include "util/log.h"

namespace zelto::core {

namespace {

constexpr std::string_view kRefusal =
    R"({"success":0,"message":"Empresa não autorizada a realizar este tipo de consulta"})";
constexpr std::string_view kNoticeFailure =
    "Aviso: Ocorreu uma falha ao gravar o log de notificação. Entre em contato com o suporte técnico";

// Runs PersonNameByCnpjSql on the caller's connection and returns an empty string when no person
// has that CNPJ.
std::string PersonName(std::string_view cnpj, Connection& connection) {
    DataSet person = QueryToDataSet(PersonNameByCnpjSql(cnpj), &connection);
    return person.IsEmpty() ? std::string() : person["nome"].AsString();
}

// One notice per privileged user, all or none. A failure is logged and the
// query goes on: the supplier is not to blame for it.
void NotifyPrivilegedUsers(std::string_view cnpj_empresa, const std::string& message, Connection& connection) {
    try {
        // Both reads share the query's connection. If either throws, nothing is saved and the
        // catch below logs the error.
        DataSet users = QueryToDataSet(kPrivilegedUsersSql, &connection);
        // The empty dataset has the notice table's columns, so each Append below adds a new row to
        // be written.
        DataSet notices = QueryToDataSet(kNoticeShapeSql, &connection);
        const DateTime now = DateTime::Now();
        for (users.First(); !users.Eof(); users.Next()) {
            notices.Append();
            // Each notice gets its own new key, and every notice carries the same timestamp taken
            // once before the loop.
            notices["notificacao_id"].SetString(NewGuidKey());
            notices["datacadastro"].SetDateTime(now);
            notices["datamensagem"].SetDateTime(now);
            notices["mensagem"].SetString(message);
            notices["destinatario_usuario_id"].SetString(users["usuario_id"].AsString());
            // The sender field holds the company's CNPJ, not a user id.
            notices["remetente_usuario_id"].SetString(cnpj_empresa);
            notices["flaglida"].SetInt(0);
            notices["flagexcluido"].SetInt(0);
            notices.Post();
        }
        // A single save after the loop writes all the appended rows. With no privileged users the
        // dataset is still empty when it is saved.
        SaveDataSetToTable(notices, "notificacao", true, &connection, true, false);
    } catch (const std::exception& error) {
        WriteLog(std::string(kNoticeFailure) + " (" + error.what() + ")");
    }
}

}  // namespace

std::string ExternalPriceQuery(std::string_view cnpj_empresa, std::string_view cnpj_fornecedor) {
    auto connection = NewDatabaseConnection();
    const std::string company = PersonName(cnpj_empresa, *connection);
    const std::string supplier = PersonName(cnpj_fornecedor, *connection);
    // Only an unknown company is refused; an unknown supplier just leaves its name empty in the
    // message. The refusal is returned before any notice is written or any price is read.
    if (company.empty()) return std::string(kRefusal);

    NotifyPrivilegedUsers(cnpj_empresa,
                          "Foi feita uma consulta de preço da empresa: " + company +
                              " para atualizar os preços do fornecedor: " + supplier,
                          *connection);

    DataSet prices = QueryToDataSet(SupplierPricesSql(cnpj_fornecedor), connection.get());
    // The connection is released once the prices are read, and the dataset is then turned into
    // JSON without it.
    connection.reset();
    return DataSetToJsonText(prices, "produto", true, "", true, false);
}

}  // namespace zelto::core
