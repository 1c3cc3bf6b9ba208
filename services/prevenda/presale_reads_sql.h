// The statements behind the pre-sale app's reads (presale_reads.cpp): whose
// token it is, the open pre-sales and one pre-sale with its items, the product
// and service search, the price tables and the customer lookup. Every value
// from outside is quoted here; the operations only run what these builders
// return.
#pragma once

#include <string>
#include <string_view>

namespace zelto::prevenda {

// The most rows the product and service search answers.
inline constexpr int kProductSearchLimit = 1000;

// The user row of a session token (no date test): one row per token, the
// user's columns null when the token names a user that does not exist.
std::string TokenUserSql(std::string_view token);

// The open pre-sales (not deleted, processed or cancelled), oldest first:
// only those of `usuario_id`, or every user's when it is empty.
std::string OpenPreSalesSql(std::string_view usuario_id);
// The same row of one open pre-sale (the empty id names none).
std::string OpenPreSaleSql(std::string_view prevenda_id);
// The items of an open pre-sale as the app shows them (with the product's,
// the seller's and the pet's names), cancelled ones included.
std::string OpenPreSaleItemsSql(std::string_view prevenda_id);

// Product summaries whose code or EAN is the text, or whose name holds it,
// by name; the empty text matches every summary.
std::string ProductSummarySearchSql(std::string_view busca);
// Every product summary for sale (not a service, not deleted), with its
// picture URL in the picture cache (none without a picture) and stock 0.
std::string ProductSummariesSql();
// The price tables that are not deleted, by code.
std::string PriceTablesSql();
// The persons (not deleted) whose id, contact phone, CPF or CNPJ is the
// text, with the person columns the customer register also writes.
std::string CustomerLookupSql(std::string_view text);

}  // namespace zelto::prevenda
