// What the three load generators share: the load id, the company's load
// folder under "FTP/CargaPDV/", the control record and the saving of one
// table as a load file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "util/datetime.h"

namespace zelto::bridge {

// "yymmddhhnnss", compared as text by the bridge routes (newest = greatest).
std::string LoadIdText(DateTime when);

// The program folder + "FTP/CargaPDV/".
std::string LoadRootFolder();

// The path of `file_name` in the load folder of `cnpj`, or none when the CNPJ
// is empty or the path would leave "FTP/CargaPDV/" (a CNPJ from a request or
// a stored row is outside input). The file need not exist.
std::optional<std::string> PackagePath(std::string_view cnpj, std::string_view file_name);

// The load folder of `cnpj` (ending with "/"), created with its parents.
// Throws std::runtime_error naming the CNPJ when it is empty or would lead
// out of "FTP/CargaPDV/".
std::string CompanyLoadFolder(std::string_view cnpj);

// The CNPJ of a company's person ("" when the company or its person is missing).
std::string CompanyCnpj(Connection& connection, std::string_view empresa_id);

// The control record of a load: one appended, posted row with every column of
// `cargahistorico` (behind `myflagoperacao` when `with_operation_flag`), the
// two ids a new GUID, and the company, price table, type and load id set.
void OpenControlRecord(DataSet& record, Connection& connection, bool with_operation_flag,
                       std::string_view empresa_id, std::string_view tabelapreco_id, std::string_view tipocarga,
                       std::string_view load_id);

// One table as a load file at `path`, replacing a file of that name.
void SaveLoadFile(DataSet& dataset, const std::string& path);

// The rows of a query as a load file at `path`, replacing a file of that
// name: the same bytes as SaveLoadFile of the query's dataset, written as the
// rows arrive, so that a table of any size takes the memory of a few
// thousand rows.
void SaveQueryAsLoadFile(std::string_view sql, Connection& connection, const std::string& path);

}  // namespace zelto::bridge
