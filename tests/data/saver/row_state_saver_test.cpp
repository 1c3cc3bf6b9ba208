// Saving datasets to tables by row state, against the real database.
#include "data/saver/row_state_saver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <utility>

#include "data/saver/sql_controller.h"
#include "data/session/query.h"
#include "tests/data/saver/saver_env.h"

namespace zelto {
namespace {

using test::Rows;
using test::SaverEnv;

// The item table, with stamp columns, a blob, and numeric and flag columns that the value rules
// treat differently on insert and update.
constexpr const char* kItemTable =
    "CREATE TABLE item (item_id varchar(36) NOT NULL, codigo varchar(6), nome varchar(40),"
    " quantidade decimal(15,4), quantidadeinformada decimal(15,4), tpreco01 decimal(15,4), flagfaturado char(1),"
    " obs text, datacadastro datetime, dataalterado datetime, dataalteracao datetime, foto longblob,"
    " PRIMARY KEY (item_id)) ENGINE=InnoDB DEFAULT CHARSET=latin1";

// Fixture with one SaverEnv for the suite, a fresh connection_ per test, and helpers for building
// rows and reading tables back.
class SaverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new SaverEnv("saver");
        // semchave has no primary key, for the refusal tests. mudavel is dropped and recreated by
        // its own test.
        env_->Db().Execute(std::string(kItemTable) +
                           ";CREATE TABLE semchave (a varchar(10), b varchar(10)) ENGINE=InnoDB;"
                           "CREATE TABLE sequencia (sequencia_id int NOT NULL AUTO_INCREMENT, tabela varchar(60) "
                           "NOT NULL, campo varchar(60) NOT NULL, valor varchar(20), prefixo varchar(10),"
                           " PRIMARY KEY (sequencia_id), UNIQUE KEY ux (tabela, campo)) ENGINE=InnoDB;"
                           "CREATE TABLE mudavel (mudavel_id int NOT NULL PRIMARY KEY, nome varchar(20)) ENGINE=InnoDB");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        // mudavel is not cleared here. The test that uses it recreates it.
        env_->Db().Execute("delete from item; delete from semchave; delete from sequencia");
        connection_ = NewDatabaseConnection();
    }

    // An empty dataset with the table's columns behind myflagoperacao.
    DataSet Empty(const std::string& table) {
        DataSet ds;
        OpenEmptyTable(ds, table, connection_.get());
        return ds;
    }
    // Returns rows joined by ";", columns joined by "|", and nulls written as "<null>", as the
    // expectations show.
    std::string Table(const std::string& sql) { return Rows(*connection_, sql); }

    static SaverEnv* env_;
    ConnectionPtr connection_;
};
SaverEnv* SaverTest::env_ = nullptr;

using Values = std::initializer_list<std::pair<const char*, const char*>>;

// Unlike a plain string setter, a nullptr value explicitly sets the column null.
void AddRow(DataSet& ds, Values values) {
    ds.Append();
    for (auto [name, value] : values) {
        if (value) ds[name].SetString(value);
        else ds[name].SetNull();
    }
    ds.Post();
}

// Walks from First to Eof, leaving the cursor past the last row. Each row gives "a:b " with the
// two columns' text.
std::string Column(DataSet& ds, const char* a, const char* b) {
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next()) out += ds[a].AsString() + ":" + ds[b].AsString() + " ";
    return out;
}

// Covers every flag. Rows flagged "D" are deleted and dropped from the dataset, including the one
// just before an "E" row and the last row. "N" inserts or updates by key, and "X" and "?" rows are
// inserted.
TEST_F(SaverTest, EveryRowStateAndTheRowAfterADelete) {
    env_->Db().Execute(
        "insert into item (item_id, nome) values ('E1','antes'),('D1','apagar'),('N1','antes'),('D2','apagar')");
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "I1"}, {"nome", "novo"}});
    AddRow(ds, {{"myflagoperacao", "D"}, {"item_id", "D1"}});
    AddRow(ds, {{"myflagoperacao", "E"}, {"item_id", "E1"}, {"nome", "editado"}});  // right after a delete
    AddRow(ds, {{"myflagoperacao", "N"}, {"item_id", "N2"}, {"nome", "n novo"}});   // not stored yet: insert
    AddRow(ds, {{"myflagoperacao", "N"}, {"item_id", "N1"}, {"nome", "n alterado"}});
    AddRow(ds, {{"myflagoperacao", "X"}, {"item_id", "X1"}, {"nome", "x novo"}});
    AddRow(ds, {{"myflagoperacao", "?"}, {"item_id", "Q1"}, {"nome", "outro"}});
    AddRow(ds, {{"myflagoperacao", "D"}, {"item_id", "D2"}});  // the last row
    SaveDataSetToTable(ds, "item", false, connection_.get());

    EXPECT_EQ(Table("select item_id, nome from item order by item_id"),
              "E1|editado;I1|novo;N1|n alterado;N2|n novo;Q1|outro;X1|x novo");
    // Deleted rows are gone from the dataset, X1 comes back flagged "I", and every other written
    // row comes back "N".
    EXPECT_EQ(Column(ds, "item_id", "myflagoperacao"), "I1:N E1:N N2:N N1:N X1:I Q1:N ");
}

TEST_F(SaverTest, DeletedRowsStayWhenNotToBeRemovedAndTheFilterComesBack) {
    env_->Db().Execute("insert into item (item_id, nome) values ('D1','apagar'),('K1','manter')");
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "D"}, {"item_id", "D1"}});
    AddRow(ds, {{"myflagoperacao", "E"}, {"item_id", "K1"}, {"nome", "mantido"}});
    // Constructing this controller filters the dataset, so only K1 is visible before the save.
    TSQLController hide("item", "", &ds, connection_.get(), false);  // filters "D" rows out
    ASSERT_TRUE(ds.Filtered());
    ASSERT_EQ(ds.RecordCount(), 1u);

    // The fifth argument false keeps deleted rows in the dataset. The filter is still on after the
    // save.
    SaveDataSetToTable(ds, "item", false, connection_.get(), false);
    EXPECT_EQ(Table("select item_id, nome from item"), "K1|mantido");  // the hidden row was deleted too
    EXPECT_TRUE(ds.Filtered());
    ds.SetFiltered(false);
    // With the filter off, D1 is still there, still flagged "D", while K1 became "N".
    EXPECT_EQ(Column(ds, "item_id", "myflagoperacao"), "D1:D K1:N ");
}

TEST_F(SaverTest, RowsMovingInTheIndexOrderAreStillVisitedOnce) {
    env_->Db().Execute("insert into item (item_id, nome) values ('E1','antes')");
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "X"}, {"item_id", "X1"}, {"nome", "x1"}});
    AddRow(ds, {{"myflagoperacao", "E"}, {"item_id", "E1"}, {"nome", "e1"}});
    AddRow(ds, {{"myflagoperacao", "X"}, {"item_id", "X2"}, {"nome", "x2"}});
    AddRow(ds, {{"myflagoperacao", "D"}, {"item_id", "D1"}});
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "I1"}, {"nome", "i1"}});
    // Writing changes the flags, which moves the rows in this order; a row met
    // twice would be inserted twice ("X" comes back "I").
    ds.SetIndexFieldNames("myflagoperacao");
    SaveDataSetToTable(ds, "item", true, connection_.get());
    EXPECT_EQ(Table("select item_id, nome from item order by 1"), "E1|e1;I1|i1;X1|x1;X2|x2");
    EXPECT_EQ(ds.IndexFieldNames(), "myflagoperacao");
    // X rows become "I" and were inserted once each. The others end as "N", and D1 is gone.
    EXPECT_EQ(Column(ds, "item_id", "myflagoperacao"), "X1:I X2:I E1:N I1:N ");
}

TEST_F(SaverTest, WithoutTheFlagColumnRowsAreInsertedOrUpdatedByKey) {
    env_->Db().Execute("insert into item (item_id, nome) values ('K1','antes')");
    DataSet ds;
    // A dataset without myflagoperacao: each row is inserted or updated according to whether its
    // key is stored.
    OpenQuery(ds, "select item_id, nome from item where 1=0", connection_.get());
    AddRow(ds, {{"item_id", "K1"}, {"nome", "depois"}});
    AddRow(ds, {{"item_id", "K2"}, {"nome", "novo"}});
    SaveDataSetToTable(ds, "item", false, connection_.get());
    EXPECT_EQ(Table("select item_id, nome from item order by 1"), "K1|depois;K2|novo");
}

TEST_F(SaverTest, ValuesAsTheTableReceivesThem) {
    struct Case {
        const char* name;
        const char* flag;       // how the row is written
        const char* stored;     // the row before (insert statement values), or "" for none
        Values values;
        const char* expected;   // item_id, nome, quantidade, quantidadeinformada, tpreco01, flagfaturado
    };
    // On insert, text is trimmed, blank text becomes null, and null numbers become 0. On update,
    // quantidade goes to 0 while quantidadeinformada takes the null, and tpreco01 and flagfaturado
    // keep their stored values.
    const Case cases[] = {
        {"blanks trimmed on insert", "I", "", {{"nome", "  Pera  "}}, "K|Pera|0.0000|0.0000|0.0000|<null>"},
        {"blank text is null", "I", "", {{"nome", " \t "}}, "K|<null>|0.0000|0.0000|0.0000|<null>"},
        {"null numbers on insert", "I", "", {{"nome", "a"}, {"quantidade", nullptr}, {"quantidadeinformada", nullptr}},
         "K|a|0.0000|0.0000|0.0000|<null>"},
        {"null numbers on update", "E", "('K', 'a', 5, 5, 1, '0')",
         {{"nome", " b"}, {"quantidade", nullptr}, {"quantidadeinformada", nullptr}},
         "K|b|0.0000|<null>|1.0000|0"},
        {"columns never updated", "E", "('K', 'a', 5, 5, 1, '0')",
         {{"nome", "c"}, {"quantidade", "2"}, {"quantidadeinformada", "3"}, {"tpreco01", "9"}, {"flagfaturado", "1"}},
         "K|c|2.0000|3.0000|1.0000|0"},
        {"inserts write them", "I", "",
         {{"nome", "d"}, {"quantidade", "2"}, {"quantidadeinformada", "3"}, {"tpreco01", "9"}, {"flagfaturado", "1"}},
         "K|d|2.0000|3.0000|9.0000|1"},
    };
    for (const Case& c : cases) {
        env_->Db().Execute("delete from item");
        // An empty string in stored means the table starts with no row.
        if (*c.stored)
            env_->Db().Execute(std::string("insert into item (item_id, nome, quantidade, quantidadeinformada, tpreco01,"
                                           " flagfaturado) values ") + c.stored);
        DataSet ds = Empty("item");
        AddRow(ds, {{"myflagoperacao", c.flag}, {"item_id", "K"}});
        // Values are set in a second edit after the row is posted, so SetNull acts on a row that
        // already exists.
        ds.Edit();
        for (auto [name, value] : c.values) {
            if (value) ds[name].SetString(value);
            else ds[name].SetNull();
        }
        ds.Post();
        SaveDataSetToTable(ds, "item", false, connection_.get());
        EXPECT_EQ(Table("select item_id, nome, cast(quantidade as char), cast(quantidadeinformada as char),"
                        " cast(tpreco01 as char), flagfaturado from item"),
                  c.expected)
            << c.name;
    }
}

// On edit the given datacadastro is written back unchanged, while insert sets it from the server
// clock. Both rows get dataalterado and dataalteracao. Sixty seconds of tolerance absorbs the
// test's own running time.
TEST_F(SaverTest, StampsComeFromTheServerClock) {
    env_->Db().Execute("insert into item (item_id, datacadastro) values ('OLD', '2001-02-03 04:05:06')");
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "E"}, {"item_id", "OLD"}, {"datacadastro", "2001-02-03 04:05:06"}});
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "NEW"}});
    SaveDataSetToTable(ds, "item", false, connection_.get());
    EXPECT_EQ(Table("select item_id, datacadastro = '2001-02-03 04:05:06', "
                    "abs(timestampdiff(second, datacadastro, now())) < 60, "
                    "abs(timestampdiff(second, dataalterado, now())) < 60, "
                    "abs(timestampdiff(second, dataalteracao, now())) < 60 from item order by 1"),
              "NEW|0|1|1|1;OLD|1|0|1|1");
    ds.First();
    // The stamp written to the table is also copied into the dataset row.
    EXPECT_FALSE(ds["dataalterado"].IsNull());
}

TEST_F(SaverTest, AFailureInTheThirdRowLeavesNothingOfTheCall) {
    // Runs once with the save's own transaction and once without, to compare what survives.
    for (bool own_transaction : {true, false}) {
        env_->Db().Execute("delete from item; insert into item (item_id, nome) values ('DUP', 'antes')");
        DataSet ds = Empty("item");
        AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "A"}, {"nome", "a"}});
        AddRow(ds, {{"myflagoperacao", "E"}, {"item_id", "DUP"}, {"nome", "mudou"}});
        // Inserting DUP again clashes with the stored row, so the third row fails.
        AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "DUP"}, {"nome", "repetido"}});  // duplicate key
        AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "B"}, {"nome", "b"}});
        EXPECT_THROW(SaveDataSetToTable(ds, "item", own_transaction, connection_.get()), DatabaseError);
        if (own_transaction) {
            EXPECT_EQ(Table("select item_id, nome from item order by 1"), "DUP|antes");
            // Rolled back: the rows keep the flags they were written by.
            EXPECT_EQ(Column(ds, "item_id", "myflagoperacao"), "A:I DUP:E DUP:I B:I ");
        } else {
            EXPECT_EQ(Table("select item_id, nome from item order by 1"), "A|a;DUP|mudou");
            // Rows written before the failure keep "N"; the failing row keeps its values.
            EXPECT_EQ(Column(ds, "item_id", "myflagoperacao"), "A:N DUP:N DUP:I B:I ");
        }
        // Whichever branch ran, the dataset is left browsing, not in edit or insert.
        EXPECT_EQ(ds.State(), DataSetState::kBrowse);
    }
}

// The first save writes a metadata cache file. Until ForgetMetadata drops it, later saves use the
// cached column list and ignore new columns.
TEST_F(SaverTest, TheColumnListComesFromTheCacheUntilItIsDeleted) {
    env_->Db().Execute("drop table if exists mudavel; create table mudavel (mudavel_id int primary key, nome varchar(20))");
    env_->ForgetMetadata("mudavel");
    DataSet first = Empty("mudavel");
    AddRow(first, {{"myflagoperacao", "I"}, {"mudavel_id", "1"}, {"nome", "um"}});
    SaveDataSetToTable(first, "mudavel", false, connection_.get());  // writes the cache file

    env_->Db().Execute("alter table mudavel add column extra varchar(20)");
    DataSet second = Empty("mudavel");
    AddRow(second, {{"myflagoperacao", "I"}, {"mudavel_id", "2"}, {"nome", "dois"}, {"extra", "visto?"}});
    SaveDataSetToTable(second, "mudavel", false, connection_.get());
    // The extra column added afterwards was not in the cached list, so "visto?" was not written.
    EXPECT_EQ(Table("select mudavel_id, nome, extra from mudavel order by 1"), "1|um|<null>;2|dois|<null>");

    env_->ForgetMetadata("mudavel");
    second.First();
    second.Edit();
    // Flagged "E" so the same row is written again, this time with the refreshed column list.
    second["myflagoperacao"].SetString("E");
    second.Post();
    SaveDataSetToTable(second, "mudavel", false, connection_.get());
    EXPECT_EQ(Table("select mudavel_id, nome, extra from mudavel order by 1"), "1|um|<null>;2|dois|visto?");
}

// On a keyless table, a stored row flagged for update, delete or insert-or-update is refused with
// an error naming the table. This happens before even the preceding insert is written.
TEST_F(SaverTest, UpdatesAndDeletesWithoutAKeyAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        const char* second_flag;  // the row after an insert
        const char* second_a;
        bool refused;
    };
    const Case cases[] = {
        {"edited row", "E", "a1", true},
        {"deleted row", "D", "a1", true},
        {"insert-or-update of a stored row", "N", "a1", true},
        {"insert-or-update of a new row", "N", "a3", false},
        {"insert", "I", "a1", false},
    };
    for (const Case& c : cases) {
        env_->Db().Execute("delete from semchave; insert into semchave values ('a1','b1'),('a2','b2')");
        DataSet ds = Empty("semchave");
        AddRow(ds, {{"myflagoperacao", "I"}, {"a", "novo"}, {"b", "x"}});
        AddRow(ds, {{"myflagoperacao", c.second_flag}, {"a", c.second_a}, {"b", "mudou"}});
        if (c.refused) {
            try {
                SaveDataSetToTable(ds, "semchave", false, connection_.get());
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const RowStateSaverError& e) {
                EXPECT_NE(std::string(e.what()).find("semchave"), std::string::npos) << e.what();
            }
            // Unchanged, including the absence of the first row's "novo", which shows nothing was
            // written.
            EXPECT_EQ(Table("select a, b from semchave order by 1"), "a1|b1;a2|b2") << c.name;
        } else {
            SaveDataSetToTable(ds, "semchave", false, connection_.get());
            // Two existing rows plus the two inserted ones.
            EXPECT_EQ(Table("select count(*) from semchave"), "4") << c.name;
        }
    }
    // The controller refuses the same statements when called directly.
    DataSet ds = Empty("semchave");
    AddRow(ds, {{"myflagoperacao", "E"}, {"a", "a1"}, {"b", "z"}});
    TSQLController controller("semchave", "", &ds, connection_.get(), false);
    // The controller's Executar refuses update and delete itself, and the dataset row stays in
    // place.
    EXPECT_THROW(controller.Executar(TTipoExec::teUpdate, false), RowStateSaverError);
    EXPECT_THROW(controller.Executar(TTipoExec::teDelete, true), RowStateSaverError);
    EXPECT_EQ(ds.RecordCount(), 1u);
}

TEST_F(SaverTest, ADatasetWithoutTheKeyColumnFailsBeforeItsStatement) {
    DataSet ds;
    // The dataset lacks item_id, so the save throws DataSetError and no statement reaches the
    // table.
    OpenQuery(ds, "select 'I' myflagoperacao, nome from item where 1=0", connection_.get());
    AddRow(ds, {{"myflagoperacao", "I"}, {"nome", "sem chave"}});
    EXPECT_THROW(SaveDataSetToTable(ds, "item", false, connection_.get()), DataSetError);
    EXPECT_EQ(Table("select count(*) from item"), "0");
}

// Deterministic for a seed: each byte is the low 8 bits of one mt19937 output.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

TEST_F(SaverTest, BlobsRoundTripByteForByte) {
    std::string every_byte;
    for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
    // Covers all 256 byte values, NULs mixed with quotes, a colon and a backslash (the explicit
    // length 10 keeps the NULs), 3 << 20 = 3,145,728 random bytes, and an empty blob.
    const std::string blobs[] = {every_byte, std::string("\0\0':foto'\\", 10), RandomBytes(3 << 20, 7), ""};
    int n = 0;
    for (const std::string& blob : blobs) {
        const std::string id = "B" + std::to_string(n++);
        DataSet ds = Empty("item");
        AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", id.c_str()}});
        ds.Edit();
        ds["foto"].SetBytes(blob);
        ds.Post();
        SaveDataSetToTable(ds, "item", false, connection_.get());
        DataSet back;
        OpenQuery(back, "select foto from item where item_id = '" + id + "'", connection_.get());
        ASSERT_EQ(back.RecordCount(), 1u);
        // TextView compares the raw bytes, so any byte changed or dropped fails.
        EXPECT_TRUE(back["foto"].TextView() == blob) << id << " inserted";

        // And through an update, with the bytes reversed.
        std::string reversed(blob.rbegin(), blob.rend());
        ds.First();
        ds.Edit();
        ds["myflagoperacao"].SetString("E");
        ds["foto"].SetBytes(reversed);
        ds.Post();
        SaveDataSetToTable(ds, "item", false, connection_.get());
        OpenQuery(back, "select foto, length(foto) n from item where item_id = '" + id + "'", connection_.get());
        // The length check catches truncation separately from content.
        EXPECT_EQ(back["n"].AsInt(), static_cast<int64_t>(blob.size()));
        EXPECT_TRUE(back["foto"].TextView() == reversed) << id << " updated";
    }
}

TEST_F(SaverTest, ColonsAndQuotesInsideLiteralsAreText) {
    // Colons, quotes and question marks inside values must be stored as text, not read as
    // parameters.
    const std::string name = "it's :nome '?' :foto";
    const std::string memo = "obs ':foto' \"x:y\" C:\\temp\\:a it''s ?";
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "Q:1"}, {"nome", name.c_str()}, {"obs", memo.c_str()}});
    ds.Edit();
    ds["foto"].SetBytes(":nome");
    ds.Post();
    SaveDataSetToTable(ds, "item", false, connection_.get());
    EXPECT_EQ(Table("select item_id, nome, obs, foto from item"), "Q:1|" + name + "|" + memo + "|:nome");

    ds.First();
    ds.Edit();
    ds["myflagoperacao"].SetString("E");
    // The surrounding blanks are trimmed on update too, as the expected "':foto' = :obs" shows.
    ds["nome"].SetString(" ':foto' = :obs ");
    ds["foto"].SetBytes("novo");
    ds.Post();
    SaveDataSetToTable(ds, "item", false, connection_.get());
    EXPECT_EQ(Table("select item_id, nome, obs, foto from item"), "Q:1|':foto' = :obs|" + memo + "|novo");
}

TEST_F(SaverTest, GeneratedCodesForEmptyCodesOnInsert) {
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "C1"}, {"codigo", " "}});
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "C2"}, {"codigo", "ABC"}});
    AddRow(ds, {{"myflagoperacao", "N"}, {"item_id", "C3"}});
    // The last two arguments turn on generated codes. Blank " " and missing codes on inserted rows
    // get sequential codes, while "ABC" is kept.
    SaveDataSetToTable(ds, "item", true, connection_.get(), true, true);
    EXPECT_EQ(Table("select item_id, codigo from item order by 1"), "C1|000001;C2|ABC;C3|000002");
    // Without the option, codes stay as they are.
    DataSet plain = Empty("item");
    AddRow(plain, {{"myflagoperacao", "I"}, {"item_id", "C4"}});
    SaveDataSetToTable(plain, "item", false, connection_.get());
    // Without the options a missing code stays null.
    EXPECT_EQ(Table("select codigo from item where item_id = 'C4'"), "<null>");
}

TEST_F(SaverTest, TheServiceWideConnectionWhenNoneIsGiven) {
    DataSet ds = Empty("item");
    AddRow(ds, {{"myflagoperacao", "I"}, {"item_id", "S1"}, {"nome", "partilhada"}});
    // No connection is passed. The row is read back through connection_ after the save's own
    // transaction commits.
    SaveDataSetToTable(ds, "item", true);
    EXPECT_EQ(Table("select nome from item"), "partilhada");
}

}  // namespace
}  // namespace zelto
