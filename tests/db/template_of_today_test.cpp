// A test database copied from a template loaded another day holds the demo
// store as of the day of the copy; one copied from a template of today holds
// the template's own rows.
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/template_clone.h"
#include "tests/support/template_of_today.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

std::string TemplateName() {
    const char* name = std::getenv("ZELTO_TEST_TEMPLATE");
    return name && *name ? name : "zelto_template";
}

// `db` gets the template's tables, then db/demo.sql loaded with the session's
// clock `clock` (an SQL expression in seconds since 1970), as
// `ZELTO_DEMO_CLOCK=clock scripts/db.sh create` does.
void LoadDemoAt(TestDatabase& db, const std::string& clock) {
    CloneDatabase(db.Server(), TemplateName(), db.Name(), CloneRows::kNone);
    db.Execute("SET timestamp = " + clock + ";\n" + ReadSourceFile("db/demo.sql"));
}

// Every base table with its number of rows, in name order.
std::string RowCounts(SqlSession& s, const std::string& schema) {
    auto tables = s.Query("select table_name from information_schema.tables where table_schema = '" + schema +
                          "' and table_type = 'BASE TABLE' order by table_name");
    std::string counts;
    for (auto& row : tables.rows)
        counts += row[0] + " " + s.Value("select count(*) from `" + schema + "`.`" + row[0] + "`") + "\n";
    return counts;
}

TEST(TemplateOfToday, ATemplateLoadedDaysAgoGivesTheDemoStoreOfToday) {
    // Forty days back: another day, another week and another month.
    TestDatabase old_template("dbold", true);
    LoadDemoAt(old_template, "UNIX_TIMESTAMP(CURDATE() - INTERVAL 40 DAY) + 12 * 3600");
    TestDatabase copy("dbtoday", true);
    CopyTemplateAsOfToday(copy, old_template.Name());

    SqlSession s(copy);
    EXPECT_EQ(RowCounts(s, copy.Name()), RowCounts(s, old_template.Name()));
    EXPECT_EQ(s.Value(WithDemoIds("select date(datahoralogin) = curdate() - interval 40 day from `" +
                                  old_template.Name() + "`.usuariosessaotoken where usuariosessaotoken_id = '{TK1}'")),
              "1")
        << "the template is not of another day";
    // Each row the demo dates from the clock, read as the demo means it.
    const std::vector<std::pair<const char*, std::string>> today = {
        {"admin's token of today", "select date(datahoralogin) = curdate() from usuariosessaotoken "
                                   "where usuariosessaotoken_id = '{TK1}'"},
        {"bruno's token of yesterday", "select datahoralogin = curdate() - interval 1 day from usuariosessaotoken "
                                       "where usuariosessaotoken_id = '00000040-0000-0000-0000-000000000003'"},
        {"sales of today", "select count(*) = 4 from movimentosaida where data = curdate()"},
        {"last month's sale", "select data = last_day(curdate() - interval 1 month) - interval 1 day "
                              "from movimentosaida where movimentosaida_id = '00000060-0000-0000-0000-000000000006'"},
        {"this week's shift plan", "select data = curdate() - interval (dayofweek(curdate()) - 1) day "
                                   "from escalaservico where escalaservico_id = '{ES1}'"},
        {"the register open since 08:05", "select datahora = curdate() + interval 485 minute from aberturacaixa "
                                          "where aberturacaixa_id = '00000065-0000-0000-0000-000000000001'"},
        {"remote approvals of today", "select count(*) = 6 from liberacaoremota where date(datahora) = curdate()"},
        {"the old shift plan keeps its fixed date", "select data = '2023-12-31' from escalaservico "
                                                    "where escalaservico_id = '00000069-0000-0000-0000-000000000002'"},
    };
    for (auto& [what, sql] : today) EXPECT_EQ(s.Value(WithDemoIds(sql)), "1") << what;
}

TEST(TemplateOfToday, ATemplateOfTodayIsCopiedRowForRow) {
    TestDatabase marked("dbmarked", true);
    CloneDatabase(marked.Server(), TemplateName(), marked.Name());
    marked.Execute(WithDemoIds("update produto set nome = 'COPIADO DO MODELO' where produto_id = '{PR1}'"));
    TestDatabase copy("dbmarkedcopy", true);
    // The template is of today as the copy is made; a midnight in between
    // makes it another day's, and the pair is made again.
    for (int tries = 0; tries < 3; ++tries) {
        const std::string day = marked.Scalar("select curdate()");
        marked.Execute(WithDemoIds("update usuariosessaotoken set datahoralogin = curdate() "
                                   "where usuariosessaotoken_id = '{TK1}'"));
        copy.Execute("drop database `" + copy.Name() + "`; create database `" + copy.Name() +
                     "` character set latin1");
        CopyTemplateAsOfToday(copy, marked.Name());
        if (copy.Scalar("select curdate()") == day) break;
    }
    EXPECT_EQ(copy.Scalar(WithDemoIds("select nome from produto where produto_id = '{PR1}'")),
              "COPIADO DO MODELO");
}

}  // namespace
}  // namespace zelto::test
