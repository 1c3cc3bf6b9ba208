// The cash-register screens of the employee app: a cash bag looked up by its
// seal, the opening and closing times of the day and the registers open now.
#include "data/dataset/dataset.h"
#include "services/jobs/operations.h"
#include "services/jobs/results_common.h"
#include "services/jobs/results_registers_sql.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

std::string GetCashBag(std::string_view numerolacre) {
    if (numerolacre.empty()) return "";
    auto connection = NewDatabaseConnection();
    // The bag is always one row (all nulls and a count of 0 for an unknown
    // seal); whether the seal exists is told by its registers.
    DataSet bag = QueryRows(*connection, CashBagSql(numerolacre));
    DataSet registers = QueryRows(*connection, CashBagRegistersSql(numerolacre));

    JsonValue reply = JsonValue::Object();
    JsonValue& body = reply["malotecaixa"];
    body["malote"].Append(NestedRows(bag, "data"));
    body["caixas"].Append(NestedRows(registers, "data"));
    return WithStatus(reply, !registers.IsEmpty(), "Etiqueta de malote encontrada.",
                      "Etiqueta de malote não encontrada.");
}

std::string GetRegisterOpeningStatus(std::string_view /*token*/) {
    auto connection = NewDatabaseConnection();
    DataSet companies = QueryRows(*connection, RegisterOpeningStatusSql());
    return ListEnvelope(companies, "statusempresa");
}

std::string GetDayCashStatus(std::string_view token) {
    auto connection = NewDatabaseConnection();
    // Cash figures are for privileged users only.
    if (!ReadTokenUser(token, *connection).privileged) return "{\"success\":0}";
    DataSet registers = QueryRows(*connection, DayCashStatusSql());
    return ListEnvelope(registers, "statuscaixadia");
}

}  // namespace zelto::jobs
