// The SQL of the terminal load, as the generator runs it: one query per load
// file, columns in the order the tills' importer reads them. Every id is
// quoted here; the tests and the benchmark run these very texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto::bridge {

// What a terminal load is made for: taken from the load definition.
struct PdvLoadKeys {
    std::string_view empresa_id;
    std::string_view tabelapreco_id;
    std::string_view estruturacusto_id;
};

// One load file: its table name (the file is the name plus ".pdv") and the
// query that fills it.
struct PdvLoadQuery {
    std::string_view table;
    std::string sql;
};

// The setting whose `valor` every company row carries as `naturezaoperacao_id`.
std::string SaleOperationSettingSql();

// Every company with its person and city; `naturezaoperacao_id` is the setting's
// value, the same in every row (null when blank).
std::string PdvCompaniesSql(std::string_view naturezaoperacao_id);

// The tables written after the company file, in the order they are written.
std::vector<PdvLoadQuery> PdvTableQueries(const PdvLoadKeys& keys);

// The products the tills may sell, with their prices and taxes for the
// company, price table and cost structure.
std::string PdvProductsSql(const PdvLoadKeys& keys);

// The greatest id of the general loads recorded in `cargapdv` (null without one).
std::string NewestGeneralLoadIdSql();

}  // namespace zelto::bridge
