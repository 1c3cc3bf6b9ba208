// What a till asks during a sale: the credit a customer may still use, and
// the balance of a gift voucher or of a customer's store credit.
#include <string>

#include "data/json/envelope.h"
#include "data/session/query.h"
#include "data/dataset/sql_literals.h"
#include "services/core/operations.h"
#include "services/core/credit_sql.h"
#include "services/core/credit_titles.h"
#include "services/endpoint_kit/edge_values.h"
#include "util/text_format.h"

namespace zelto::core {

// An unknown customer (no row) or flagbloqueado "1" gives zero. Otherwise the result is the limit
// minus the open receivables, which is not clamped and can be negative. For example, a limit of
// 500 with 120.50 open gives 379.50.
Money GetCustomerCreditLimit(std::string_view empresa_id, std::string_view pessoa_id) {
    auto connection = NewDatabaseConnection();
    DataSet row = QueryToDataSet(CreditLimitSql(empresa_id, pessoa_id), connection.get());
    if (row.IsEmpty() || row["flagbloqueado"].AsString() == "1") return Money();
    return row["limitecredito"].AsMoney() - row["valoraberto"].AsMoney();
}

// Only the first '.' in Money::ToString's text is replaced, and no thousands separator is added.
// For example, "379.5" becomes "379,5" when the regional separator is ','.
std::string CreditLimitText(Money limit) {
    std::string text = limit.ToString();
    const auto point = text.find('.');
    if (point != std::string::npos) text[point] = RegionalDecimalSeparator();
    return text;
}

// The envelope holds one row whose sum is null when the voucher has no open titles.
std::string GetGiftVoucherCredit(std::string_view cupomvalepresente_id) {
    auto connection = NewDatabaseConnection();
    DataSet credit = QueryToDataSet(GiftVoucherBalanceSql(cupomvalepresente_id), connection.get());
    return DataSetToJsonText(credit, "credito", true, "", true, true);
}

// Without empresa_id, the company filter stays empty. A company that is missing or has no flag "1"
// is treated as not sharing, so the filter names that company alone. A person with no row gets an
// empty CPF and CNPJ and is matched by id only.
StoreCreditScope ReadStoreCreditScope(std::string_view pessoa_id, std::string_view empresa_id,
                                      Connection& connection) {
    StoreCreditScope scope;
    if (!empresa_id.empty()) {
        DataSet company = QueryToDataSet(CompanyCreditSharingSql(empresa_id), &connection);
        const bool shares = !company.IsEmpty() && company["flaglimitecreditocompartilhado"].AsString() == "1";
        scope.company_filter = StoreCreditCompanyFilter(empresa_id, shares);
    }
    DataSet person = QueryToDataSet(PersonDocumentsSql(pessoa_id), &connection);
    const std::string cpf = person.IsEmpty() ? std::string() : person["cpf"].AsString();
    const std::string cnpj = person.IsEmpty() ? std::string() : person["cnpj"].AsString();
    scope.person_match = StoreCreditPersonMatch(pessoa_id, cpf, cnpj);
    return scope;
}

// Uses the same scope as ProcessCreditVoucher, so the balance shown covers the titles a settlement
// would spend. All three queries share one connection.
std::string GetCustomerCredit(std::string_view pessoa_id, std::string_view empresa_id) {
    auto connection = NewDatabaseConnection();
    const StoreCreditScope scope = ReadStoreCreditScope(pessoa_id, empresa_id, *connection);
    DataSet credit = QueryToDataSet(StoreCreditBalanceSql(scope.person_match, scope.company_filter), connection.get());
    return DataSetToJsonText(credit, "credito", true, "", true, true);
}

Money ParseVoucherAmount(std::string_view valor) {
    // The tills send plain decimals; an exponent is no amount a till types.
    if (valor.find_first_of("eE") != std::string_view::npos)
        throw std::invalid_argument("'" + std::string(valor) + "' is not a valid number");
    // Past the DECIMAL(15,4) columns the amount would be settled clamped.
    const EdgeNumber<Money> amount = ReadDecimalText(valor);
    // Checked before Ok(), so an out-of-range amount raises EdgeValueError rather than the generic
    // invalid_argument.
    if (amount.refusal == NumberRefusal::kDoesNotFit)
        throw EdgeValueError("'" + std::string(valor) + "' fora do intervalo aceito");
    // Any other refusal, such as non-numeric text, raises invalid_argument.
    if (!amount.Ok()) throw std::invalid_argument("'" + std::string(valor) + "' is not a valid number");
    return amount.value;
}

}  // namespace zelto::core
