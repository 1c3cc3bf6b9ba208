// What the waiter's write routes take from outside, checked once at the edge:
// table and tab numbers as the orders store them, and quantities and amounts
// that fit the order's columns. A value refused here writes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/money.h"

namespace zelto {

inline constexpr std::string_view kInvalidTableNumber = "Número da mesa inválido";
inline constexpr std::string_view kInvalidTabNumber = "Número da comanda inválido";
inline constexpr std::string_view kInvalidQuantity = "Quantidade inválida";
inline constexpr std::string_view kInvalidAmount = "Valor inválido";

// A table or tab number as `pedido.numeromesa` / `numerocomanda` hold it:
// blanks around it trimmed (the database ignores trailing blanks when it
// compares, so " 8" and "8 " are table 8) and in the stored form of texts
// ("\" stored as "/", data/dataset/sql_literals.h), so the order's lock, its lookups
// and its row all name the same table. nullopt for a number with a control
// character or longer than the column (10 characters), which the database
// would cut or keep apart from the table it names.
std::optional<std::string> NormalizeOrderNumber(std::string_view raw);

// A quantity read as a whole number (the one-item route, the fraction
// dropped), as a decimal number (the batch) or a payment amount, when it is
// above zero and fits a DECIMAL(15,4) column (services/endpoint_kit/edge_values.h:
// numbers and number texts, never true/false, lists or objects); nullopt
// otherwise, a missing member, zero and negative numbers included.
std::optional<Money> WholeQuantity(const nlohmann::ordered_json& value);
std::optional<Money> DecimalValue(const nlohmann::ordered_json& value);

}  // namespace zelto
