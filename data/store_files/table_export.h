// Table export packages: the rows of one table that belong to one record (a
// pre-sale being invoiced, a payable being settled) written as "<table>.pdv"
// in the table-export rules of pdv_lines.h and zipped alone into
// "Export/Matriz/" of the program folder, where the head office's importer
// picks them up.
#pragma once

#include <string>

namespace zelto {

// Exports the rows of `table` whose `key_column` equals `key_value` (every row
// when key_column is empty) and returns the package's path:
// "Export/Matriz/exp-<yyyymmddhhnnss>_<table>_<0..999>.zip". The working file
// lies in a folder of its own under "temp/", so exports of the same table at
// the same time never share it; the package appears under a name no other
// package holds, complete. Table and column must be plain SQL names.
// Raises on any failure (connection, query, a number the export cannot write,
// file or zip); the working file then stays in "temp/" for inspection.
std::string ExportTableToPdvZip(const std::string& table, const std::string& key_value,
                                const std::string& key_column);

}  // namespace zelto
