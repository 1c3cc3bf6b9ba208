/*
 * Builds the SQL texts for credit limits, gift voucher balances and store credit, passing every
 * outside value through SqlQuoted. StoreCreditPersonMatch and StoreCreditCompanyFilter return
 * fragments that are pasted into both StoreCreditBalanceSql and OpenPayableTitlesSql, so the
 * balance a till is shown and the titles a settlement spends are chosen by the same conditions.
 * The open-title tests are shared constants appended to those queries. Only the gift voucher
 * titles query locks its rows; payable titles are locked separately by id through
 * LockPayableTitlesSql.
 */
#include "services/core/credit_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::core {

namespace {

// Appended after an existing where clause, so it starts with " and". It compares the flags of
// alias t with the number 0 and is used by the balance queries.
constexpr std::string_view kOpenTitleTests =
    " and coalesce(t.flagcancelado,0)=0 and coalesce(t.flagexcluido,0)=0 and coalesce(t.flagquitado,0)=0";

// Opens the where clause and ends with a dangling " and ", so the caller's condition must be
// appended right after it. These tests compare the flags with the text values '0' and '1'.
constexpr std::string_view kOpenSettlementTests =
    " where (coalesce(t.flagexcluido,'0')<>'1') and coalesce(flagcancelado,'0')='0'"
    " and coalesce(flagquitado,'0')='0' and ";

// True for empty text or text made only of bytes at or below a space, such as "  \t". The unsigned
// cast makes bytes above 127 count as non-blank.
bool IsBlank(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

}  // namespace

// Each id is quoted once and reused. valoraberto falls back to 0.00 when the sum is null, so the
// caller can subtract it. It counts receivables at the named company only. A missing person gives
// no row.
std::string CreditLimitSql(std::string_view empresa_id, std::string_view pessoa_id) {
    const std::string empresa = SqlQuoted(empresa_id);
    const std::string pessoa = SqlQuoted(pessoa_id);
    return "select p.pessoa_id, p.flagbloqueado, getLimiteCredito(" + empresa + "," + pessoa +
           ") limitecredito, coalesce((select sum(t.valor) from titulo t where (t.pessoa_id = p.pessoa_id)"
           " and (t.empresa_id = " + empresa + ") and (coalesce(t.flagquitado,'0') = '0')"
           " and (coalesce(t.flagexcluido,'0') = '0') and (coalesce(t.flagcancelado,'0') = '0')), 0.00) valoraberto"
           " from pessoa p where p.pessoa_id = " + pessoa;
}

// Sums the voucher's titles directly, with no join to the coupon table.
std::string GiftVoucherBalanceSql(std::string_view cupomvalepresente_id) {
    return "select sum(valor) valor from titulovalepresente t where cupomvalepresente_id = " +
           SqlQuoted(cupomvalepresente_id) + std::string(kOpenTitleTests);
}

std::string CompanyCreditSharingSql(std::string_view empresa_id) {
    return "select flaglimitecreditocompartilhado from empresa e where empresa_id = " + SqlQuoted(empresa_id);
}

std::string PersonDocumentsSql(std::string_view pessoa_id) {
    return "select cpf, cnpj from pessoa where pessoa_id = " + SqlQuoted(pessoa_id);
}

// A sharing company widens the filter to every company whose flag is '1', and empresa_id itself is
// left out of the text. An empty id adds no condition.
std::string StoreCreditCompanyFilter(std::string_view empresa_id, bool shares_credit) {
    if (empresa_id.empty()) return "";
    if (shares_credit) return " and coalesce(e.flaglimitecreditocompartilhado,'0')='1' ";
    return " and e.empresa_id = " + SqlQuoted(empresa_id);
}

// The outer parentheses keep the ORs together ahead of the company filter's " and". For example,
// with a blank CPF and a CNPJ present, it gives "((p.pessoa_id = …) or (p.cnpj = …))".
std::string StoreCreditPersonMatch(std::string_view pessoa_id, std::string_view cpf, std::string_view cnpj) {
    std::string match = "((p.pessoa_id = " + SqlQuoted(pessoa_id) + ")";
    if (!IsBlank(cpf)) match += " or (p.cpf = " + SqlQuoted(cpf) + ")";
    if (!IsBlank(cnpj)) match += " or (p.cnpj = " + SqlQuoted(cnpj) + ")";
    return match + ")";
}

// "(1=1) and" lets the person match follow an and unconditionally.
std::string StoreCreditBalanceSql(std::string_view person_match, std::string_view company_filter) {
    return "select sum(valor) valor from titulopagar t inner join pessoa p on (t.pessoa_id = p.pessoa_id)"
           " inner join empresa e on (e.empresa_id = t.empresa_id) where (1=1) and " +
           std::string(person_match) + std::string(company_filter) + std::string(kOpenTitleTests);
}

// Ordering by datacadastro and then id makes allocation spend the oldest title first. Casting
// valorpago to decimal(15,4) gives the working column a money type. The "for update" holds the
// rows until the transaction ends.
std::string OpenGiftVoucherTitlesSql(std::string_view cupomvalepresente_id) {
    return "select '0' flagquitar, t.valor valoraberto, cast(0.0000 as decimal(15,4)) valorpago, t.*"
           " from titulovalepresente t inner join cupomvalepresente p"
           " on (t.cupomvalepresente_id = p.cupomvalepresente_id)" +
           std::string(kOpenSettlementTests) + "(t.cupomvalepresente_id = " + SqlQuoted(cupomvalepresente_id) +
           ")  order by datacadastro, titulovalepresente_id for update";
}

// Orders by due date and then id. The rows are not locked here; LoadLockedPayables locks them
// afterwards by id.
std::string OpenPayableTitlesSql(std::string_view person_match, std::string_view company_filter) {
    return "select '0' flagquitar, p.codigo codigopessoa, p.nome nomepessoa, t.valor valoraberto,"
           " cast(0.0000 as decimal(15,4)) valorpago, cast(0.0000 as decimal(15,4)) acrescimo,"
           " cast(0.0000 as decimal(15,4)) desconto, t.*"
           " from titulopagar t inner join pessoa p on (t.pessoa_id = p.pessoa_id)"
           " inner join empresa e on (t.empresa_id = e.empresa_id)" +
           std::string(kOpenSettlementTests) + std::string(person_match) + std::string(company_filter) +
           " order by datavencimento, titulopagar_id";
}

// LoadLockedPayables calls this only with a non-empty list; an empty one would produce "in ()".
// The order by makes every caller take the locks in the same id order.
std::string LockPayableTitlesSql(const std::vector<std::string>& titulopagar_ids) {
    std::string ids;
    for (const std::string& id : titulopagar_ids) ids += (ids.empty() ? "" : ", ") + SqlQuoted(id);
    return "select titulopagar_id from titulopagar where titulopagar_id in (" + ids +
           ") order by titulopagar_id for update";
}

// Read when a title is split, so its purchase links can be copied to the remainder.
std::string PayablePurchaseLinksSql(std::string_view titulopagar_id) {
    return "select * from titulopagarmovimentoentrada t where titulopagar_id = " + SqlQuoted(titulopagar_id);
}

}  // namespace zelto::core
