// The ERP database files load statement by statement into an empty database,
// and the schema keeps the rules the service's writers rely on.
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace zelto::test {
namespace {

const char* const kFiles[] = {"db/schema.sql", "db/functions.sql", "db/demo.sql"};

bool SourceFileExists(const std::string& relative) {
    return std::ifstream(std::string(ZELTO_SOURCE_DIR) + "/" + relative).good();
}

class LoadedFromFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = new TestDatabase("dbfiles", true);
        SqlSession session(*db_);
        for (const char* file : kFiles) {
            if (!SourceFileExists(file)) continue;
            for (const std::string& statement : SplitSqlStatements(ReadSourceFile(file))) {
                try {
                    session.Query(statement);
                } catch (const std::exception& e) {
                    load_errors_ += std::string(file) + ": " + e.what() + "\n  in: " + statement.substr(0, 300) + "\n";
                }
            }
        }
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    static TestDatabase* db_;
    static std::string load_errors_;
};
TestDatabase* LoadedFromFiles::db_ = nullptr;
std::string LoadedFromFiles::load_errors_;

TEST_F(LoadedFromFiles, EveryStatementRuns) { EXPECT_EQ(load_errors_, ""); }

TEST_F(LoadedFromFiles, EveryCreateTableGivesATable) {
    auto statements = SplitSqlStatements(ReadSourceFile("db/schema.sql"));
    long creates = std::count_if(statements.begin(), statements.end(), [](const std::string& s) {
        return s.find("CREATE TABLE ") != std::string::npos;
    });
    SqlSession s(*db_);
    EXPECT_EQ(s.Value("select count(*) from information_schema.tables where table_schema = database()"),
              std::to_string(creates));
    EXPECT_GE(creates, 160);
}

TEST_F(LoadedFromFiles, TablesAreInnoDbLatin1WithTheKeyFirst) {
    SqlSession s(*db_);
    auto wrong = s.Query(
        "select table_name, engine, table_collation from information_schema.tables "
        "where table_schema = database() and (engine <> 'InnoDB' or table_collation not like 'latin1%')");
    for (auto& row : wrong.rows) ADD_FAILURE() << row[0] << " is " << row[1] << " " << row[2];
    // The row-state saver takes the first primary-key column it finds in the
    // table's column list as the row's key: every table has a primary key
    // and it starts with the first column.
    auto keyless = s.Query(
        "select c.table_name, c.column_name from information_schema.columns c "
        "where c.table_schema = database() and c.ordinal_position = 1 and not exists ("
        "  select 1 from information_schema.key_column_usage k where k.table_schema = c.table_schema "
        "  and k.table_name = c.table_name and k.constraint_name = 'PRIMARY' and k.column_name = c.column_name "
        "  and k.ordinal_position = 1)");
    for (auto& row : keyless.rows) ADD_FAILURE() << row[0] << ": first column " << row[1] << " is not its key";
}

TEST_F(LoadedFromFiles, TheSixStoredFunctionsExist) {
    SqlSession s(*db_);
    auto r = s.Query(
        "select routine_name from information_schema.routines where routine_schema = database() "
        "and routine_type = 'FUNCTION' order by routine_name");
    std::vector<std::string> names;
    for (auto& row : r.rows) names.push_back(row[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"getLimiteCredito", "getPreco", "getPrecoCustoCMV", "getPrecoEmpresa",
                                               "getPrecoTabela", "getVariavel"}));
}

// The service's SQL relies on these server and session settings (the session
// sets its whole sql_mode): table names without regard to case ("Animal",
// "Configuracao"), GROUP BY without ONLY_FULL_GROUP_BY, strings in double
// quotes, backslash as an ordinary
// character (values are quoted by doubling single quotes only), English month
// names (translated by CASE), and latin1 with a case-insensitive collation
// (upper- and lower-case GUID texts compare equal).
TEST_F(LoadedFromFiles, ServerSettingsTheQueriesRelyOn) {
    SqlSession s(*db_);
    auto r = s.Query("select @@lower_case_table_names, @@lc_time_names, @@character_set_server, @@collation_server, "
                     "@@sql_mode");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0], "1");
    EXPECT_EQ(r.rows[0][1], "en_US");
    EXPECT_EQ(r.rows[0][2], "latin1");
    EXPECT_NE(r.rows[0][3].find("_ci"), std::string::npos);
    const std::string& mode = r.rows[0][4];
    EXPECT_NE(mode.find("NO_BACKSLASH_ESCAPES"), std::string::npos) << mode;
    EXPECT_EQ(mode.find("ONLY_FULL_GROUP_BY"), std::string::npos) << mode;
    EXPECT_EQ(mode.find("ANSI_QUOTES"), std::string::npos) << mode;
    EXPECT_EQ(s.Value("select 'a\\b' = concat('a', char(92), 'b')"), "1");
    EXPECT_EQ(s.Value("select \"texto\""), "texto");
    EXPECT_EQ(s.Value("select MONTHNAME('2025-03-10')"), "March");
    EXPECT_EQ(s.Value("select count(*) from Configuracao"), s.Value("select count(*) from configuracao"));
    EXPECT_EQ(s.Value("select 'a0000040-0000-4000-8000-000000000006' = 'A0000040-0000-4000-8000-000000000006'"), "1");
}

TEST(SqlFileSplitting, EndsStatementsAtLinesEndingInSemicolons) {
    auto parts = SplitSqlStatements("-- intro;\n-- only comments\nselect 1;\nselect 'a;b'\n  from dual ;  \n\n-- tail\n");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "-- only comments\nselect 1");
    EXPECT_EQ(parts[1], "select 'a;b'\n  from dual ");
}

}  // namespace
}  // namespace zelto::test
