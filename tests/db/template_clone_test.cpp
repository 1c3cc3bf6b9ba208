// Throw-away test databases are faithful copies of their template.
#include "tests/db/sql_session_support.h"
#include "tests/support/template_clone.h"
#include "tests/support/test_database.h"
#include "tests/web/http/raw_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace zelto::test {
namespace {

// An unset or empty ZELTO_TEST_TEMPLATE falls back to "zelto_template".
std::string TemplateName() {
    const char* name = std::getenv("ZELTO_TEST_TEMPLATE");
    return name && *name ? name : "zelto_template";
}

// Builds one comma-separated, name-ordered list of backquoted schema.table names of the base
// tables, so a single CHECKSUM TABLE statement covers them all.
std::string TableList(SqlSession& s, const std::string& schema) {
    auto r = s.Query("select group_concat(concat('`', '" + schema + "', '`.`', table_name, '`') order by table_name) "
                     "from information_schema.tables where table_schema = '" + schema + "' and table_type = 'BASE TABLE'");
    return r.rows.at(0).at(0);
}

// Table name -> checksum of its rows, for every base table of a database.
std::vector<std::pair<std::string, std::string>> Checksums(SqlSession& s, const std::string& schema) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& row : s.Query("checksum table " + TableList(s, schema)).rows) {
        // CHECKSUM TABLE names each row "schema.table"; dropping the schema lets the copy and the
        // template compare by table name alone, pair by pair in name order.
        std::string table = row[0].substr(row[0].find('.') + 1);
        out.emplace_back(table, row[1]);
    }
    return out;
}

TEST(TemplateClone, CopiesEveryTableRowAndFunctionOfTheTemplate) {
    TestDatabase db("dbclone", true);
    CloneDatabase(db.Server(), TemplateName(), db.Name());
    SqlSession s(db);
    auto copy = Checksums(s, db.Name());
    auto original = Checksums(s, TemplateName());
    // Without this floor two empty lists would compare equal.
    ASSERT_GE(original.size(), 160u);
    EXPECT_EQ(copy, original);
    EXPECT_EQ(s.Value("select count(*) from information_schema.routines where routine_schema = database()"),
              s.Value("select count(*) from information_schema.routines where routine_schema = '" + TemplateName() + "'"));
    // A function of the template runs in the copy on the copied rows.
    EXPECT_EQ(s.Value("select getPrecoTabela('00000004-0000-0000-0000-000000000001', "
                      "'00000007-0000-0000-0000-000000000001')"),
              "10.0000");
}

TEST(TemplateClone, CopiesGeneratedColumnsViewsRoutinesAndTriggers) {
    TestDatabase source("dbclonesrc", true);
    source.Execute(
        "create table item (item_id int primary key, preco decimal(15,4), quantidade decimal(15,4), "
        "  total decimal(15,4) as (preco * quantidade) persistent) engine=InnoDB;"
        "create table log_item (log_id int auto_increment primary key, item_id int) engine=InnoDB;"
        "insert into item (item_id, preco, quantidade) values (1, 2.5, 4), (2, 10, 1);"
        "create view item_caro as select item_id, total from `" + source.Name() + "`.item where total > 9;"
        "create view item_caro_ids as select item_id from item_caro;"
        "create function dobro(p decimal(15,4)) returns decimal(15,4) deterministic return p * 2;"
        "create procedure conta_itens() select count(*) from item;"
        "create trigger item_ai after insert on item for each row insert into log_item (item_id) values (new.item_id);");
    TestDatabase copy("dbclonedst", true);
    CloneDatabase(copy.Server(), source.Name(), copy.Name());
    SqlSession s(copy);
    // The generated totals are 2.5 * 4 and 10 * 1, so the persistent column arrived with its
    // values.
    EXPECT_EQ(s.Value("select group_concat(total order by item_id) from item"), "10.0000,10.0000");
    EXPECT_EQ(s.Value("select count(*) from log_item"), "0");  // the copy fired no trigger
    // Both totals exceed 9, so the view built on a view sees items 1 and 2.
    EXPECT_EQ(s.Value("select group_concat(item_id order by item_id) from item_caro_ids"), "1,2");
    EXPECT_EQ(s.Value("select dobro(21)"), "42.0000");
    // An insert into the copy fires its copied trigger, adding one log row.
    s.Query("insert into item (item_id, preco, quantidade) values (3, 1, 1)");
    EXPECT_EQ(s.Value("select count(*) from log_item"), "1");
    // The view reads the copy, not the source.
    s.Query("delete from item where item_id = 2");
    // Item 3 totals 1 and item 2 is gone, leaving only item 1, although the view was defined with
    // the source's schema name.
    EXPECT_EQ(s.Value("select count(*) from item_caro"), "1");
    EXPECT_EQ(s.Value("select count(*) from information_schema.routines where routine_schema = database() "
                      "and routine_name = 'conta_itens'"),
              "1");
}

TEST(TemplateClone, DroppedDatabasesGoAwayWithoutTheTestWaiting) {
    // Held by pointer so that the database can be dropped in the middle of the test.
    auto db = std::make_unique<TestDatabase>("dbclonedrop", true);
    const std::string name = db->Name();
    // The query runs from a second database, since the dropped one cannot host the session.
    TestDatabase probe("dbcloneprobe", true);
    SqlSession s(probe);
    db.reset();
    // Polls until the schema is gone, giving up after 60 seconds.
    EXPECT_TRUE(http::test::Eventually(
        [&] {
            return s.Value("select count(*) from information_schema.schemata where schema_name = '" + name + "'") ==
                   "0";
        },
        std::chrono::seconds(60)))
        << name << " is still there";
}

}  // namespace
}  // namespace zelto::test
