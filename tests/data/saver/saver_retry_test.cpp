// A save that fails half-way and is tried again once the cause is gone: inside
// a transaction the dataset comes back exactly as it was, so the retry writes
// what the first attempt meant (the deleted row included); without one the
// rows already written stay written and the retry does not write them twice.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

class SaverRetryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new SaverEnv("retry");
        env_->Db().Execute(
            "CREATE TABLE conta (conta_id varchar(10) NOT NULL, nome varchar(40) NOT NULL,"
            " datacadastro datetime, dataalterado datetime, dataalteracao datetime,"
            " PRIMARY KEY (conta_id)) ENGINE=InnoDB DEFAULT CHARSET=latin1");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override { connection_ = NewDatabaseConnection(); }

    static SaverEnv* env_;
    ConnectionPtr connection_;
};
SaverEnv* SaverRetryTest::env_ = nullptr;

enum class Around { kOwnTransaction, kCallersTransaction, kNoTransaction };

struct RowSpec {
    const char* flag;
    const char* id;
    const char* nome;  // nullptr: left empty, which the table refuses
};

// Everything a save may touch, as text: the filter, the editing state, the
// current row, then every row (hidden ones too) with its flag, values and stamps.
std::string Snapshot(DataSet& ds) {
    const bool filtered = ds.Filtered();
    const char* states[] = {"inactive", "browse", "edit", "insert"};
    std::string out = std::string(filtered ? "filtered" : "unfiltered") + ", " +
                      states[static_cast<int>(ds.State())] + ", current " +
                      (ds.IsEmpty() ? "-" : ds["conta_id"].AsString()) + ":";
    if (filtered) ds.SetFiltered(false);  // (would post a pending row; the filtered cases have none)
    for (size_t i = 0; i < ds.RecordCount(); ++i) {
        RowView row = ds.RowAt(i);
        out += " [";
        for (size_t f = 0; f < ds.FieldCount(); ++f)
            out += (f ? "|" : "") + (row.IsNull(f) ? std::string("<null>") : row.AsString(f));
        out += "]";
    }
    if (filtered) ds.SetFiltered(true);
    return out;
}

std::string Flags(DataSet& ds) {
    std::string out;
    for (size_t i = 0; i < ds.RecordCount(); ++i)
        out += (out.empty() ? "" : " ") + ds.RowAt(i).AsString("conta_id") + ":" +
               ds.RowAt(i).AsString("myflagoperacao");
    return out;
}

TEST_F(SaverRetryTest, ARetryAfterAFailedSaveWritesWhatTheFirstAttemptMeant) {
    struct Case {
        const char* name;
        Around around;
        std::vector<RowSpec> rows;
        bool hide_deleted;                         // the table controller's filter on "D" rows
        bool last_row_pending;                     // appended and not posted when the save begins
        std::function<void(DataSet&)> remove_cause;
        const char* table_after_failure;
        const char* flags_after_failure;           // without a transaction only; else the dataset is as before
        const char* table_after_retry;
        const char* flags_after_retry;
    };
    auto delete_stored_dup = [](DataSet&) { env_->Db().Execute("delete from conta where conta_id = 'DUP'"); };
    auto give_b_a_name = [](DataSet& ds) {
        ASSERT_TRUE(ds.Locate("conta_id", "B"));
        ds["nome"].SetString("b");
        ds.Post();
    };
    const char* stored = "A|apagar;DUP|antes;E|antes";
    const Case cases[] = {
        {"own transaction: a delete, then a duplicate key", Around::kOwnTransaction,
         {{"D", "A", nullptr}, {"I", "DUP", "novo"}, {"I", "N", "n"}}, false, true, delete_stored_dup,
         stored, nullptr, "DUP|novo;E|antes;N|n", "DUP:N N:N"},
        {"own transaction: a delete, then a value the table refuses", Around::kOwnTransaction,
         {{"D", "A", nullptr}, {"I", "B", nullptr}}, false, false, give_b_a_name,
         stored, nullptr, "B|b;DUP|antes;E|antes", "B:N"},
        {"own transaction: an edit, then a failing row", Around::kOwnTransaction,
         {{"E", "E", "editado"}, {"I", "DUP", "novo"}}, false, false, delete_stored_dup,
         stored, nullptr, "A|apagar;DUP|novo;E|editado", "E:N DUP:N"},
        {"caller's transaction: a hidden delete and an edit, then a duplicate key", Around::kCallersTransaction,
         {{"E", "E", "editado"}, {"D", "A", nullptr}, {"I", "DUP", "novo"}}, true, false, delete_stored_dup,
         stored, nullptr, "DUP|novo;E|editado", "E:N DUP:N"},
        {"no transaction: what was written stays written", Around::kNoTransaction,
         {{"D", "A", nullptr}, {"E", "E", "editado"}, {"I", "DUP", "novo"}, {"I", "N", "n"}}, false, false,
         delete_stored_dup, "DUP|antes;E|editado", "E:N DUP:I N:I", "DUP|novo;E|editado;N|n", "E:N DUP:N N:N"},
    };
    Connection& c = *connection_;
    auto save = [&](DataSet& ds, Around around) {
        if (around == Around::kCallersTransaction) {
            // Rolled back by the transaction's end when the save fails.
            Transaction transaction = BeginConnectionTransaction(c);
            SaveDataSetToTable(ds, "conta", false, &c);
            transaction.Commit();
        } else {
            SaveDataSetToTable(ds, "conta", around == Around::kOwnTransaction, &c);
        }
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        env_->Db().Execute("delete from conta;"
                           "insert into conta (conta_id, nome) values ('A', 'apagar'), ('DUP', 'antes'), ('E', 'antes')");
        DataSet ds;
        OpenEmptyTable(ds, "conta", &c);
        std::optional<TSQLController> hider;
        if (k.hide_deleted) hider.emplace("conta", "", &ds, &c, false);
        for (const RowSpec& row : k.rows) {
            ds.Append();
            ds["myflagoperacao"].SetString(row.flag);
            ds["conta_id"].SetString(row.id);
            if (row.nome) ds["nome"].SetString(row.nome);
            if (!k.last_row_pending || &row != &k.rows.back()) ds.Post();
        }
        if (!k.last_row_pending) ds.First();  // not the row that fails
        const std::string before = Snapshot(ds);

        EXPECT_THROW(save(ds, k.around), DatabaseError);
        EXPECT_EQ(Rows(c, "select conta_id, nome from conta order by 1"), k.table_after_failure);
        if (k.flags_after_failure) EXPECT_EQ(Flags(ds), k.flags_after_failure);
        else EXPECT_EQ(Snapshot(ds), before);

        k.remove_cause(ds);
        ASSERT_NO_THROW(save(ds, k.around));
        EXPECT_EQ(Rows(c, "select conta_id, nome from conta order by 1"), k.table_after_retry);
        ds.SetFiltered(false);
        EXPECT_EQ(Flags(ds), k.flags_after_retry);
    }
}

}  // namespace
}  // namespace zelto
