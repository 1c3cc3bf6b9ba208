// Which companies allow cash withdrawals at their points of sale: the list
// the managers see, and the switch a privileged user flips per company.
#include "data/session/query.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/jobs/cash_withdrawal_sql.h"
#include "services/jobs/token_user.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

std::string ListCashWithdrawalSettings() {
    return CatalogueEnvelope(CashWithdrawalSettingsSql(), "empresasaque", true);
}

// The app sends the state it shows ("chk"), but the switch flips the stored
// flag: two managers flipping the same company at once both count.
std::string ToggleCashWithdrawal(std::string_view token, std::string_view pessoaempresa_id) {
    auto connection = NewDatabaseConnection();
    if (!ReadTokenUser(token, connection.get()).privileged) return "Usuario sem permissão para esta ação.";
    if (connection->Execute(ToggleCashWithdrawalSql(pessoaempresa_id)) == 0) return "Registro não encontrado.";
    return "Atualização realizada com sucesso.";
}

}  // namespace zelto::jobs
