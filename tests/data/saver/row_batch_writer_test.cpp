// New rows saved many to a statement: the same rows, stamps and flags as the
// row-by-row save, statements split by size, and all or nothing when one of
// them fails, with the dataset back as it was for a retry.
#include "data/saver/row_batch_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/saver/row_state_saver.h"
#include "data/saver/sql_controller.h"
#include "data/session/query.h"
#include "tests/data/saver/saver_env.h"

namespace zelto {
namespace {

using test::Rows;
using test::SaverEnv;

// Fixture whose SaverEnv and tables live for the whole suite. Each test gets its tables emptied
// and a fresh connection_, so counts, flags and prepare counters start from a known state.
class RowBatchWriterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Created once in SetUpTestSuite and deleted in TearDownTestSuite, so every test in this
        // suite shares one environment.
        env_ = new SaverEnv("batch");
        // One Execute runs several statements. lotevigiado's BEFORE INSERT trigger appends each
        // key to lotelog as the row arrives. lotenumerado's auto-increment n does the same inside
        // the table, so both record arrival order.
        env_->Db().Execute(
            "CREATE TABLE lote (lote_id varchar(36) NOT NULL, codigo varchar(6), nome varchar(60),"
            " numero int, quantidade decimal(15,4), preco double, obs text, validade date,"
            " datacadastro datetime, dataalterado datetime, PRIMARY KEY (lote_id)) ENGINE=InnoDB"
            " DEFAULT CHARSET=latin1;"
            "CREATE TABLE lotefoto (lotefoto_id varchar(36) NOT NULL, foto longblob,"
            " PRIMARY KEY (lotefoto_id)) ENGINE=InnoDB;"
            // Tables where the order rows arrive in shows: a trigger that
            // logs each row, and an auto-increment column beside the key.
            "CREATE TABLE lotelog (n int NOT NULL AUTO_INCREMENT, lote_id varchar(36), PRIMARY KEY (n))"
            " ENGINE=InnoDB;"
            "CREATE TABLE lotevigiado (lote_id varchar(36) NOT NULL, nome varchar(60), PRIMARY KEY (lote_id))"
            " ENGINE=InnoDB;"
            "CREATE TRIGGER lotevigiado_log BEFORE INSERT ON lotevigiado FOR EACH ROW"
            " INSERT INTO lotelog (lote_id) VALUES (NEW.lote_id);"
            "CREATE TABLE lotenumerado (lote_id varchar(36) NOT NULL, n int NOT NULL AUTO_INCREMENT,"
            " PRIMARY KEY (lote_id), UNIQUE KEY (n)) ENGINE=InnoDB");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        // Rows are deleted rather than the tables dropped, so the schema and trigger survive
        // between tests. Auto-increment counters are not reset here; the ordering test resets them
        // itself before reading n.
        env_->Db().Execute(
            "delete from lote; delete from lotefoto; delete from lotelog; delete from lotevigiado;"
            " delete from lotenumerado");
        // Replaced before every test, so each test runs on a connection of its own.
        connection_ = NewDatabaseConnection();
    }

    // Opens the table with no rows, giving a dataset with the table's columns and the
    // myflagoperacao flag that the saver reads.
    DataSet Empty(const std::string& table) {
        DataSet ds;
        OpenEmptyTable(ds, table, connection_.get());
        return ds;
    }
    // The stored rows without their stamps, which come from the clock.
    std::string Stored() {
        // Timestamps are reduced to 1/0 through "is not null", so two saves made at different
        // moments still compare equal. Output follows Rows' format, with columns joined by "|" and
        // rows by ";".
        return Rows(*connection_,
                    "select lote_id, codigo, nome, numero, quantidade, preco, obs, validade,"
                    " datacadastro is not null, dataalterado is not null from lote order by lote_id");
    }
    // Each row's flag and whether its stamps are set, in dataset order.
    static std::string Flags(DataSet& ds) {
        // Builds one entry per row, such as "L05:N+ " for a row flagged N whose dataalterado stamp
        // is set, or "L02:I " when no stamp was written.
        std::string out;
        for (size_t i = 0; i < ds.RecordCount(); ++i) {
            RowView row = ds.RowAt(i);
            out += row.AsString("lote_id") + ":" + row.AsString("myflagoperacao") +
                   (row.IsNull("dataalterado") ? "" : "+") + " ";
        }
        return out;
    }

    // Writes `ds` through the batch writer in a transaction of its own.
    void WriteInBatches(DataSet& ds, const std::string& table, size_t cap, BatchForm form) {
        std::vector<uint32_t> rows;
        // Passes every row of the dataset, in dataset order, as the set the writer may take.
        for (size_t i = 0; i < ds.RecordCount(); ++i) rows.push_back(ds.RowAt(i).Row());
        // The writer runs inside a caller's transaction. Nothing is committed unless Commit below
        // is reached, so the ASSERT leaving early also leaves nothing stored.
        Transaction transaction(*connection_, IsolationLevel::kReadCommitted);
        // Built only for its Layout(), which describes the table's columns to the writer.
        TSQLController controller(table, "", &ds, connection_.get(), false, "", false);
        // True means the writer took all the rows. The last test shows it returns false and writes
        // nothing when it declines them.
        ASSERT_TRUE(InsertNewRowsInBatches(ds, rows, controller.Layout(), *connection_, cap, form));
        transaction.Commit();
    }
    int64_t SessionStatus(const std::string& name) {
        // Rows returns the single value as text, and stoll turns it into a number. Callers compare
        // two readings, so only the difference matters.
        return std::stoll(Rows(*connection_, "select variable_value from information_schema.session_status"
                                             " where variable_name = '" + name + "'"));
    }

    static SaverEnv* env_;
    ConnectionPtr connection_;
};
// Stays null outside the suite's lifetime.
SaverEnv* RowBatchWriterTest::env_ = nullptr;

// One row of text values for lote. A nullptr field is skipped by Fill, so that column stays null.
struct Line {
    const char* id;
    const char* codigo;  // nullptr: null
    const char* nome;
    const char* numero;
    const char* quantidade;
    const char* preco;
    const char* obs;
    const char* validade;
};

// Values that take every form an insert writes: nulls, quotes, accents, a
// colon (no parameter), blanks and controls the saver trims, big and
// negative numbers, a memo with line breaks, dates.
const std::vector<Line> kLines = {
    {"L01", "000001", "Água sanitária", "1", "1.5", "2.25", "linha 1\r\nlinha 2", "2026-01-31"},
    {"L02", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"L03", "", "D'Ávila \"aspas\" :nome", "-7", "-0.0001", "1e-3", "", "1899-12-30"},
    {"L04", "  12 ", "\t  espaços e controles \x01 ", "2147483647", "99999999999.9999", "123456.789", "a'b", "2099-12-31"},
    {"L05", "ç", "\\ barra", "0", "0", "0", "\\", "2000-02-29"},
};

// With copies above 1, each id gets "-<copy>". For example, 5 lines and 40 copies give 200
// distinct keys from "L01-0" to "L05-39". With one copy the ids stay as written.
void Fill(DataSet& ds, const std::vector<Line>& lines, size_t copies = 1) {
    for (size_t copy = 0; copy < copies; ++copy) {
        for (const Line& l : lines) {
            ds.Append();
            // Flag "I" marks the row as new, the only state the batch writer accepts.
            ds["myflagoperacao"].SetString("I");
            ds["lote_id"].SetString(copies == 1 ? l.id : std::string(l.id) + "-" + std::to_string(copy));
            const std::pair<const char*, const char*> values[] = {
                {"codigo", l.codigo}, {"nome", l.nome},     {"numero", l.numero},    {"quantidade", l.quantidade},
                {"preco", l.preco},   {"obs", l.obs},       {"validade", l.validade}};
            for (auto [name, value] : values) {
                if (value) ds[name].SetString(value);
            }
            ds.Post();
        }
    }
}

// The same rows are saved twice: once row by row and once batched, and the stored values and
// resulting flags must match.
TEST_F(RowBatchWriterTest, WritesWhatTheRowByRowSaveWrites) {
    // Outside a transaction the save goes row by row; inside one, in batches.
    DataSet one_by_one = Empty("lote");
    Fill(one_by_one, kLines);
    SaveDataSetToTable(one_by_one, "lote", false, connection_.get());
    const std::string expected = Stored();
    const std::string expected_flags = Flags(one_by_one);
    // Guards that the baseline is meaningful: the first stored key is L01, and L05 came back
    // flagged "N" with its stamp set.
    ASSERT_EQ(expected.substr(0, 4), "L01|");
    ASSERT_NE(expected_flags.find("L05:N+"), std::string::npos);

    env_->Db().Execute("delete from lote");
    DataSet batched = Empty("lote");
    Fill(batched, kLines);
    // Moves the cursor off the first row so the check after the save shows it was reset.
    batched.MoveTo(2);
    // The third argument true gives the save its own transaction, which is the path that writes in
    // batches.
    SaveDataSetToTable(batched, "lote", true, connection_.get());
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(Flags(batched), expected_flags);
    EXPECT_EQ(batched["lote_id"].AsString(), "L01");  // the cursor on the first row, as after any save
}

TEST_F(RowBatchWriterTest, SplitsStatementsBySizeWithoutLosingARow) {
    // Caps run from 1 byte to the maximum, forcing very different splits of the same 200 rows into
    // statements.
    for (size_t cap : {size_t{1}, size_t{300}, kMaxBatchStatementBytes}) {
        SCOPED_TRACE(cap);
        env_->Db().Execute("delete from lote");
        DataSet ds = Empty("lote");
        Fill(ds, kLines, 40);
        std::vector<uint32_t> rows;
        for (size_t i = 0; i < ds.RecordCount(); ++i) rows.push_back(ds.RowAt(i).Row());
        Transaction transaction(*connection_, IsolationLevel::kReadCommitted);
        TSQLController controller("lote", "", &ds, connection_.get(), false, "", false);
        ASSERT_TRUE(InsertNewRowsInBatches(ds, rows, controller.Layout(), *connection_, cap));
        transaction.Commit();
        // The totals show no row was lost or doubled at any split: 200 rows, 200 distinct keys,
        // and the 40 copies of L04 carrying numero 2147483647.
        EXPECT_EQ(Rows(*connection_, "select count(*), count(distinct lote_id), sum(numero = 2147483647) from lote"),
                  "200|200|40");
        // No ":I" left means the writer changed the flag of every row it wrote.
        EXPECT_EQ(Flags(ds).find(":I"), std::string::npos);
    }
}

TEST_F(RowBatchWriterTest, BothFormsWriteWhatTheRowByRowSaveWritesAtEverySize) {
    // 200 rows: enough to go in the order of their key.
    DataSet one_by_one = Empty("lote");
    Fill(one_by_one, kLines, 40);
    SaveDataSetToTable(one_by_one, "lote", false, connection_.get());
    const std::string expected = Stored();
    ASSERT_EQ(Rows(*connection_, "select count(*) from lote"), "200");

    const struct {
        BatchForm form;
        int64_t prepares;  // statements the server prepared (on MariaDB)
    } forms[] = {{BatchForm::kBoundArraysWhereTaken, 1}, {BatchForm::kSqlText, 0}};
    for (const auto& f : forms) {
        for (size_t cap : {size_t{1}, size_t{300}, size_t{4000}, kMaxBatchStatementBytes}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(f.form)) + " " + std::to_string(cap));
            env_->Db().Execute("delete from lote");
            DataSet ds = Empty("lote");
            Fill(ds, kLines, 40);
            // Read before the write so that only the write's own prepares are counted.
            const int64_t prepared = SessionStatus("COM_STMT_PREPARE");
            WriteInBatches(ds, "lote", cap, f.form);
            EXPECT_EQ(Stored(), expected);
            EXPECT_EQ(SessionStatus("COM_STMT_PREPARE") - prepared, f.prepares);
            EXPECT_EQ(Flags(ds).find(":I"), std::string::npos);
        }
    }
}

TEST_F(RowBatchWriterTest, AFailureAfterTheFirstBatchesLeavesNothingStored) {
    for (BatchForm form : {BatchForm::kBoundArraysWhereTaken, BatchForm::kSqlText}) {
        SCOPED_TRACE(static_cast<int>(form));
        // A stored "L03-39" makes the 199th-generated key clash on the primary key, so one
        // statement must fail after others have already run.
        env_->Db().Execute("delete from lote; insert into lote (lote_id, nome) values ('L03-39', 'antes')");
        DataSet ds = Empty("lote");
        Fill(ds, kLines, 40);
        std::vector<uint32_t> rows;
        for (size_t i = 0; i < ds.RecordCount(); ++i) rows.push_back(ds.RowAt(i).Row());
        TSQLController controller("lote", "", &ds, connection_.get(), false, "", false);
        {
            // Rows of 150 to 250 bytes, 4000 to a batch: "L03-39" comes after
            // the first batches whether the rows go in key order or as given.
            Transaction transaction(*connection_, IsolationLevel::kReadCommitted);
            // The transaction goes out of scope without Commit after the throw.
            EXPECT_THROW(InsertNewRowsInBatches(ds, rows, controller.Layout(), *connection_, 4000, form),
                         DatabaseError);
        }
        // Only the row stored beforehand remains, still named "antes", so statements that
        // succeeded before the clash left nothing behind.
        EXPECT_EQ(Rows(*connection_, "select count(*), max(nome) from lote"), "1|antes");
    }
}

TEST_F(RowBatchWriterTest, TablesThatSeeTheOrderGetTheRowsInTheOrderGiven) {
    // Keys given from the highest down: the trigger logs and the counter
    // numbers the rows in the order they arrive.
    for (BatchForm form : {BatchForm::kBoundArraysWhereTaken, BatchForm::kSqlText}) {
        for (const char* table : {"lotevigiado", "lotenumerado"}) {
            SCOPED_TRACE(std::string(table) + " " + std::to_string(static_cast<int>(form)));
            env_->Db().Execute("delete from lotelog; delete from lotevigiado; delete from lotenumerado;"
                               " alter table lotelog auto_increment = 1; alter table lotenumerado auto_increment = 1");
            DataSet ds = Empty(table);
            // Fifty rows past kOrderByKeyFrom, a count at which rows could be sent sorted by key.
            // Keys go down from "K"+(1000+count) to K1001, so key order is the reverse of the
            // given order.
            const size_t count = kOrderByKeyFrom + 50;
            for (size_t i = 0; i < count; ++i) {
                ds.Append();
                ds["myflagoperacao"].SetString("I");
                ds["lote_id"].SetString("K" + std::to_string(1000 + count - i));
                ds.Post();
            }
            // A 300-byte cap spreads the rows over several statements, so order must also hold
            // across statement boundaries.
            WriteInBatches(ds, table, 300, form);
            // lotevigiado's arrival order is read from the trigger's log, and lotenumerado's from
            // its own counter column.
            const std::string numbered = std::string(table) == "lotevigiado"
                                             ? "select group_concat(lote_id order by n) from lotelog"
                                             : "select group_concat(lote_id order by n) from lotenumerado";
            std::string given;
            // Rebuilds the keys in the given order, comma-joined as group_concat's default
            // separator produces them.
            for (size_t i = 0; i < count; ++i) given += (i ? "," : "") + ("K" + std::to_string(1000 + count - i));
            EXPECT_EQ(Rows(*connection_, numbered), given);
        }
    }
}

// With 6000-byte memos, 400 rows cannot fit one statement.
TEST_F(RowBatchWriterTest, AFailingStatementWritesNothingAndTheRetryWritesAll) {
    // Long memos make several statements; the clash is in the last one.
    DataSet ds = Empty("lote");
    const std::string memo(6000, 'm');
    for (int i = 0; i < 400; ++i) {
        ds.Append();
        ds["myflagoperacao"].SetString("I");
        ds["lote_id"].SetString("R" + std::to_string(1000 + i));
        ds["obs"].SetString(memo);
        ds.Post();
    }
    // R1399 is the last row's key (1000+399), so the clash happens in the final statement.
    env_->Db().Execute("insert into lote (lote_id, nome) values ('R1399', 'já gravado')");
    // Cursor on row 5, key R1005, so the check after the failure shows where the cursor ends up.
    ds.MoveTo(5);
    const std::string before = Flags(ds);

    EXPECT_THROW(SaveDataSetToTable(ds, "lote", true, connection_.get()), DatabaseError);
    // Everything written before the failing statement was rolled back, leaving only the
    // pre-inserted row.
    EXPECT_EQ(Rows(*connection_, "select count(*) from lote"), "1");
    EXPECT_EQ(Flags(ds), before);  // flags "I" again, no stamps
    EXPECT_EQ(ds["lote_id"].AsString(), "R1005");

    env_->Db().Execute("delete from lote");
    // The same dataset, with its flags restored, saves completely on retry: 400 rows × 6000 bytes
    // = 2,400,000 bytes of memo.
    SaveDataSetToTable(ds, "lote", true, connection_.get());
    EXPECT_EQ(Rows(*connection_, "select count(*), sum(length(obs)) from lote"), "400|2400000");
}

TEST_F(RowBatchWriterTest, LeavesToTheRowByRowSaveWhatItCannotBatch) {
    // Datasets that mix a new row with one the batch writer refuses.
    struct Case {
        const char* what;
        const char* table;
        const char* flag;
    } cases[] = {
        {"a row that is not new", "lote", "E"},
        {"a row whose state the key decides", "lote", "N"},
        {"a binary column, written as a parameter", "lotefoto", "I"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet ds = Empty(c.table);
        const std::string key = std::string(c.table) + "_id";
        // Each dataset gets an "I" row followed by the case's row, keyed "K" plus the flag.
        for (const char* flag : {"I", c.flag}) {
            ds.Append();
            ds["myflagoperacao"].SetString(flag);
            ds[key].SetString(std::string("K") + flag);
            ds.Post();
        }
        std::vector<uint32_t> rows;
        for (size_t i = 0; i < ds.RecordCount(); ++i) rows.push_back(ds.RowAt(i).Row());
        TSQLController controller(c.table, "", &ds, connection_.get(), false, "", false);
        // Default cap and form. The writer declines the whole set rather than writing the new row
        // alone, and leaves its flag and the table untouched.
        EXPECT_FALSE(InsertNewRowsInBatches(ds, rows, controller.Layout(), *connection_));
        EXPECT_EQ(ds.RowAt(0).AsString("myflagoperacao"), "I");  // untouched
        EXPECT_EQ(Rows(*connection_, std::string("select count(*) from ") + c.table), "0");
    }
}

}  // namespace
}  // namespace zelto
