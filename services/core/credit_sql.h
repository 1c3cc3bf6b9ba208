// The SQL texts of customer credit, gift vouchers and store credit. Every
// outside value is quoted here; the tests run these very texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto::core {

// One row: pessoa_id, flagbloqueado, limitecredito (the stored function) and
// valoraberto (the customer's open receivables at the company, 0 without any).
std::string CreditLimitSql(std::string_view empresa_id, std::string_view pessoa_id);

// One row: `valor`, the sum of the voucher's open titles (null without any).
std::string GiftVoucherBalanceSql(std::string_view cupomvalepresente_id);

// `flaglimitecreditocompartilhado` of the company.
std::string CompanyCreditSharingSql(std::string_view empresa_id);
// `cpf` and `cnpj` of the person.
std::string PersonDocumentsSql(std::string_view pessoa_id);

// The company part of a store-credit query (alias e): every company that
// shares credit when `shares_credit`, else that company alone; nothing when
// no company is named.
std::string StoreCreditCompanyFilter(std::string_view empresa_id, bool shares_credit);
// The person part (alias p): the person itself, or anyone with its CPF or
// CNPJ. A blank CPF or CNPJ matches nobody else: people without documents
// would otherwise share each other's credit.
std::string StoreCreditPersonMatch(std::string_view pessoa_id, std::string_view cpf, std::string_view cnpj);

// One row: `valor`, the customer's open store credit (null without any).
std::string StoreCreditBalanceSql(std::string_view person_match, std::string_view company_filter);

// The open titles a settlement spends, with the working columns flagquitar,
// valoraberto and valorpago: the voucher's oldest first, locked until the
// settlement's transaction ends so two sales never spend the same credit;
// the customer's payables (also codigopessoa, nomepessoa, acrescimo,
// desconto) earliest due date first, read without locks.
std::string OpenGiftVoucherTitlesSql(std::string_view cupomvalepresente_id);
std::string OpenPayableTitlesSql(std::string_view person_match, std::string_view company_filter);
// Locks payable titles by id, in id order, and lists them.
std::string LockPayableTitlesSql(const std::vector<std::string>& titulopagar_ids);

// The purchase links of a payable title.
std::string PayablePurchaseLinksSql(std::string_view titulopagar_id);

}  // namespace zelto::core
