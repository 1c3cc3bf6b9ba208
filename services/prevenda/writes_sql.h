// The statements of the pre-sale app's writes: pre-sales and their items,
// customers and pets. Every outside value is quoted here.
#pragma once

#include <string>
#include <string_view>

#include "util/money.h"

namespace zelto::prevenda {

// ---- the pre-sale and its owner
std::string UserPersonSql(std::string_view usuario_id);
std::string CompanySql(std::string_view empresa_id);
// No rows: the shape of a new header or item.
inline constexpr std::string_view kEmptyPreSaleSql = "select p.* from prevenda p where 1<>1";
inline constexpr std::string_view kEmptyPreSaleItemSql = "select * from prevendaproduto pp where (1<>1)";

// Sets the customer of a pre-sale, only the columns the customer names.
struct PreSaleCustomer {
    std::string_view cpf, nome, telefone, pessoa_id;
};
std::string SetPreSaleCustomerSql(std::string_view prevenda_id, const PreSaleCustomer& customer);

// ---- items
// The product row of an item: code, name, unit, service flag, fiscal
// columns and its tax group's, `custo` for the cost structure and `preco`
// in the price table for the company.
std::string ItemProductSql(std::string_view produto_id, std::string_view estruturacusto_id,
                           std::string_view tabelapreco_id, std::string_view empresa_id);
std::string HighestItemNumberSql(std::string_view prevenda_id);
// The item, only when it belongs to this pre-sale.
std::string PreSaleItemSql(std::string_view prevenda_id, std::string_view prevendaproduto_id);
std::string DeletePreSaleItemSql(std::string_view prevendaproduto_id);
// The header's totals after an item change: `valortotal` and `valorsubtotal`
// both set to `total`; `flagservico` too when given (the basket's first item).
std::string SetPreSaleTotalsSql(std::string_view prevenda_id, Money total, std::string_view flagservico = {});

// ---- customers and pets
// The persons, not deleted, whose CPF or CNPJ is `document`.
std::string PersonByDocumentSql(std::string_view document);
// The person columns, no rows: the shape of a new customer.
std::string EmptyPersonSql();
// The city of an IBGE code with its state's name as `uf`.
std::string CityByIbgeCodeSql(std::string_view codigoibge);
std::string PetSql(std::string_view animal_id);

// The live header of a pre-sale: "select p.* from prevenda p" with the tests
// that it is neither processed, cancelled nor deleted.
std::string LivePreSaleSql(std::string_view prevenda_id);

}  // namespace zelto::prevenda
