// The product query behind the scale file "PLU.txt" (plu_file.cpp): one row
// per product and one per packaging of a product, already in file order, with
// the 25 columns the file is made of (named as the scale's import layout names
// them) and `ordenador` (1 product, 2 packaging) for the order only.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// Prices and costs of the price table and cost structure given (ids as text,
// quoted here). Prices, costs and PIS/COFINS rates come as the whole number of
// hundredths (125.90 -> "12590"); a missing price or cost row gives "0".
std::string PluProductsSql(std::string_view tabelapreco_id, std::string_view estruturacusto_id);

}  // namespace zelto::bridge
