// The store the bridge benchmarks load: a copy of the demo database grown to
// the size of a busy supermarket, 50,000 products (prices in both price
// tables, costs, packagings, stock rows, some company prices and "do not sell"
// marks) and 20,000 people (mostly customers, some suppliers, sellers,
// employees and carriers), with the default list of 78 load tables.
#pragma once

#include <string>

#include "tests/support/test_database.h"

namespace zelto::bench {

// The demo's definition 01 and its company, LOJA CENTRO.
inline constexpr const char* kBenchDefinition = "01";
inline constexpr const char* kBenchEmpresa = "9093BBCA-39BC-40D2-859F-17E1FC18B726";
inline constexpr const char* kBenchCnpj = "11222333000181";
inline constexpr const char* kBenchTabelaPreco = "00000007-0000-0000-0000-000000000001";
inline constexpr const char* kBenchEstruturaCusto = "00000009-0000-0000-0000-000000000001";
inline constexpr const char* kBenchEstoque = "00000008-0000-0000-0000-000000000001";

inline constexpr int kBenchProducts = 50000;
inline constexpr int kBenchPeople = 20000;

// Adds the generated products and people on top of the demo's own rows, up to
// the totals above.
void GrowBenchStore(const test::TestDatabase& db);

// Empties `cargatabela` so the general load seeds its default list of 78
// tables on its next run.
void UseDefaultLoadTables(const test::TestDatabase& db);

}  // namespace zelto::bench
