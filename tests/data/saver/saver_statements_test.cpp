/*
 * Checks, without a database, how the saver turns a table's column list and a dataset into SQL
 * text. BuildSaverLayout matches the "show columns"-shaped metadata against the dataset's fields
 * and yields the columns, the key columns and the key field. BuildInsertSql, BuildUpdateSql and
 * BuildDeleteSql then read that layout and the dataset's current row, and an empty string means
 * there is no statement. BuildExistsSql and BindSqlParameters are checked on plain strings.
 */
#include "data/saver/saver_statements_sql.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

// The column list of a table in the shape of "show columns".
DataSet Metadata(std::initializer_list<std::pair<const char*, const char*>> columns) {
    // Every column gets Type varchar(10), so the tests vary only the name and the Key value, such
    // as "PRI" for a primary key column.
    DataSet meta;
    meta.AddField("Field", FieldKind::kText, 64);
    meta.AddField("Type", FieldKind::kText, 64);
    meta.AddField("Key", FieldKind::kText, 3);
    meta.CreateDataSet();
    for (auto [name, key] : columns) {
        meta.Append();
        meta["Field"].SetString(name);
        meta["Type"].SetString("varchar(10)");
        meta["Key"].SetString(key);
        meta.Post();
    }
    return meta;
}

TEST(SaverLayout, KeepsTableOrderAndTheColumnsTheDatasetHas) {
    // "nome " has a trailing space and the dataset's names differ in case, yet both match. "extra"
    // is dropped because the dataset has no such field, and myflagoperacao because the table has
    // none. That leaves three columns in metadata order, and nome's field index is 3, its position
    // in the dataset.
    DataSet meta = Metadata({{"nome ", ""}, {"item_id", "PRI"}, {"extra", ""}, {"codigo", "MUL"}});
    DataSet data;
    data.AddField("myflagoperacao", FieldKind::kText, 1);
    data.AddField("CODIGO", FieldKind::kText, 6);
    data.AddField("ITEM_ID", FieldKind::kText, 36);
    data.AddField("nome", FieldKind::kText, 20);
    data.CreateDataSet();
    SaverLayout layout = BuildSaverLayout("item", meta, data);
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_EQ(layout.columns[0].name, "nome");
    EXPECT_EQ(layout.columns[0].field, 3u);
    EXPECT_EQ(layout.columns[1].name, "item_id");
    EXPECT_TRUE(layout.columns[1].primary_key);
    EXPECT_EQ(layout.columns[2].name, "codigo");
    // key_field is the first primary key column.
    EXPECT_EQ(layout.key_field, "item_id");
    EXPECT_TRUE(layout.KeyIdentifiesRow());
}

TEST(SaverLayout, WithoutKeyTheFirstColumnIsTheKeyFieldButNoRowIsIdentified) {
    DataSet data;
    data.AddField("a", FieldKind::kText, 5);
    data.AddField("b", FieldKind::kText, 5);
    data.CreateDataSet();
    data.Append();
    data["a"].SetString("x");
    data.Post();
    // With no PRI column the first table column stands in as key_field, yet KeyIdentifiesRow is
    // false and BuildDeleteSql returns an empty string instead of a statement keyed on a.
    SaverLayout no_key = BuildSaverLayout("t", Metadata({{"a", ""}, {"b", ""}}), data);
    EXPECT_EQ(no_key.key_field, "a");
    EXPECT_FALSE(no_key.table_has_primary_key);
    EXPECT_FALSE(no_key.KeyIdentifiesRow());
    EXPECT_EQ(BuildDeleteSql(no_key, data.CurrentRow()), "");

    // c is a primary key column the dataset lacks, so it is listed as missing, and the key no
    // longer identifies a row even though a is present.
    SaverLayout half_key = BuildSaverLayout("t", Metadata({{"a", "PRI"}, {"c", "PRI"}, {"b", ""}}), data);
    EXPECT_TRUE(half_key.table_has_primary_key);
    EXPECT_EQ(half_key.missing_key_columns, std::vector<std::string>{"c"});
    EXPECT_FALSE(half_key.KeyIdentifiesRow());
}

// One dataset row per kind, and the texts insert and update write for it.
struct ValueCase {
    const char* label;
    FieldKind kind;
    const char* column;
    bool null;
    const char* value;  // set with SetString unless null
    const char* insert_value;
    const char* update_value;
};

class SaverValues : public ::testing::TestWithParam<ValueCase> {};

// The dataset has two fields: the text key id set to 'K1', and one column of the case's kind. The
// test compares the value text that insert and update write, and the update always keys on id.
TEST_P(SaverValues, InsertAndUpdateWriteTheKindsLiteral) {
    const ValueCase& c = GetParam();
    DataSet data;
    data.AddField("id", FieldKind::kText, 36);
    data.AddField(c.column, c.kind, c.kind == FieldKind::kText ? 40 : 0);
    data.CreateDataSet();
    data.Append();
    data["id"].SetString("K1");
    if (c.null) data[c.column].SetNull();
    else data[c.column].SetString(c.value);
    data.Post();
    SaverLayout layout = BuildSaverLayout("t", Metadata({{"id", "PRI"}, {c.column, ""}}), data);
    EXPECT_EQ(BuildInsertSql(layout, data.CurrentRow()),
              std::string("insert into t(id, ") + c.column + ") values ('K1', " + c.insert_value + ")");
    EXPECT_EQ(BuildUpdateSql(layout, data.CurrentRow()),
              std::string("UPDATE t SET ") + c.column + " = " + c.update_value + "\r WHERE (1=1)  AND (id = 'K1')");
}

// Text is trimmed, its quotes are doubled and backslashes become '/', and blank text becomes null.
// Memo keeps its spaces and backslashes on insert but is trimmed on update, and a null memo writes
// ''. Numbers are quoted. Money, decimal and int64 get four decimals, and float rounds 0.12345 to
// '0.1235'. A null money or decimal writes '0.0000', except quantidadeinformada in any letter
// case, which updates to null. Blob, boolean and time on insert become a :column parameter.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SaverValues,
    ::testing::Values(
        ValueCase{"text", FieldKind::kText, "nome", false, "  O'Brien  ", "'O''Brien'", "'O''Brien'"},
        ValueCase{"text_blank", FieldKind::kText, "nome", false, "   ", "null", "null"},
        ValueCase{"text_null", FieldKind::kText, "nome", true, "", "null", "null"},
        ValueCase{"text_backslash", FieldKind::kText, "nome", false, "C:\\temp", "'C:/temp'", "'C:/temp'"},
        ValueCase{"memo", FieldKind::kMemo, "obs", false, " a\\b'c ", "' a\\b''c '", "'a\\b''c'"},
        ValueCase{"memo_null", FieldKind::kMemo, "obs", true, "", "''", "''"},
        ValueCase{"integer", FieldKind::kInt32, "qtd", false, "42", "'42'", "'42'"},
        ValueCase{"integer_null", FieldKind::kInt32, "qtd", true, "", "null", "null"},
        ValueCase{"money", FieldKind::kMoney, "valor", false, "1234.5", "'1234.5000'", "'1234.5000'"},
        ValueCase{"money_negative", FieldKind::kMoney, "valor", false, "-0.5", "'-0.5000'", "'-0.5000'"},
        ValueCase{"money_null", FieldKind::kMoney, "valor", true, "", "'0.0000'", "'0.0000'"},
        ValueCase{"decimal_null", FieldKind::kDecimal, "quantidade", true, "", "'0.0000'", "'0.0000'"},
        ValueCase{"informed_null", FieldKind::kDecimal, "quantidadeinformada", true, "", "'0.0000'", "null"},
        ValueCase{"informed_set", FieldKind::kDecimal, "QuantidadeInformada", false, "3", "'3.0000'", "'3.0000'"},
        ValueCase{"float", FieldKind::kFloat, "peso", false, "0.12345", "'0.1235'", "'0.1235'"},
        ValueCase{"int64", FieldKind::kInt64, "grande", false, "9223372036854775807",
                  "'9223372036854775807.0000'", "'9223372036854775807.0000'"},
        ValueCase{"date", FieldKind::kDate, "dia", false, "2024-03-05", "'2024-03-05'", "'2024-03-05'"},
        ValueCase{"date_null", FieldKind::kDate, "dia", true, "", "null", "null"},
        ValueCase{"datetime", FieldKind::kDateTime, "quando", false, "2024-03-05 14:30:07",
                  "'2024-03-05 14:30:07'", "'2024-03-05 14:30:07'"},
        ValueCase{"datetime_null", FieldKind::kDateTime, "quando", true, "", "null", "null"},
        ValueCase{"timestamp", FieldKind::kTimeStamp, "marca", false, "2023-12-31 23:59:59",
                  "'2023-12-31 23:59:59'", "'2023-12-31 23:59:59'"},
        ValueCase{"blob", FieldKind::kBlob, "foto", false, "xx", ":foto", ":foto"},
        ValueCase{"boolean", FieldKind::kBoolean, "ativo", false, "True", ":ativo", ":ativo"},
        ValueCase{"time", FieldKind::kTime, "hora", false, "08:15:00", ":hora", "'08:15:00'"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.label); });

DataSet ItemRow() {
    DataSet data;
    data.AddField("myflagoperacao", FieldKind::kText, 1);
    data.AddField("item_id", FieldKind::kText, 36);
    data.AddField("loja", FieldKind::kInt32);
    data.AddField("tpreco01", FieldKind::kMoney);
    data.AddField("FlagFaturado", FieldKind::kText, 1);
    data.AddField("nome", FieldKind::kText, 20);
    data.CreateDataSet();
    data.Append();
    data["myflagoperacao"].SetString("E");
    data["item_id"].SetString("it's");
    data["loja"].SetInt(7);
    data["tpreco01"].SetString("9.9");
    data["FlagFaturado"].SetString("1");
    data["nome"].SetString("Pera");
    data.Post();
    return data;
}

// tpreco01 and flagfaturado are left out of the SET although the insert writes them, and the key
// columns item_id and loja are left out too. The WHERE joins every PRI column in table order after
// "(1=1) ", so "it's" becomes 'it''s' and loja's 7 becomes '7'. The insert writes 9.9 as '9.9000'.
TEST(SaverStatements, UpdateSkipsTheColumnsNeverUpdatedAndKeysOnEveryKeyColumn) {
    DataSet data = ItemRow();
    SaverLayout layout = BuildSaverLayout(
        "item", Metadata({{"item_id", "PRI"}, {"tpreco01", ""}, {"loja", "PRI"}, {"flagfaturado", ""}, {"nome", ""}}),
        data);
    EXPECT_EQ(BuildUpdateSql(layout, data.CurrentRow()),
              "UPDATE item SET nome = 'Pera'\r WHERE (1=1)  AND (item_id = 'it''s') AND (loja = '7')");
    EXPECT_EQ(BuildInsertSql(layout, data.CurrentRow()),
              "insert into item(item_id, tpreco01, loja, flagfaturado, nome) values ('it''s', '9.9000', '7', '1', "
              "'Pera')");
    EXPECT_EQ(BuildDeleteSql(layout, data.CurrentRow()),
              "DELETE FROM item WHERE (1=1)  AND (item_id = 'it''s') AND (loja = '7')");
}

// With only the key and tpreco01 shared, the SET has nothing to write, so the update is empty.
// With no shared column, insert and delete are empty too.
TEST(SaverStatements, NoStatementWhenNothingIsLeftToWrite) {
    DataSet data = ItemRow();
    SaverLayout only_specials = BuildSaverLayout("item", Metadata({{"item_id", "PRI"}, {"tpreco01", ""}}), data);
    EXPECT_EQ(BuildUpdateSql(only_specials, data.CurrentRow()), "");
    SaverLayout nothing_shared = BuildSaverLayout("item", Metadata({{"outra", "PRI"}}), data);
    EXPECT_EQ(BuildInsertSql(nothing_shared, data.CurrentRow()), "");
    EXPECT_EQ(BuildDeleteSql(nothing_shared, data.CurrentRow()), "");
}

// The exists check and the update's WHERE both keep the backslash of the key as written; only the
// delete differs.
TEST(SaverStatements, KeysAreQuotedPlainlyButDeletesUseTheTextLiteral) {
    EXPECT_EQ(BuildExistsSql("item", "item_id", "a'b\\c"), "SELECT 1  FROM  item WHERE item_id='a''b\\c'");
    DataSet data = ItemRow();
    data.Edit();
    data["item_id"].SetString("x\\y");
    data.Post();
    SaverLayout layout = BuildSaverLayout("item", Metadata({{"item_id", "PRI"}, {"nome", ""}}), data);
    EXPECT_EQ(BuildUpdateSql(layout, data.CurrentRow()),
              "UPDATE item SET nome = 'Pera'\r WHERE (1=1)  AND (item_id = 'x\\y')");
    // The text literal turns "\" into "/", as every text value it writes.
    EXPECT_EQ(BuildDeleteSql(layout, data.CurrentRow()), "DELETE FROM item WHERE (1=1)  AND (item_id = 'x/y')");
}

struct BindCase {
    const char* sql;
    const char* bound;
    std::vector<std::string> names;
};

TEST(BindSqlParameters, ColonsInsideLiteralsAndCommentsAreText) {
    const BindCase cases[] = {
        {"insert into t(a, b) values (:a, :foto_2)", "insert into t(a, b) values (?, ?)", {"a", "foto_2"}},
        {"values ('12:30', ':nome', :x)", "values ('12:30', ':nome', ?)", {"x"}},
        {"values ('it''s :a', :b)", "values ('it''s :a', ?)", {"b"}},
        {"values (\"x:y\", `c:d`, :e)", "values (\"x:y\", `c:d`, ?)", {"e"}},
        {"select 1 -- :no\n, :yes /* :no */ # :no", "select 1 -- :no\n, ? /* :no */ # :no", {"yes"}},
        {"a = : b, c = :", "a = : b, c = :", {}},
        {"values ('unterminated :a", "values ('unterminated :a", {}},
        {"values ('a\\', :b)", "values ('a\\', ?)", {"b"}},
    };
    for (const BindCase& c : cases) {
        BoundSql bound = BindSqlParameters(c.sql);
        EXPECT_EQ(bound.sql, c.bound) << c.sql;
        EXPECT_EQ(bound.names, c.names) << c.sql;
    }
}

}  // namespace
}  // namespace zelto
