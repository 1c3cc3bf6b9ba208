// Every value the row-state saver writes against its column, on a real
// table: sessions run without a strict SQL mode, so whatever the check lets
// through the server stores clamped, rounded or cut.
#include "data/saver/column_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/saver/row_state_saver.h"
#include "data/session/query.h"
#include "tests/data/saver/saver_env.h"

namespace zelto {
namespace {

using test::Rows;
using test::SaverEnv;

// Checks which values SaveDataSetToTable lets through to each column of a real table and which it
// refuses with a ColumnValueError. Each column of medida stands for one type spelling: decimals of
// several precisions and scales, signed and unsigned integers, narrow keys, one free text and one
// trigger-kept total. Each case builds a one-row dataset, saves it both without and with its own
// transaction, then reads the column back as text or expects the refusal and an empty table. The
// last test checks how ParseColumnType reads the server's type spellings.
constexpr const char* kTable =
    "CREATE TABLE medida (medida_id varchar(36) NOT NULL, outro_id varchar(12), razao_id int, pequeno tinyint,"
    " positivo int unsigned, grande bigint, qtd decimal(15,4), preco decimal(10,2), taxa decimal(5,4) unsigned,"
    " nome varchar(10), tpreco01 decimal(15,4), PRIMARY KEY (medida_id)) ENGINE=InnoDB DEFAULT CHARSET=latin1";

class ColumnValuesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new SaverEnv("colvals");
        env_->Db().Execute(kTable);
    }
    static void TearDownTestSuite() { delete env_; }
    // The table is created once for the suite but emptied before every test, and each test gets a
    // fresh connection, so rows and session state left by one test never reach the next.
    void SetUp() override {
        env_->Db().Execute("delete from medida");
        connection_ = NewDatabaseConnection();
    }
    // Reads the result of sql as one string over the test's own connection; every expectation in
    // these tests compares against that form.
    std::string Table(const std::string& sql) { return Rows(*connection_, sql); }

    static SaverEnv* env_;
    // The connection the saver writes through and Table reads through, so a read sees what the
    // save just did on the same session.
    ConnectionPtr connection_;
};
SaverEnv* ColumnValuesTest::env_ = nullptr;

using Setter = std::function<void(Field)>;
// Each setter captures its value and writes it into the field it is handed, so a case can hold a
// value of any kind until its row is built.
Setter Text(std::string v) { return [v](Field f) { f.SetString(v); }; }
Setter Int(int64_t v) { return [v](Field f) { f.SetInt(v); }; }
Setter Float(double v) { return [v](Field f) { f.SetFloat(v); }; }

// A dataset of the row-state column, the key and one column of the given
// kind, as the routes fill them (typed from the table, or from a posted
// envelope's "int", "float" and "string").
DataSet OneColumn(const std::string& column, FieldKind kind) {
    DataSet ds;
    ds.AddField("myflagoperacao", FieldKind::kText, 1);
    ds.AddField("medida_id", FieldKind::kText, 60);
    // The key is always a field, so a case about the key adds no third one. Texts get width 60,
    // above every text column of the table (36 at most), so a 37-character key or a 13-character
    // outro_id still fits the dataset and reaches the saver's check.
    if (column != "medida_id") ds.AddField(column, kind, kind == FieldKind::kText ? 60 : 0);
    // All fields are declared before CreateDataSet and rows are appended only after it, the order
    // every dataset in these tests keeps.
    ds.CreateDataSet();
    return ds;
}

void AddRow(DataSet& ds, const char* flag, const std::string& id, const std::string& column, const Setter& value) {
    ds.Append();
    ds["myflagoperacao"].SetString(flag);
    ds["medida_id"].SetString(id);
    // In the key case the setter is empty and never called: the key set just above is itself the
    // value under test.
    if (column != "medida_id") value(ds[column]);
    ds.Post();
}

TEST_F(ColumnValuesTest, ValuesTheColumnHoldsAreStoredAsSentTheOthersRefused) {
    // One character wider than medida_id's varchar(36), so it must be refused as 37 against 36.
    const std::string wide_key(37, 'K');
    struct Case {
        const char* column;
        FieldKind kind;
        Setter value;
        const char* stored;   // the column read back as text; nullptr: refused
        const char* refusal;  // the end of the refusal's text
    };
    // Worked limits: DECIMAL(15,4) leaves 15 - 4 = 11 whole digits, so 99999999999.9999 fits and
    // 100000000000 (12 digits) is refused. For preco, 99999999.995 rounds to 100000000.00, nine
    // whole digits where DECIMAL(10,2) keeps eight, so it is refused while 99999999.994 rounds
    // down and fits. "<null>" is how a blank text reads back: it is stored as NULL.
    const Case cases[] = {
        // DECIMAL(15,4): whole part of 11 digits.
        {"qtd", FieldKind::kMoney, Text("99999999999.9999"), "99999999999.9999", ""},
        {"qtd", FieldKind::kMoney, Text("-99999999999.9999"), "-99999999999.9999", ""},
        {"qtd", FieldKind::kMoney, Text("100000000000"), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kMoney, Text("123456789012345"), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kMoney, Float(250000000000.0), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kMoney, Text("2.00005"), "2.0001", ""},  // past the fourth decimal: half away from zero
        {"qtd", FieldKind::kInt64, Int(99999999999), "99999999999.0000", ""},
        {"qtd", FieldKind::kInt64, Int(100000000000), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kFloat, Float(1e11), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kFloat, Float(1e300), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kFloat, Float(2.5), "2.5000", ""},
        {"qtd", FieldKind::kText, Text(" 12.5 "), "12.5000", ""},
        {"qtd", FieldKind::kText, Text("123456789012345"), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kText, Text("99999999999999999999999999"), nullptr, "não guarda esse valor"},
        {"qtd", FieldKind::kText, Text("1,5"), nullptr, "guarda só números"},  // the server would store 1
        {"qtd", FieldKind::kText, Text("abc"), nullptr, "guarda só números"},  // the server would store 0
        {"qtd", FieldKind::kText, Text("1e3"), nullptr, "guarda só números"},
        {"qtd", FieldKind::kText, Text("  "), "<null>", ""},
        // DECIMAL(10,2): rounded to two decimals as the server rounds, then judged.
        {"preco", FieldKind::kMoney, Text("1.005"), "1.01", ""},
        {"preco", FieldKind::kMoney, Text("-1.005"), "-1.01", ""},
        {"preco", FieldKind::kMoney, Text("99999999.994"), "99999999.99", ""},
        {"preco", FieldKind::kMoney, Text("99999999.995"), nullptr, "não guarda esse valor"},
        // DECIMAL(5,4) UNSIGNED: one whole digit, nothing below zero.
        {"taxa", FieldKind::kMoney, Text("9.9999"), "9.9999", ""},
        {"taxa", FieldKind::kMoney, Text("10"), nullptr, "não guarda esse valor"},
        {"taxa", FieldKind::kMoney, Text("-0.0001"), nullptr, "não guarda esse valor"},
        {"taxa", FieldKind::kMoney, Text("0"), "0.0000", ""},
        // INT: the range, and no fraction (rounded, 2.6 would be the id 3).
        {"razao_id", FieldKind::kInt32, Int(2147483647), "2147483647", ""},
        {"razao_id", FieldKind::kInt32, Int(-2147483648LL), "-2147483648", ""},
        {"razao_id", FieldKind::kInt32, Int(3000000000), nullptr, "não guarda esse valor"},
        {"razao_id", FieldKind::kInt64, Int(-2147483649LL), nullptr, "não guarda esse valor"},
        {"razao_id", FieldKind::kMoney, Text("2.6"), nullptr, "guarda só números inteiros"},
        {"razao_id", FieldKind::kMoney, Text("3"), "3", ""},
        {"razao_id", FieldKind::kMoney, Text("3000000000"), nullptr, "não guarda esse valor"},
        {"razao_id", FieldKind::kText, Text("2.6"), nullptr, "guarda só números inteiros"},
        {"razao_id", FieldKind::kText, Text("2"), "2", ""},
        {"razao_id", FieldKind::kFloat, Float(2.6), nullptr, "guarda só números inteiros"},
        {"razao_id", FieldKind::kFloat, Float(7), "7", ""},
        // TINYINT, INT UNSIGNED, BIGINT.
        {"pequeno", FieldKind::kInt32, Int(127), "127", ""},
        {"pequeno", FieldKind::kInt32, Int(128), nullptr, "não guarda esse valor"},
        {"pequeno", FieldKind::kInt32, Int(-129), nullptr, "não guarda esse valor"},
        {"positivo", FieldKind::kInt64, Int(4294967295LL), "4294967295", ""},
        {"positivo", FieldKind::kInt64, Int(4294967296LL), nullptr, "não guarda esse valor"},
        {"positivo", FieldKind::kInt32, Int(-1), nullptr, "não guarda esse valor"},
        {"grande", FieldKind::kInt64, Int(9223372036854775807LL), "9223372036854775807", ""},
        // Keys: refused when wider than their column, blanks at the end not counted.
        {"medida_id", FieldKind::kText, {}, nullptr, "tem 37 caracteres; a coluna guarda 36"},
        {"outro_id", FieldKind::kText, Text("123456789012"), "123456789012", ""},
        {"outro_id", FieldKind::kText, Text("123456789012   "), "123456789012", ""},
        {"outro_id", FieldKind::kText, Text("1234567890123"), nullptr,
         "\"outro_id\" tem 13 caracteres; a coluna guarda 12"},
        // A free text is cut, as the store's other programs rely on.
        {"nome", FieldKind::kText, Text("uma descrição longa"), "uma descri", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each non-key case gets its own id M1, M2, ...; the key case keeps wide_key because that
        // id is the value being judged.
        const std::string id = std::string(c.column) == "medida_id" ? wide_key : "M" + std::to_string(++n);
        SCOPED_TRACE(std::string(c.column) + " case " + std::to_string(n));
        for (bool own_transaction : {false, true}) {  // the row-by-row save and the batches
            // Emptied on each pass, so both save routes judge the same single row from the same
            // empty table.
            env_->Db().Execute("delete from medida");
            DataSet ds = OneColumn(c.column, c.kind);
            AddRow(ds, "I", id, c.column, c.value);
            const std::string column = std::string(c.column) == "medida_id" ? "medida_id" : c.column;
            // A value meant to be stored must save without throwing; the column is cast to char so
            // decimals read back with all their scale digits, as in "2.5000".
            if (c.stored) {
                SaveDataSetToTable(ds, "medida", own_transaction, connection_.get());
                EXPECT_EQ(Table("select cast(" + column + " as char) from medida"), c.stored);
                continue;
            }
            try {
                SaveDataSetToTable(ds, "medida", own_transaction, connection_.get());
                // Reached only if the save did not refuse; the message shows what the server
                // stored instead.
                ADD_FAILURE() << "stored: " << Table("select cast(" + column + " as char) from medida");
            } catch (const ColumnValueError& e) {
                const std::string what = e.what();
                // Only the end is compared, because the head of the text names the column and the
                // value, which differ per case.
                EXPECT_TRUE(what.ends_with(c.refusal)) << what;
            }
            // A refusal must leave nothing written, on the row-by-row route and on the batched one
            // alike.
            EXPECT_EQ(Table("select count(*) from medida"), "0");
        }
    }
}

// The full text: the column in quotes, the value as sent, and the column's type in the server's
// spelling.
TEST_F(ColumnValuesTest, TheRefusalNamesTheColumnTheValueAndTheType) {
    DataSet ds = OneColumn("qtd", FieldKind::kMoney);
    AddRow(ds, "I", "M1", "qtd", Text("123456789012345"));
    try {
        SaveDataSetToTable(ds, "medida", false, connection_.get());
        ADD_FAILURE();
    } catch (const ColumnValueError& e) {
        EXPECT_STREQ(e.what(), "\"qtd\" vale 123456789012345; a coluna decimal(15,4) não guarda esse valor");
    }
}

// Every row is judged before the first is written: rows before the bad one
// are not stored even without a transaction, and updates, inserts and
// insert-or-update rows alike; deleted rows name their row only.
TEST_F(ColumnValuesTest, ABadValueInAnyRowLeavesEveryRowAsItWas) {
    // The two rows set up before each pass, in Table's form; a refused save must leave exactly
    // these.
    const std::string before = "A|1|1;B|2|2";
    const struct {
        const char* flag;
        const char* id;
    } bad_rows[] = {{"I", "C"}, {"E", "B"}, {"N", "B"}, {"N", "C"}, {"X", "C"}};
    for (const auto& bad : bad_rows) {
        SCOPED_TRACE(std::string(bad.flag) + bad.id);
        env_->Db().Execute(
            "delete from medida; insert into medida (medida_id, razao_id, qtd) values ('A', 1, 1), ('B', 2, 2)");
        DataSet ds;
        ds.AddField("myflagoperacao", FieldKind::kText, 1);
        ds.AddField("medida_id", FieldKind::kText, 36);
        ds.AddField("razao_id", FieldKind::kInt32);
        ds.AddField("qtd", FieldKind::kMoney);
        ds.CreateDataSet();
        auto add = [&](const char* flag, const char* id, int64_t razao, const char* qtd) {
            ds.Append();
            ds["myflagoperacao"].SetString(flag);
            ds["medida_id"].SetString(id);
            ds["razao_id"].SetInt(razao);
            ds["qtd"].SetString(qtd);
            ds.Post();
        };
        add("E", "A", 10, "10");
        add("D", "B", 0, "0");
        add("I", "D", 4, "4");
        // The bad row comes last, after an update of A, a delete of B and an insert of D, so a
        // saver that wrote row by row would have changed the table before reaching it.
        add(bad.flag, bad.id, 3000000000, "5");
        // Saved without a transaction, so nothing but the up-front judging can keep the earlier
        // rows out.
        EXPECT_THROW(SaveDataSetToTable(ds, "medida", false, connection_.get()), ColumnValueError);
        EXPECT_EQ(Table("select medida_id, razao_id, qtd from medida order by 1"), before);
        // The dataset is as it was: fixed, the same call writes it.
        ds.Last();
        ds["razao_id"].SetInt(5);
        ds.Post();
        SaveDataSetToTable(ds, "medida", false, connection_.get());
        // Only a change is checked here: the save went through and altered the table.
        EXPECT_NE(Table("select medida_id, razao_id, qtd from medida order by 1"), before);
    }
}

// An update does not write the totals the ERP keeps by triggers, so their
// values are not judged there; an insert writes them and judges them.
TEST_F(ColumnValuesTest, ColumnsAnUpdateNeverWritesAreJudgedOnInsertOnly) {
    // The row the update targets, with tpreco01 already holding 1.
    env_->Db().Execute("insert into medida (medida_id, tpreco01) values ('T', 1)");
    DataSet ds = OneColumn("tpreco01", FieldKind::kMoney);
    AddRow(ds, "E", "T", "tpreco01", Text("123456789012345"));
    // The update does not write tpreco01, so the oversized value is not judged and the stored 1
    // stays.
    SaveDataSetToTable(ds, "medida", false, connection_.get());
    EXPECT_EQ(Table("select tpreco01 from medida"), "1");
    DataSet insert = OneColumn("tpreco01", FieldKind::kMoney);
    AddRow(insert, "I", "T2", "tpreco01", Text("123456789012345"));
    // The same value on an insert is written, so it is judged and refused.
    EXPECT_THROW(SaveDataSetToTable(insert, "medida", false, connection_.get()), ColumnValueError);
}

TEST(ColumnTypes, SpellingsOfTheServer) {
    const struct {
        const char* spelling;
        ColumnType::Kind kind;
        int64_t min, max;
        int precision, scale;
        bool is_unsigned;
        // Only the fields that belong to a case's kind are compared below; the zeros in the other
        // columns of each row are never checked.
        size_t width;
    } cases[] = {
        {"int(11)", ColumnType::Kind::kWhole, -2147483648LL, 2147483647, 0, 0, false, 0},
        {"int", ColumnType::Kind::kWhole, -2147483648LL, 2147483647, 0, 0, false, 0},
        {"int(10) unsigned", ColumnType::Kind::kWhole, 0, 4294967295LL, 0, 0, false, 0},
        {"TINYINT(1)", ColumnType::Kind::kWhole, -128, 127, 0, 0, false, 0},
        {"smallint(5) unsigned zerofill", ColumnType::Kind::kWhole, 0, 65535, 0, 0, false, 0},
        {"mediumint(9)", ColumnType::Kind::kWhole, -8388608, 8388607, 0, 0, false, 0},
        {"decimal(15,4)", ColumnType::Kind::kDecimal, 0, 0, 15, 4, false, 0},
        {"decimal(5,4) unsigned", ColumnType::Kind::kDecimal, 0, 0, 5, 4, true, 0},
        {"decimal(10)", ColumnType::Kind::kDecimal, 0, 0, 10, 0, false, 0},
        {"numeric", ColumnType::Kind::kDecimal, 0, 0, 10, 0, false, 0},
        {"varchar(36)", ColumnType::Kind::kText, 0, 0, 0, 0, false, 36},
        {"char(1)", ColumnType::Kind::kText, 0, 0, 0, 0, false, 1},
        {"double", ColumnType::Kind::kUnchecked, 0, 0, 0, 0, false, 0},
        {"float(10,2)", ColumnType::Kind::kUnchecked, 0, 0, 0, 0, false, 0},
        {"text", ColumnType::Kind::kUnchecked, 0, 0, 0, 0, false, 0},
        {"datetime", ColumnType::Kind::kUnchecked, 0, 0, 0, 0, false, 0},
        {"", ColumnType::Kind::kUnchecked, 0, 0, 0, 0, false, 0},
    };
    // Worked ranges: MEDIUMINT holds -8388608 to 8388607, that is -2^23 to 2^23 - 1; the "(1)" of
    // TINYINT(1) does not narrow its range of -128 to 127; bare "numeric" reads as precision 10,
    // scale 0. Unsigned whole types show it only in their bounds, since is_unsigned is compared
    // for decimals alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        const ColumnType type = ParseColumnType(c.spelling);
        EXPECT_EQ(type.kind, c.kind);
        if (c.kind == ColumnType::Kind::kWhole) {
            EXPECT_EQ(type.min, c.min);
            EXPECT_EQ(type.max, c.max);
        }
        if (c.kind == ColumnType::Kind::kDecimal) {
            EXPECT_EQ(type.precision, c.precision);
            EXPECT_EQ(type.scale, c.scale);
            EXPECT_EQ(type.is_unsigned, c.is_unsigned);
        }
        if (c.kind == ColumnType::Kind::kText) {
            EXPECT_EQ(type.width, c.width);
        }
    }
}

}  // namespace
}  // namespace zelto
