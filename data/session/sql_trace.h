// "-logsql": with this command-line switch every SQL text the query helpers
// run is saved as a file of its own in the folder "sql" of the program
// folder, named by the local time "yyyymmddhhnnsszz", then the writing
// thread's id and a number counted across the process (so statements of the
// same millisecond never share a file), plus ".txt".
//
// Statements that carry credentials are never saved as they are: a caller
// marks them secret, and any statement that names a password column is
// treated the same way; their quoted literals are written as '***'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto {

enum class SqlTrace : unsigned char { kPlain, kSecret };

// Saves the statement when "-logsql" is on. With `prune`, a folder that holds
// more than 1000 files first loses its oldest ones down to 1000.
void TraceSql(std::string_view sql, SqlTrace mode, bool prune);

// The text as it is traced: with every quoted literal replaced by '***' when
// secret (or when it mentions a password).
std::string TraceText(std::string_view sql, SqlTrace mode);

// The trace file name for a moment: "yyyymmddhhnnss" + milliseconds written
// with at least two digits + ".txt".
std::string TraceFileName(double local_days);
// The same moment's name for one statement: "yyyymmddhhnnsszz_<thread>_<number>.txt".
std::string TraceFileName(double local_days, uint64_t thread_id, uint64_t number);

}  // namespace zelto
