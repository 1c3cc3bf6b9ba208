// The load generators the route "gerarcarga" runs for a load definition
// (table `cargapadrao`). Each works on a connection of its own, writes its
// package into the company's load folder "FTP/CargaPDV/<cnpj>/" and records
// it in `cargahistorico` last, so a package whose run failed is never
// offered. Failures propagate as exceptions, except for the scale file's.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"

namespace zelto::bridge {

// The terminal load: 24 load files zipped as "PDV<id>.zip".
void GeneratePdvLoad(std::string_view empresa_id, std::string_view tabelapreco_id,
                     std::string_view estruturacusto_id, std::string_view estoque_id, std::string_view folder);

// The general load of a definition (its id or code): every exported table of
// `cargatabela` zipped as "GERAL<id>.zip".
void GenerateGeneralLoad(std::string_view definition, std::string_view folder);

// The JSON load: one envelope per exported table with rows, zipped as
// "cargajson.zip".
void GenerateJsonLoad(std::string_view empresa_id, std::string_view tabelapreco_id, std::string_view estoque_id,
                      std::string_view folder);

// Fills an empty `cargatabela` with the default list of 78 tables.
void SeedLoadTables(Connection& connection);

// Rebuilds `produtoresumo` from products and packagings in one transaction.
void RebuildProductSummary(Connection& connection);

// Writes "ArquivoPLU/PLU.txt" for scales. Never throws: a failure is logged
// and its message returned; empty on success.
std::string GeneratePluFile(std::string_view tabelapreco_id, std::string_view estruturacusto_id);

}  // namespace zelto::bridge
