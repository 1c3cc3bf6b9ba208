// What the general and JSON loads share: the list of tables they export
// (table `cargatabela`, seeded with a default list when empty), the check
// that keeps a stored table name from reaching SQL or the file system as
// anything but a plain name, and how they place their folder and package.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto::bridge {

// One exported row of `cargatabela`.
struct LoadTable {
    std::string nometabela;  // table, file name without extension, JSON dataset name
    bool partial = false;    // `flagcargaparcial` 1: a ".delta" file (and fewer people)
    std::string strsqljson;  // the JSON load's query; empty: the whole table
};

// A name the loads accept: ASCII letters, digits and "_", not starting with
// a digit, at most 64 characters (MySQL's limit for a table name). Such a
// name needs no escaping inside backticks and is a safe file name.
bool IsPlainTableName(std::string_view name);

// Appends one row of the default list to the seed dataset, numbered after
// the rows it already holds.
void AddLoadTable(std::string_view nometabela, bool flagexporta, std::string_view modulo, DataSet& dataset);

// Seeds `cargatabela` when it holds no row at all.
void SeedLoadTablesWhenEmpty(Connection& connection);

// The rows with `flagexporta` 1 in `nometabela` order. Throws
// std::runtime_error naming the first name that is not a plain table name,
// before anything is exported.
std::vector<LoadTable> ReadExportedTables(Connection& connection);

// The load folder (ending with "/", created): `folder` when given, else the
// company's folder under "FTP/CargaPDV/".
std::string ResolveLoadFolder(Connection& connection, std::string_view empresa_id, std::string_view folder);

// Zips exactly `files` (in that order) into a new archive that then replaces
// `archive_path` in one step: the archive never holds entries of an older
// one of that name, and a download never finds it missing or half-written.
void PublishArchive(const std::vector<std::string>& files, const std::string& archive_path);

}  // namespace zelto::bridge
