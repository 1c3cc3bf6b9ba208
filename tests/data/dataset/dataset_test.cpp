#include "data/dataset/dataset.h"

#include <gtest/gtest.h>

#include "util/windows1252.h"

namespace zelto {
namespace {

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
    EXPECT_EQ(ds["preco"].AsMoney(), Money::FromRaw(25000));
    EXPECT_EQ(ds["data"].AsString(), "2024-03-05");
    ds.Next();
    EXPECT_TRUE(ds["data"].IsNull());
    EXPECT_EQ(ds["data"].AsDateTime().Days(), 0);
    ds.Next();
    EXPECT_TRUE(ds["preco"].IsNull());
    EXPECT_EQ(ds["preco"].AsString(), "");
    EXPECT_THROW(ds["id"].SetString("abc"), DataSetError);
    EXPECT_THROW(ds.FieldByName("nada"), DataSetError);
    EXPECT_EQ(ds["NOME"].AsString(), "Batata");
}

// A money field holds about 922 trillion: a whole or real number past that is
// refused as the dataset's own error (a posted envelope turns it into its
// refusal), never thrown as a bare overflow.
TEST(DataSet, NumbersPastTheMoneyRangeAreRefused) {
    DataSet ds = Sample();
    ds.Append();
    EXPECT_THROW(ds["preco"].SetInt(-92233720368547758), DataSetError);
    EXPECT_THROW(ds["preco"].SetFloat(1e16), DataSetError);
    ds["preco"].SetInt(922337203685477);
    EXPECT_EQ(ds["preco"].AsString(), "922337203685477");
    ds.Cancel();
}

TEST(DataSet, DeleteVisitsEveryRowOnce) {
    DataSet ds = Sample();
    int visited = 0;
    ds.First();
    while (!ds.Eof()) {
        ++visited;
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
    ASSERT_TRUE(ds.Locate("preco", "10.0000"));
    EXPECT_EQ(ds["nome"].AsString(), "Alho");
    // An edit that changes the order keeps the cursor on the edited row.
    ds.Edit();
    ds["id"].SetInt(9);
    ds.Post();
    EXPECT_EQ(ds["nome"].AsString(), "Alho");
    EXPECT_EQ(ds.RecNo(), 2);
    ds.SetIndexFieldNames("");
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

// Loaded latin1 texts are read eight bytes at a time: a byte above 0x7F or one
// of the code page's own 0x80-0x9F at every position of texts up to 24 bytes
// long, loaded into one dataset (so the arena grows on the way), reads back
// as the code page's UTF-8.
TEST(DataSet, LoadedLatin1TextsReadAsUtf8AtEveryPosition) {
    DataSet ds;
    ds.AddField("texto", FieldKind::kText, 40);
    ds.CreateDataSet();
    std::vector<std::string> loaded;
    for (size_t length = 0; length <= 24; ++length) {
        for (const char odd : {'\xE7', '\x80', '\x9F', '\xFF', '\xA0'}) {
            for (size_t at = 0; at < std::max<size_t>(length, 1); ++at) {
                std::string text(length, 'a');
                for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
                if (length > 0) text[at] = odd;
                if (length > 3 && odd == '\x80') text[length - 1] = '\xE9';  // both kinds in one text
                ds.LoadSetLatin1Text(ds.LoadAppendRow(), 0, text);
                loaded.push_back(text);
            }
        }
    }
    ds.LoadFinish();
    ASSERT_EQ(ds.RecordCount(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        ASSERT_EQ(ds.RowAt(i).TextView(0), Windows1252ToUtf8(loaded[i])) << "row " << i;
    DataSet copy;
    copy.CopyFrom(ds);
    EXPECT_EQ(copy.RowAt(loaded.size() - 1).TextView(0), Windows1252ToUtf8(loaded.back()));
}

// A text set from another text of the same dataset is copied from the
// dataset's own storage while that storage grows: the copy must still read
// the text it was given.
TEST(DataSet, TextSetFromItsOwnDatasetSurvivesGrowth) {
    DataSet ds;
    ds.AddField("a", FieldKind::kText, 100);
    ds.AddField("b", FieldKind::kText, 100);
    ds.CreateDataSet();
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
    ds.Append();
    ds["a"].SetString(text);
    ds.Post();
    for (int i = 0; i < 300; ++i) {
        ds.Edit();
        if (i % 2 == 0) ds["b"].SetString(ds["a"].TextView());
        else ds["b"].Assign(ds["a"]);
        ds.Post();
        ASSERT_EQ(ds["b"].AsString(), text) << i;
    }
}

}  // namespace
}  // namespace zelto
