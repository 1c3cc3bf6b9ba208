/*
 * Tests the in-memory DataSet: typed values and nulls, deleting while walking, index order,
 * filtering, Locate, Cancel and deep copy. Each test starts from Sample's three rows, walks them
 * with First, Eof and Next, and reads a column back through Column as comma-joined text.
 */
#include "data/dataset.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

// Rows go in with ids 3, 1, 2 so that index order differs from insertion order; the empty strings
// leave preco and data null.
DataSet Sample() {
    DataSet ds;
    ds.AddField("id", FieldKind::kInt32);
    ds.AddField("nome", FieldKind::kText, 40);
    ds.AddField("preco", FieldKind::kMoney);
    ds.AddField("data", FieldKind::kDate);
    ds.CreateDataSet();
    struct Row { int id; const char* nome; const char* preco; const char* data; };
    for (Row r : {Row{3, "Cebola", "2.5", "2024-03-05"}, Row{1, "Alho", "10", ""}, Row{2, "Batata", "", "2024-01-01"}}) {
        ds.Append();
        ds["id"].SetInt(r.id);
        ds["nome"].SetString(r.nome);
        ds["preco"].SetString(r.preco);
        ds["data"].SetString(r.data);
        ds.Post();
    }
    return ds;
}

std::string Column(DataSet& ds, const char* field) {
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next()) out += ds[field].AsString() + ",";
    return out;
}

TEST(DataSet, TypedValuesAndNulls) {
    DataSet ds = Sample();
    ASSERT_EQ(ds.RecordCount(), 3u);
    ds.First();
    // "2.5" is raw 25000, so money keeps four decimal places.
    EXPECT_EQ(ds["preco"].AsMoney(), Money::FromRaw(25000));
    EXPECT_EQ(ds["data"].AsString(), "2024-03-05");
    ds.Next();
    EXPECT_TRUE(ds["data"].IsNull());
    // A null date reads as day 0 rather than throwing.
    EXPECT_EQ(ds["data"].AsDateTime().Days(), 0);
    ds.Next();
    EXPECT_TRUE(ds["preco"].IsNull());
    EXPECT_EQ(ds["preco"].AsString(), "");
    EXPECT_THROW(ds["id"].SetString("abc"), DataSetError);
    EXPECT_THROW(ds.FieldByName("nada"), DataSetError);
    EXPECT_EQ(ds["NOME"].AsString(), "Batata");
}

TEST(DataSet, DeleteVisitsEveryRowOnce) {
    DataSet ds = Sample();
    int visited = 0;
    ds.First();
    while (!ds.Eof()) {
        ++visited;
        // Delete moves the cursor onto the following row itself, so Next runs only for the kept
        // row; three visits show no row is skipped.
        if (ds["id"].AsInt() != 1) ds.Delete();
        else ds.Next();
    }
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(Column(ds, "nome"), "Alho,");
}

TEST(DataSet, IndexFilterLocate) {
    DataSet ds = Sample();
    ds.SetIndexFieldNames("id");
    EXPECT_EQ(Column(ds, "id"), "1,2,3,");
    ds.SetFilter([](const RowView& r) { return r.AsInt(0) != 2; });
    ds.SetFiltered(true);
    EXPECT_EQ(Column(ds, "id"), "1,3,");
    EXPECT_FALSE(ds.Locate("nome", "Batata"));
    ds.SetFiltered(false);
    ASSERT_TRUE(ds.Locate("nome", "batata", {.case_insensitive = true}));
    EXPECT_EQ(ds["id"].AsInt(), 2);
    // The money value 10 is found by its four-decimal text.
    ASSERT_TRUE(ds.Locate("preco", "10.0000"));
    EXPECT_EQ(ds["nome"].AsString(), "Alho");
    // An edit that changes the order keeps the cursor on the edited row.
    ds.Edit();
    ds["id"].SetInt(9);
    ds.Post();
    EXPECT_EQ(ds["nome"].AsString(), "Alho");
    // Alho, now id 9, sorts after ids 2 and 3 and sits at RecNo 2, so RecNo counts from zero.
    EXPECT_EQ(ds.RecNo(), 2);
    ds.SetIndexFieldNames("");
    // With no index the rows return to insertion order.
    EXPECT_EQ(Column(ds, "id"), "3,9,2,");
}

TEST(DataSet, CancelRestoresAndCopyIsDeep) {
    DataSet ds = Sample();
    ds.First();
    ds.Edit();
    ds["nome"].SetString("Outro");
    ds.Cancel();
    EXPECT_EQ(ds["nome"].AsString(), "Cebola");
    ds.Append();
    // A cancelled Append leaves no row behind.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3u);
    DataSet copy;
    copy.CopyFrom(ds);
    copy.First();
    copy["nome"].SetString("Mudou");
    copy.Post();
    ds.First();
    EXPECT_EQ(ds["nome"].AsString(), "Cebola");
    EXPECT_EQ(Column(copy, "nome"), "Mudou,Alho,Batata,");
}

}  // namespace
}  // namespace zelto
