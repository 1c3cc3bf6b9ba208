#include "services/jobs/cash_withdrawal_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

// Each company that is not deleted, through the link of its own person with
// it: that link carries the company's withdrawal flag and credit limit.
std::string CashWithdrawalSettingsSql() {
    return "select pe.pessoaempresa_id, e.empresa_id, p.codigo, p.nome,"
           " case when pe.flagpermitesaquepdv = '1' then 'true' else 'false' end chk, pe.limitecredito"
           " from empresa e inner join pessoa p on (p.pessoa_id = e.pessoa_id)"
           " inner join pessoaempresa pe on (pe.pessoa_id = e.pessoa_id and pe.empresa_id = e.empresa_id)"
           " where coalesce(p.flagexcluido,'0') = '0' order by p.codigo, e.empresa_id, pe.pessoaempresa_id";
}

// The new value is computed from the stored one inside the statement, so two
// toggles at once are applied one after the other and neither is lost; a
// null or unknown flag becomes '0'.
std::string ToggleCashWithdrawalSql(std::string_view pessoaempresa_id) {
    return "update pessoaempresa set flagpermitesaquepdv ="
           " case when flagpermitesaquepdv = '0' then '1' else '0' end"
           " where pessoaempresa_id = " + SqlQuoted(pessoaempresa_id);
}

}  // namespace zelto::jobs
