// What the store-credit balance and settlement share, and the settlement
// steps on titles that were read and allocated.
#pragma once

#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "util/money.h"

namespace zelto::core {

// The person match and company filter of a customer's store credit, read on
// `connection`.
struct StoreCreditScope {
    std::string person_match;
    std::string company_filter;
};
StoreCreditScope ReadStoreCreditScope(std::string_view pessoa_id, std::string_view empresa_id,
                                      Connection& connection);

// Spends `amount` over the titles in their order: each title gets `valorpago`
// (what it pays now), `valoraberto` (what stays open) and `flagquitar`.
void AllocatePayment(DataSet& titles, Money amount);
// The sum of `valor` of the titles.
Money OpenBalance(DataSet& titles);

// Write the settlement of allocated titles on the caller's connection, inside
// the caller's transaction. Titles paying nothing are dropped from `titles`;
// a title paid in part is split into the settled part and an open remainder.
void SettleGiftVoucherTitles(DataSet& titles, std::string_view movimentosaida_id, Connection& connection);
void SettlePayableTitles(DataSet& titles, std::string_view movimentosaida_id, Connection& connection);

}  // namespace zelto::core
