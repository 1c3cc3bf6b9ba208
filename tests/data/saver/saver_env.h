// A throw-away database, a program folder of its own (Config.ini, the
// "mapeamento" cache) and the service-wide connection open on it, for the
// saver and table controller tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/saver/table_metadata.h"
#include "data/session/connection_pool.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"
#include "tests/support/test_database.h"
#include "util/program_folder.h"

namespace zelto::test {

// An empty database with the service-wide connection open on it.
class SaverEnv : public DataEnv {
public:
    explicit SaverEnv(const std::string& tag) : DataEnv(tag, true, true) {}
    // Forgets the cached column list of a table.
    void ForgetMetadata(const std::string& table) {
        std::error_code ec;
        std::filesystem::remove(TableMetadataCachePath(table), ec);
    }
};

// The rows of a query as "a|b|c" lines joined by ";" (null as "<null>").
inline std::string Rows(Connection& connection, const std::string& sql) {
    DataSet ds;
    OpenQuery(ds, sql, &connection);
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (!out.empty()) out += ";";
        for (size_t i = 0; i < ds.FieldCount(); ++i) {
            if (i) out += "|";
            out += ds.FieldAt(i).IsNull() ? "<null>" : ds.FieldAt(i).AsString();
        }
    }
    return out;
}

}  // namespace zelto::test
