// The table controller's editing side, through its SQL and its effect on the database.
#include "data/saver/sql_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/saver/sql_controller_prompt.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "tests/data/saver/saver_env.h"
#include "util/dialog_platform.h"

namespace zelto {
namespace {

using test::Rows;
using test::SaverEnv;

// Answers Yes where the dialog offers it and records what it showed.
class AnsweringPlatform : public HeadlessDialogPlatform {
public:
    // Each dialog is recorded as "caption: message" before it is answered. The answer is Yes if
    // any button offers Yes; otherwise it is the dialog's default result. So a confirmation is
    // accepted, and a warning that has no Yes button returns its default.
    ModalResult ShowModal(DialogForm& dialog) override {
        shown.push_back(dialog.caption + ": " + dialog.message.text);
        for (const DialogButtonControl& button : dialog.buttons)
            if (button.result == ModalResult::Yes) return ModalResult::Yes;
        return dialog.default_result;
    }
    // Holds one entry per dialog shown, in the order shown; the tests clear it between cases and
    // read it by index.
    std::vector<std::string> shown;
};

class ControllerTest : public ::testing::Test {
protected:
    // The schema is created once for the whole suite; the rows each test sees come from SetUp.
    static void SetUpTestSuite() {
        env_ = new SaverEnv("sqlctl");
        env_->Db().Execute(
            "CREATE TABLE pedido (pedido_id varchar(36) NOT NULL PRIMARY KEY, numero int, nome varchar(20),"
            " flagexcluido char(1) DEFAULT '0', datacadastro datetime, dataalteracao datetime) ENGINE=InnoDB;"
            "CREATE TABLE pedidoitem (pedidoitem_id varchar(36) NOT NULL PRIMARY KEY, pedido_id varchar(36),"
            " flagexcluido char(1) DEFAULT '0') ENGINE=InnoDB;"
            "CREATE TABLE contador (contador_id int NOT NULL PRIMARY KEY, nome varchar(20)) ENGINE=InnoDB;"
            "CREATE TABLE auditoriaexclusao (auditoriaexclusao_id varchar(36) NOT NULL, usuario_id varchar(36),"
            " idmodulo int, tabela varchar(60), campochave varchar(60), id varchar(36), justificativa varchar(255),"
            " datahora datetime, PRIMARY KEY (auditoriaexclusao_id)) ENGINE=InnoDB;"
            "CREATE TABLE sequencia (sequencia_id int NOT NULL AUTO_INCREMENT, tabela varchar(60) NOT NULL,"
            " campo varchar(60) NOT NULL, valor varchar(20), prefixo varchar(10), PRIMARY KEY (sequencia_id),"
            " UNIQUE KEY ux (tabela, campo)) ENGINE=InnoDB");
    }
    static void TearDownTestSuite() { delete env_; }
    // Every table is emptied and reseeded before each test: P1, P2 and P3 with numero 1, 2 and 3;
    // items I1 and I2 under P2; I3 under P3. So no test depends on what an earlier one saved.
    void SetUp() override {
        env_->Db().Execute(
            "delete from pedido; delete from pedidoitem; delete from contador; delete from auditoriaexclusao;"
            "delete from sequencia;"
            "insert into pedido (pedido_id, numero, nome) values ('P1', 1, 'um'), ('P2', 2, 'dois'), ('P3', 3, 'tres');"
            "insert into pedidoitem (pedidoitem_id, pedido_id) values ('I1', 'P2'), ('I2', 'P2'), ('I3', 'P3')");
        // Each test gets its own connection, which Table reads through.
        connection_ = NewDatabaseConnection();
    }
    // The dialog platform, text prompt and current user are process-wide, so they are reset here
    // to keep one test's settings out of the next.
    void TearDown() override {
        SetDialogPlatform(nullptr);
        SetTextPrompt(nullptr);
        SetCurrentUserId("");
    }
    // The expected strings show the format: rows joined by ';', columns by '|', and a null as
    // "<null>".
    std::string Table(const std::string& sql) { return Rows(*connection_, sql); }

    static SaverEnv* env_;
    ConnectionPtr connection_;
};
SaverEnv* ControllerTest::env_ = nullptr;

TEST_F(ControllerTest, GeneratedSelectUnderItsConditionWithDeletedRowsHidden) {
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "numero > 1");
    // The returned text does not contain the condition numero > 1, yet only P2 and P3 are loaded.
    EXPECT_EQ(c.Select(), "select cast('N' AS CHAR(1)) myflagoperacao,  t.* from pedido t ");
    // The key column is pedido_id, not the order field passed to the constructor.
    EXPECT_EQ(c.GetCampoChave(), "pedido_id");
    DataSet& d = c.Cds();
    ASSERT_EQ(d.RecordCount(), 2u);
    EXPECT_EQ(c.GetValFlag(), "N");
    d.Edit();
    d["myflagoperacao"].SetString("D");
    d.Post();
    // With the operation filter on, a row flagged D leaves the view: 2 rows become 1.
    EXPECT_EQ(d.RecordCount(), 1u);
    c.SetFiltroOperacao(false);
    EXPECT_EQ(d.RecordCount(), 2u);
    // Localiza reloads under the new condition, leaving only P3.
    c.Localiza("nome = 'tres'");
    ASSERT_EQ(d.RecordCount(), 1u);
    EXPECT_EQ(c.GetValCampoInt("numero"), 3);
}

TEST_F(ControllerTest, FlagRule) {
    struct Case {
        const char* before;
        const char* asked;
        const char* after;
        int new_record_calls;
    };
    const Case cases[] = {
        {"I", "E", "I", 0}, {"I", "N", "N", 0}, {"X", "N", "I", 1}, {"X", "E", "I", 1},
        {"N", "E", "E", 0}, {"D", "N", "N", 0}, {"", "E", "E", 0},
    };
    DataSet ds;
    OpenQuery(ds, "select 'N' myflagoperacao, p.* from pedido p where pedido_id = 'P1'", connection_.get());
    TSQLController c("pedido", "numero", &ds, connection_.get(), false);
    c.SetFiltroOperacao(false);  // a row flagged "D" stays in sight
    int calls = 0;
    // Counts how often the controller treats the record as new; it is reset before each case.
    c.onNewRecord = [&](DataSet&) { ++calls; };
    for (const Case& k : cases) {
        calls = 0;
        ds.Edit();
        ds["myflagoperacao"].SetString(k.before);
        ds.Post();
        c.SetValFlag(k.asked);
        EXPECT_EQ(c.GetValFlag(), k.after) << k.before << " asked " << k.asked;
        EXPECT_EQ(calls, k.new_record_calls) << k.before;
        ds.Post();
    }
}

TEST_F(ControllerTest, InsertOrUpdateDecidedByTheRestrictionColumn) {
    DataSet ds;
    OpenQuery(ds, "select 'N' myflagoperacao, p.* from pedido p where 1=0", connection_.get());
    TSQLController c("pedido", "", &ds, connection_.get(), false);
    // The restriction column makes the controller ask whether a row with this numero is stored.
    // The answer picks insert or update.
    c.FCampoRestricaoIOU = "numero";
    ds.Append();
    ds["pedido_id"].SetString("P2");  // stored, but numero 7 is not: insert, which the key refuses
    ds["numero"].SetInt(7);
    ds.Post();
    // No stored row has numero 7, so an insert of P2 is tried and refused by the primary key.
    EXPECT_THROW(c.Executar(TTipoExec::teInsertOrUpdate, false), DatabaseError);
    ds.Edit();
    ds["numero"].SetInt(3);  // numero 3 is stored: update by the key P2
    ds["nome"].SetString("por numero");
    ds.Post();
    c.Executar(TTipoExec::teInsertOrUpdate, false);
    // P2 is updated through its key to numero 3 and the new name. P3 keeps its own numero 3.
    EXPECT_EQ(Table("select pedido_id, numero, nome from pedido order by 1"), "P1|1|um;P2|3|por numero;P3|3|tres");
}

TEST_F(ControllerTest, NewRecordsGetAKeyAndAreInsertedBySaving) {
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "1=0");
    c.Novo();
    EXPECT_EQ(c.Estado(), TTipoEstado::teInserindo);
    EXPECT_EQ(c.GetValFlag(), "I");
    const std::string key = c.GetValCampoStr("pedido_id");
    // 36 characters is the length of a UUID in text form.
    ASSERT_EQ(key.size(), 36u);
    c.Cds()["nome"].SetString("novo");
    c.Cds()["numero"].SetInt(9);
    // Saving returns the controller to browsing with flag N and fills datacadastro, although the
    // test set only nome and numero.
    c.Gravar();
    EXPECT_EQ(c.Estado(), TTipoEstado::teNavegando);
    EXPECT_EQ(c.GetValFlag(), "N");
    EXPECT_EQ(Table("select nome, datacadastro is not null from pedido where pedido_id = '" + key + "'"), "novo|1");

    // An integer key takes the table's counter.
    TSQLController counter("contador", "", nullptr, connection_.get(), true, "1=0");
    counter.Novo();
    // With contador empty, the first integer key handed out is 1.
    EXPECT_EQ(counter.GetValCampoStr("contador_id"), "1");
    counter.Cds()["nome"].SetString("primeiro");
    counter.Gravar();
    EXPECT_EQ(Table("select contador_id, nome from contador"), "1|primeiro");
}

TEST_F(ControllerTest, EditSaveAndCancel) {
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "pedido_id = 'P1'");
    // Editar sets state teEditando and flag E; the save that follows fills dataalteracao.
    c.Editar();
    EXPECT_EQ(c.Estado(), TTipoEstado::teEditando);
    EXPECT_EQ(c.GetValFlag(), "E");
    c.Cds()["nome"].SetString("mudado");
    c.Gravar();
    EXPECT_EQ(Table("select nome, dataalteracao is not null from pedido where pedido_id = 'P1'"), "mudado|1");

    c.Editar();
    c.Cds()["nome"].SetString("descartado");
    // Cancelar discards the edit, so the stored value "mudado" comes back.
    c.Cancelar();
    EXPECT_EQ(c.Estado(), TTipoEstado::teNavegando);
    EXPECT_EQ(c.GetValCampoStr("nome"), "mudado");
    c.Gravar();  // nothing to write while browsing
    EXPECT_EQ(Table("select nome from pedido where pedido_id = 'P1'"), "mudado");
}

TEST_F(ControllerTest, NavigationOneRecordAtATimeByTheOrderField) {
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "flagexcluido = '0'");
    // The order field is compared as an integer when stepping between records.
    c.FTipoCampoOrdem = TTipoCampo::tcInteger;
    struct Step {
        void (TSQLController::*move)();
        int expected;
    };
    // Each move loads a single row. Moving past either end stays put: Proximo at 3 gives 3, and
    // Anterior at 1 gives 1.
    const Step steps[] = {
        {&TSQLController::Primeiro, 1}, {&TSQLController::Proximo, 2}, {&TSQLController::Proximo, 3},
        {&TSQLController::Proximo, 3},  {&TSQLController::Anterior, 2}, {&TSQLController::Ultimo, 3},
        {&TSQLController::Anterior, 2}, {&TSQLController::Anterior, 1}, {&TSQLController::Anterior, 1},
    };
    for (const Step& step : steps) {
        (c.*step.move)();
        ASSERT_EQ(c.Cds().RecordCount(), 1u);
        EXPECT_EQ(c.GetValCampoInt("numero"), step.expected);
    }
    // From numero 1, Proximo reaches 2; the second Proximo stays at 2, because OrderMax bounds
    // forward moves.
    c.OrderMax = "2";
    c.Proximo();
    c.Proximo();
    EXPECT_EQ(c.GetValCampoInt("numero"), 2);

    // With every row loaded, navigation moves the cursor.
    TSQLController all("pedido", "numero", nullptr, connection_.get(), true, "", true);
    // The cursor order comes from this index, so Ultimo lands on numero 3.
    all.Cds().SetIndexFieldNames("numero");
    all.Ultimo();
    EXPECT_EQ(all.GetValCampoInt("numero"), 3);
    all.Anterior();
    EXPECT_EQ(all.GetValCampoInt("numero"), 2);
    EXPECT_EQ(all.Cds().RecordCount(), 3u);
}

TEST_F(ControllerTest, SavingWithEveryRowLoadedWritesByFlag) {
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "", true);
    DataSet& d = c.Cds();
    ASSERT_TRUE(d.Locate("pedido_id", "P1"));
    c.Editar();
    d["nome"].SetString("um editado");
    d.Post();
    ASSERT_TRUE(d.Locate("pedido_id", "P2"));
    d.Edit();
    d["myflagoperacao"].SetString("D");
    d.Post();
    c.Novo();
    d["pedido_id"].SetString("P4");
    d["numero"].SetInt(4);
    d.Post();
    // One Gravar writes every flagged row: P1's edit, P2's D flag, and the appended P4.
    c.Gravar();
    // P2 is gone from the table itself, not just hidden. P4 was inserted with no name.
    EXPECT_EQ(Table("select pedido_id, nome from pedido order by numero"), "P1|um editado;P3|tres;P4|<null>");
    c.SetFiltroOperacao(false);
    // With the filter off, three rows remain, because P2 left the dataset. Every flag is back to N
    // after the save.
    EXPECT_EQ(d.RecordCount(), 3u);
    for (d.First(); !d.Eof(); d.Next()) EXPECT_EQ(d["myflagoperacao"].AsString(), "N");
}

TEST_F(ControllerTest, MasterSavesItsDetailsInOneTransaction) {
    TSQLController master("pedido", "numero", nullptr, connection_.get(), true, "1=0");
    TSQLController detail("pedidoitem", "", nullptr, connection_.get(), true, "1=0");
    // Adding the detail turns off its own transaction, so the master's transaction covers both
    // tables.
    master.AddLista(detail);
    EXPECT_FALSE(detail.UsaTransacao);
    master.Novo();
    master.Cds()["pedido_id"].SetString("P9");
    detail.Novo();
    detail.Cds()["pedidoitem_id"].SetString("I9");
    detail.Cds()["pedido_id"].SetString("P9");
    // The detail's insert fails (a key already stored): the master's insert goes too.
    detail.Cds()["pedidoitem_id"].SetString("I1");
    // I1 is already stored, so the detail insert fails and the whole save throws.
    EXPECT_THROW(master.Gravar(), DatabaseError);
    // The master's P9 insert was rolled back with the failed detail.
    EXPECT_EQ(Table("select count(*) from pedido where pedido_id = 'P9'"), "0");
    // With a fresh item key, the same pending records save together.
    detail.Cds()["pedidoitem_id"].SetString("I9");
    master.Gravar();
    EXPECT_EQ(Table("select p.pedido_id, i.pedidoitem_id from pedido p join pedidoitem i using (pedido_id)"
                    " where p.pedido_id = 'P9'"),
              "P9|I9");
}

TEST_F(ControllerTest, SoftDeleteWithJustificationCascadesAndAudit) {
    // The platform answers Yes to the delete confirmation and records every dialog. The text
    // prompt supplies the justification.
    auto platform = std::make_shared<AnsweringPlatform>();
    SetDialogPlatform(platform);
    SetCurrentUserId("U1");
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "pedido_id in ('P2', 'P3')");
    c.IDModulo = 7;
    // Deleting a pedido also flags the pedidoitem rows that share its pedido_id, and each one is
    // audited by its own key.
    c.AddCascade("pedido_id", "pedidoitem", "pedidoitem_id");
    ASSERT_TRUE(c.Cds().Locate("pedido_id", "P2"));

    struct Case {
        const char* name;
        const char* justification;
        const char* pedido_flags;
        size_t rows_left;
    };
    // The first justification is 15 characters only with its spaces; trimmed it is "curta", so
    // nothing changes. The second is trimmed before it is stored, as the audit row shows.
    const Case cases[] = {
        {"short justification", "   curta       ", "P1|0;P2|0;P3|0", 2},
        {"accepted", "  pedido lançado em duplicidade ", "P1|0;P2|1;P3|0", 1},
    };
    for (const Case& k : cases) {
        platform->shown.clear();
        SetTextPrompt([&](std::string_view caption, std::string_view prompt, std::string_view) {
            EXPECT_EQ(caption, "Justificativa de ação");
            EXPECT_EQ(prompt, "Justificativa");
            return std::string(k.justification);
        });
        c.Excluir();
        EXPECT_EQ(Table("select pedido_id, flagexcluido from pedido order by 1"), k.pedido_flags) << k.name;
        EXPECT_EQ(c.Cds().RecordCount(), k.rows_left) << k.name;
        ASSERT_GE(platform->shown.size(), 1u);
        // In both cases the confirmation is the first dialog; the short case adds a warning after
        // it.
        EXPECT_EQ(platform->shown[0], "Confirmar: Deseja realmente excluir este registro ?");
    }
    EXPECT_EQ(platform->shown.size(), 1u);  // no warning the second time
    EXPECT_EQ(Table("select pedidoitem_id, flagexcluido from pedidoitem order by 1"), "I1|1;I2|1;I3|0");
    // There is one audit row for the pedido and one per cascaded item. Each has the user, module
    // 7, table, key column, id, trimmed justification, a timestamp and a 36-character id.
    EXPECT_EQ(Table("select usuario_id, idmodulo, tabela, campochave, id, justificativa, datahora is not null,"
                    " length(auditoriaexclusao_id) from auditoriaexclusao order by tabela, id"),
              "U1|7|pedido|pedido_id|P2|pedido lançado em duplicidade|1|36;"
              "U1|7|pedidoitem|pedidoitem_id|I1|pedido lançado em duplicidade|1|36;"
              "U1|7|pedidoitem|pedidoitem_id|I2|pedido lançado em duplicidade|1|36");
}

TEST_F(ControllerTest, SoftDeleteWarnsOnAShortJustificationAndHeadlessAsksNothingOfTheUser) {
    auto platform = std::make_shared<AnsweringPlatform>();
    SetDialogPlatform(platform);
    // "curta" is 5 characters, under the 15-character minimum.
    SetTextPrompt([](std::string_view, std::string_view, std::string_view) { return std::string("curta"); });
    TSQLController c("pedido", "numero", nullptr, connection_.get(), true, "pedido_id = 'P1'");
    c.Excluir();
    // Two dialogs are shown: the confirmation, then the warning.
    ASSERT_EQ(platform->shown.size(), 2u);
    EXPECT_EQ(platform->shown[1], "Aviso: A justificativa para exclusão deve ter no mínimo 15 caracteres");

    // Without a desktop the confirmation answers its default (not Yes): nothing happens.
    SetDialogPlatform(nullptr);
    SetTextPrompt(nullptr);
    c.Excluir();
    EXPECT_EQ(Table("select flagexcluido from pedido where pedido_id = 'P1'"), "0");
    EXPECT_EQ(c.Cds().RecordCount(), 1u);
    EXPECT_EQ(Table("select count(*) from auditoriaexclusao"), "0");
}

}  // namespace
}  // namespace zelto
