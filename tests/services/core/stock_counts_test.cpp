// Processing stock counts through real HTTP on the demo store: the gates and
// their exact texts, the stock fixed at the count's finish, the recount
// occurrence and its items, the daily-position branch of the checked route,
// a failure that leaves the count as it was, a user id its column cannot
// hold, and two tills processing one count at once.
//
// The demo count CONT-0001 (finished 2025-03-10 18:00) has the items cola
// (system 40, counted 48), guarana (30, 30) and X-BURGUER (10, 9); the
// movements give cola 50 in, 2 out before the finish and 5 out after it,
// guarana 30 in, X-BURGUER 12 in and 2 out. The tests process copies of it
// (ids "G1-...") in a company of their own with the same movements, removed
// after each test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/session/shared_connection.h"
#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kCount = "00000072-0000-0000-0000-000000000001";
constexpr const char* kBruno = "00000003-0000-0000-0000-000000000002";

constexpr const char* kNotFound = R"({"success":3,"message":"Ocorrência não disponível no servidor principal."})";
constexpr const char* kWrongPurpose =
    R"({"success":3,"message":"Esse tipo de ocorrência não pode ser processada na loja."})";
constexpr const char* kNotFinished = R"({"success":2,"message":"Ocorrência não finalizada ."})";
constexpr const char* kAlreadyProcessed = R"({"success":0,"message":"Ocorrência já processada."})";

constexpr const char* kProcess = "/zelto/core/processarcontagem/";
constexpr const char* kChecked = "/zelto/core/getocorrencia/processarcontagem/";
constexpr const char* kRecompute = "/zelto/core/calcularestoqueocorrencia/";

// The company the copies belong to, with the demo movements and daily
// position of the demo store's company copied into its own stock (the test
// server's fixture has companies of its own).
constexpr const char* kStockRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome) values ('G1-PES', 'G1P', 'LOJA G1');
insert into empresa (empresa_id, pessoa_id, estoque_id, flagexcluido) values ('G1-EMP', 'G1-PES', 'G1-EST', '0');
insert into estoquelancamento (estoquelancamento_id, produto_id, estoque_id, empresa_id, quantidade, flagentradasaida,
  datahora) select replace(estoquelancamento_id, '00000074', 'G1-MOV-'), produto_id, 'G1-EST', 'G1-EMP', quantidade, flagentradasaida,
  datahora from estoquelancamento where empresa_id = '9093BBCA-39BC-40D2-859F-17E1FC18B726';
insert into tmp_estoque_dia (produto_id, estoque_id, empresa_id, quantidade) select produto_id, 'G1-EST', 'G1-EMP',
  quantidade from tmp_estoque_dia where empresa_id = '9093BBCA-39BC-40D2-859F-17E1FC18B726';
)SQL";

class StockCountsTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        Sql(kStockRows);
    }
    static void TearDownTestSuite() {
        Sql("delete from tmp_estoque_dia where empresa_id = 'G1-EMP'");
        Sql("delete from estoquelancamento where empresa_id = 'G1-EMP'");
        Sql("delete from empresa where empresa_id = 'G1-EMP'");
        Sql("delete from pessoa where pessoa_id = 'G1-PES'");
    }

    void TearDown() override {
        Sql("drop trigger if exists g1_fail_insert");
        Sql("drop trigger if exists g1_fail_update");
        Sql("delete from estoqueprocessamento where estoqueprocessamento_id like 'G1-%'");
        Sql("delete from ocorrenciaprodutoitem where ocorrenciaproduto_id in (select ocorrenciaproduto_id from "
            "ocorrenciaproduto where ocorrenciaproduto_id like 'G1-%' or tabela_id like 'G1-%')");
        Sql("delete from ocorrenciaproduto where ocorrenciaproduto_id like 'G1-%' or tabela_id like 'G1-%'");
    }

    // A copy "G1-<tag>" of the demo count with its items "G1-<tag>-<n>";
    // `changes` are set on the copy ("flagfinalidade = '1'").
    static std::string CopyCount(const std::string& tag, const std::string& changes = "") {
        const std::string id = "G1-" + tag;
        Sql("insert into ocorrenciaproduto (ocorrenciaproduto_id, codigo, numero, nome, empresa_id, pessoa_id, "
            "usuario_id, flagfinalidade, flagfinalizada, datafinalizada, finalizada_usuario_id, flagprocessada, "
            "obs, datacadastro, flagexcluido) select '" + id + "', '" + id + "', numero, nome, 'G1-EMP', pessoa_id, "
            "usuario_id, flagfinalidade, flagfinalizada, datafinalizada, finalizada_usuario_id, flagprocessada, "
            "obs, datacadastro, flagexcluido from ocorrenciaproduto where ocorrenciaproduto_id = '" + kCount + "'");
        Sql("insert into ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, codigo, "
            "nome, flagcoletor, numero_item, complemento, obsitem, quantidadeestoque, quantidade, "
            "quantidadeinformada) select concat('" + id + "-', numero_item), '" + id + "', produto_id, codigo, nome, "
            "flagcoletor, numero_item, complemento, obsitem, quantidadeestoque, quantidade, quantidadeinformada "
            "from ocorrenciaprodutoitem where ocorrenciaproduto_id = '" + kCount + "'");
        if (!changes.empty())
            Sql("update ocorrenciaproduto set " + changes + " where ocorrenciaproduto_id = '" + id + "'");
        return id;
    }

    // The route's path for the occurrence (the processing routes with the user).
    static std::string Path(const char* route, const std::string& id) {
        return route + id + (route == std::string(kRecompute) ? "" : std::string("/") + kBruno);
    }

    static void SetItem(const std::string& id, int numero_item, const std::string& columns) {
        Sql("update ocorrenciaprodutoitem set " + columns + " where ocorrenciaproduto_id = '" + id +
            "' and numero_item = " + std::to_string(numero_item));
    }

    // The items' system quantities in item order: "48.0000,30.0000,10.0000".
    static std::string StockOf(const std::string& id) {
        return Scalar("select group_concat(quantidadeestoque order by numero_item) from ocorrenciaprodutoitem "
                      "where ocorrenciaproduto_id = '" + id + "'");
    }
    static std::string RecountsOf(const std::string& id) {
        return Scalar("select count(*) from ocorrenciaproduto where tabela_id = '" + id + "'");
    }
    // What processing changes on a count: its flags, links and item quantities.
    static std::string StateOf(const std::string& id) {
        return Scalar("select concat_ws('|', coalesce(flagprocessada,'-'), coalesce(dataprocessada,'-'), "
                      "coalesce(processada_usuario_id,'-'), coalesce(tabela,'-'), coalesce(tabela_id,'-')) "
                      "from ocorrenciaproduto where ocorrenciaproduto_id = '" + id + "'") +
               "|" + StockOf(id) + "|" + RecountsOf(id);
    }

};


// The gates, in their order, answer their fixed texts byte for byte and write
// nothing; a recompute asks only that the occurrence exists and is finished.
TEST_F(StockCountsTest, GatesAnswerTheirTextsAndWriteNothing) {
    CopyCount("RET-OPEN", "flagfinalidade = '1', flagfinalizada = '0'");
    CopyCount("OPEN-DONE", "flagfinalizada = '0', flagprocessada = '1'");
    CopyCount("NULLS", "flagfinalidade = null, flagfinalizada = null");
    CopyCount("DELETED", "flagexcluido = '1'");  // finished, not processed
    struct Case {
        const char* route;
        std::string id;
        const char* reply;
    } cases[] = {
        {kProcess, "NAO-EXISTE", kNotFound},
        {kProcess, "00000072-0000-0000-0000-000000000002", kWrongPurpose},
        {kProcess, "00000072-0000-0000-0000-000000000003", kNotFinished},
        {kProcess, "00000072-0000-0000-0000-000000000004", kAlreadyProcessed},
        {kProcess, "G1-RET-OPEN", kWrongPurpose},  // purpose before finish
        {kProcess, "G1-OPEN-DONE", kNotFinished},  // finish before processed
        {kProcess, "G1-NULLS", kWrongPurpose},
        {kChecked, "NAO-EXISTE", kNotFound},
        {kChecked, "00000072-0000-0000-0000-000000000002", kWrongPurpose},
        {kChecked, "00000072-0000-0000-0000-000000000003", kNotFinished},
        {kChecked, "00000072-0000-0000-0000-000000000004", kAlreadyProcessed},
        {kChecked, "G1-OPEN-DONE", kNotFinished},
        {kRecompute, "NAO-EXISTE", kNotFound},
        {kRecompute, "00000072-0000-0000-0000-000000000003", kNotFinished},
        {kRecompute, "G1-OPEN-DONE", kNotFinished},
        {kRecompute, "G1-NULLS", kNotFinished},
        // A deleted count is no longer there: processing it would open its recount already deleted.
        {kProcess, "G1-DELETED", kNotFound},
        {kChecked, "G1-DELETED", kNotFound},
        {kRecompute, "G1-DELETED", kNotFound},
    };
    const std::string all_before = Scalar(
        "select concat(count(*), '/', sum(coalesce(flagprocessada,'0')='1'), '/', coalesce(max(dataprocessada),'-')) "
        "from ocorrenciaproduto");
    const std::string items_before =
        Scalar("select concat(count(*), '/', sum(quantidadeestoque)) from ocorrenciaprodutoitem");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + c.id);
        EXPECT_EQ(GetText(Path(c.route, c.id)), c.reply);
    }
    EXPECT_EQ(Scalar("select concat(count(*), '/', sum(coalesce(flagprocessada,'0')='1'), '/', "
                     "coalesce(max(dataprocessada),'-')) from ocorrenciaproduto"),
              all_before);
    EXPECT_EQ(Scalar("select concat(count(*), '/', sum(quantidadeestoque)) from ocorrenciaprodutoitem"), items_before);
}

// Processing fixes each item's stock as the movements before the finish give
// it (entries positive, exits negative; items without any keep theirs) and
// opens a recount with the items whose counted quantity differs.
TEST_F(StockCountsTest, ProcessingFixesTheStockAtTheFinishAndCopiesTheDivergentItems) {
    struct Case {
        const char* tag;
        const char* finish;
        const char* burger_counted;
        const char* stock;      // after processing, in item order
        const char* divergent;  // codes of the recount's items
    } cases[] = {
        {"MID", "2025-03-10 18:00:00", "9", "48.0000,30.0000,10.0000", "12-345"},
        {"ALL-MATCH", "2025-03-10 18:00:00", "10", "48.0000,30.0000,10.0000", "<null>"},
        {"BEFORE-ALL", "2025-03-01 07:00:00", "9", "40.0000,30.0000,10.0000", "000001,12-345"},
        {"AFTER-ALL", "2025-03-12 00:00:00", "9", "43.0000,30.0000,10.0000", "000001,12-345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string id = CopyCount(c.tag, std::string("datafinalizada = '") + c.finish + "'");
        SetItem(id, 3, std::string("quantidadeinformada = ") + c.burger_counted);
        const json reply = json::parse(GetText(kProcess + id + "/" + kBruno));
        ASSERT_EQ(reply["success"], 1) << reply.dump();
        EXPECT_EQ(StockOf(id), c.stock);
        const std::string recount = reply["data"]["ocorrenciaproduto"][0]["ocorrenciaproduto_id"];
        EXPECT_EQ(Scalar("select group_concat(codigo order by numero_item) from ocorrenciaprodutoitem where "
                         "ocorrenciaproduto_id = '" + recount + "'"),
                  c.divergent);
        EXPECT_EQ(reply["data"]["ocorrenciaprodutoitem"].size(),
                  std::string(c.divergent) == "<null>" ? 0u : std::string(c.divergent) == "12-345" ? 1u : 2u);
        EXPECT_EQ(RecountsOf(id), "1");
    }
}

// The reply and the rows: the recount first (purpose 7, unfinished, linked to
// the count, code + "-A", the asking user), then the count (processed and
// linked to the recount), then the recount's items (expected: the counted
// quantity; counted: empty; ids from the database's uuid()).
TEST_F(StockCountsTest, ProcessingOpensTheRecountLinkedBothWays) {
    const std::string id = CopyCount("MAIN");
    const std::string before = Scalar("select now()");
    const json reply = json::parse(GetText(kProcess + id + "/" + kBruno));
    ASSERT_EQ(reply["success"], 1) << reply.dump();
    EXPECT_EQ(reply["metadata"], json::parse(R"({"ocorrenciaproduto":[],"ocorrenciaprodutoitem":[]})"));
    const json& rows = reply["data"]["ocorrenciaproduto"];
    ASSERT_EQ(rows.size(), 2u);
    const json& recount = rows[0];
    const json& counted = rows[1];
    const std::string recount_id = recount["ocorrenciaproduto_id"];
    EXPECT_EQ(recount_id.size(), 36u);
    EXPECT_EQ(recount["codigo"], id + "-A");
    EXPECT_EQ(recount["flagfinalidade"], "7");
    EXPECT_EQ(recount["flagfinalizada"], "0");
    EXPECT_EQ(recount["flagprocessada"], "0");
    EXPECT_EQ(recount["tabela"], "ocorrenciaproduto");
    EXPECT_EQ(recount["tabela_id"], id);
    EXPECT_EQ(recount["usuario_id"], kBruno);
    EXPECT_TRUE(recount["processada_usuario_id"].is_null());
    EXPECT_TRUE(recount["finalizada_usuario_id"].is_null());
    EXPECT_EQ(recount["log"], "Recontagem de itens divergentes");
    EXPECT_EQ(recount["datafinalizada"], "2025-03-10T18:00:00.000");
    EXPECT_EQ(recount["dataprocessada"], counted["dataprocessada"]);
    EXPECT_EQ(recount["empresa_id"], "G1-EMP");

    EXPECT_EQ(counted["ocorrenciaproduto_id"], id);
    EXPECT_EQ(counted["flagprocessada"], "1");
    EXPECT_EQ(counted["processada_usuario_id"], kBruno);
    EXPECT_EQ(counted["tabela"], "ocorrenciaproduto");
    EXPECT_EQ(counted["tabela_id"], recount_id);
    EXPECT_EQ(counted["usuario_id"], "00000003-0000-0000-0000-000000000001");
    EXPECT_FALSE(counted["dataprocessada"].is_null());

    const json& items = reply["data"]["ocorrenciaprodutoitem"];
    ASSERT_EQ(items.size(), 1u);
    const std::string item_id = items[0]["ocorrenciaprodutoitem_id"];
    EXPECT_EQ(item_id.size(), 36u);
    EXPECT_EQ(item_id.find_first_of("ABCDEF"), std::string::npos) << item_id;
    EXPECT_EQ(items[0]["ocorrenciaproduto_id"], recount_id);
    EXPECT_EQ(items[0]["codigo"], "12-345");
    EXPECT_EQ(items[0]["nome"], "X-BURGUER");
    EXPECT_EQ(items[0]["flagcoletor"], "0");
    EXPECT_EQ(items[0]["numero_item"], 3);
    EXPECT_EQ(items[0]["obsitem"], "Conferir validade");
    EXPECT_EQ(items[0]["quantidadeestoque"], 10);
    EXPECT_EQ(items[0]["quantidade"], 9);
    EXPECT_TRUE(items[0]["quantidadeinformada"].is_null());

    // The rows as stored; the recount's creation time is the database's.
    EXPECT_EQ(Scalar("select concat_ws('|', flagfinalidade, tabela, tabela_id, codigo) from ocorrenciaproduto "
                     "where ocorrenciaproduto_id = '" + recount_id + "'"),
              "7|ocorrenciaproduto|" + id + "|" + id + "-A");
    EXPECT_EQ(Scalar("select datacadastro >= '" + before + "' from ocorrenciaproduto where ocorrenciaproduto_id = '" +
                     recount_id + "'"),
              "1");
    EXPECT_EQ(Scalar("select tabela_id from ocorrenciaproduto where ocorrenciaproduto_id = '" + id + "'"), recount_id);

    // Once processed, never again.
    EXPECT_EQ(GetText(kProcess + id + "/" + kBruno), kAlreadyProcessed);
    EXPECT_EQ(GetText(kChecked + id + "/" + kBruno), kAlreadyProcessed);
    EXPECT_EQ(RecountsOf(id), "1");
}

// The checked route marks the count processed without a recount; its stock
// comes from the daily position when the last processing run came after the
// last movement and before the finish, else from the movements.
TEST_F(StockCountsTest, CheckedProcessingTakesTheDailyPositionWhenItIsNewer) {
    struct Case {
        const char* tag;
        bool processing_run;
        const char* stock;
        int cola;
    } cases[] = {
        {"MOVES", false, "43.0000,30.0000,10.0000", 43},  // cola: 50 in, 2 and 5 out
        {"DAILY", true, "48.0000,30.0000,10.0000", 48},   // the daily position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string id = CopyCount(c.tag, "datafinalizada = now()");
        if (c.processing_run)
            Sql("insert into estoqueprocessamento (estoqueprocessamento_id, datahora) values ('G1-RUN', "
                "now() - interval 1 minute)");
        const json reply = json::parse(GetText(kChecked + id + "/" + kBruno));
        Sql("delete from estoqueprocessamento where estoqueprocessamento_id like 'G1-%'");
        ASSERT_EQ(reply["success"], 1) << reply.dump();
        EXPECT_EQ(StockOf(id), c.stock);
        ASSERT_EQ(reply["data"]["ocorrenciaproduto"].size(), 1u);
        const json& counted = reply["data"]["ocorrenciaproduto"][0];
        EXPECT_EQ(counted["flagprocessada"], "1");
        EXPECT_EQ(counted["processada_usuario_id"], kBruno);
        EXPECT_TRUE(counted["tabela_id"].is_null());
        EXPECT_EQ(reply["metadata"]["ocorrenciaproduto"][0]["name"], "ocorrenciaproduto_id");
        EXPECT_EQ(reply["metadata"]["ocorrenciaprodutoitem"][0]["name"], "ocorrenciaprodutoitem_id");
        ASSERT_EQ(reply["data"]["ocorrenciaprodutoitem"].size(), 3u);
        EXPECT_EQ(reply["data"]["ocorrenciaprodutoitem"][0]["quantidadeestoque"], c.cola);
        EXPECT_EQ(RecountsOf(id), "0");
    }
}

// A recompute fixes the quantities of any finished occurrence, processed or
// not and of any purpose, and changes nothing else.
TEST_F(StockCountsTest, RecomputeFixesTheQuantitiesOfAnyFinishedOccurrence) {
    const std::string id = CopyCount("RECALC", "flagfinalidade = '1', flagprocessada = '1'");
    const std::string flags = Scalar("select concat_ws('|', flagfinalidade, flagprocessada) from ocorrenciaproduto "
                                     "where ocorrenciaproduto_id = '" + id + "'");
    EXPECT_EQ(GetText(kRecompute + id), R"({"success":1})");
    EXPECT_EQ(StockOf(id), "48.0000,30.0000,10.0000");
    EXPECT_EQ(Scalar("select concat_ws('|', flagfinalidade, flagprocessada) from ocorrenciaproduto where "
                     "ocorrenciaproduto_id = '" + id + "'"),
              flags);
    EXPECT_EQ(RecountsOf(id), "0");
}

// A failure past the gates rolls back everything the run wrote (stock, flags,
// the recount) and answers status 0 with the message, as valid JSON even
// when the message holds quotes; once the cause is gone the count processes.
TEST_F(StockCountsTest, AFailureLeavesTheCountUntouched) {
    Sql("create trigger g1_fail_insert before insert on ocorrenciaprodutoitem for each row begin "
        "if new.nome = 'G1 FALHA INS' then signal sqlstate '45000' set message_text = 'forced \"failure\"'; "
        "end if; end");
    Sql("create trigger g1_fail_update before update on ocorrenciaprodutoitem for each row begin "
        "if new.nome = 'G1 FALHA UPD' and new.quantidadeestoque <> old.quantidadeestoque then signal sqlstate '45000' set message_text = 'forced \"failure\"'; "
        "end if; end");
    struct Case {
        const char* route;
        const char* tag;
        const char* marker;
        int item;  // the item that carries it
        const char* name;
    } cases[] = {
        // The last write: the divergent X-BURGUER's copy into the recount.
        {kProcess, "FAIL-RECOUNT", "G1 FALHA INS", 3, "X-BURGUER"},
        // The cola's new quantity, written after the processed mark.
        {kChecked, "FAIL-CHECKED", "G1 FALHA UPD", 1, "REFRIGERANTE COLA 2L"},
        {kRecompute, "FAIL-RECALC", "G1 FALHA UPD", 1, "REFRIGERANTE COLA 2L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string id = CopyCount(c.tag);
        SetItem(id, c.item, std::string("nome = '") + c.marker + "'");
        const std::string before = StateOf(id);
        const std::string path = Path(c.route, id);
        const json reply = json::parse(GetText(path));
        EXPECT_EQ(reply, json::parse(R"({"success":0,"message":"forced \"failure\""})"));
        EXPECT_EQ(StateOf(id), before);
        EXPECT_EQ(Scalar("select count(*) from ocorrenciaproduto where codigo = '" + id + "-A'"), "0");

        SetItem(id, c.item, std::string("nome = '") + c.name + "'");
        EXPECT_EQ(json::parse(GetText(path))["success"], 1);
        EXPECT_EQ(StockOf(id), "48.0000,30.0000,10.0000");
    }
}

// The user a run names is stored on the count as it comes: a user id wider
// than its column would be stored cut, naming another user. Such a run is
// refused with the failure answer before anything is read or written; the
// count then processes with the user's real id.
TEST_F(StockCountsTest, AUserIdPastItsColumnIsRefusedAndWritesNothing) {
    const std::string wide = std::string(kBruno) + "X";  // 37 characters: cut, it would be Bruno
    const std::string wider = std::string(kBruno) + std::string(24, '9');
    struct Case {
        const char* route;
        const char* tag;
        std::string usuario_id;
        const char* reply;
    } cases[] = {
        {kProcess, "WIDE", wide, R"({"success":0,"message":"\"usuario_id\" tem 37 caracteres; a coluna guarda 36"})"},
        {kChecked, "WIDE-CHK", wide,
         R"({"success":0,"message":"\"usuario_id\" tem 37 caracteres; a coluna guarda 36"})"},
        {kProcess, "WIDER", wider, R"({"success":0,"message":"\"usuario_id\" tem 60 caracteres; a coluna guarda 36"})"},
        {kChecked, "WIDER-CHK", wider,
         R"({"success":0,"message":"\"usuario_id\" tem 60 caracteres; a coluna guarda 36"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + c.tag);
        const std::string id = CopyCount(c.tag);
        const std::string before = StateOf(id);
        EXPECT_EQ(json::parse(GetText(c.route + id + "/" + c.usuario_id)), json::parse(c.reply));
        EXPECT_EQ(StateOf(id), before);

        const json reply = json::parse(GetText(c.route + id + "/" + kBruno));
        EXPECT_EQ(reply["success"], 1) << reply.dump();
        EXPECT_EQ(Scalar("select processada_usuario_id from ocorrenciaproduto where ocorrenciaproduto_id = '" + id +
                         "'"),
                  kBruno);
    }
}

// The checked route reads its times on the service-wide connection; while
// that is down the run fails as a whole and the count stays as it was.
TEST_F(StockCountsTest, CheckedProcessingNeedsTheServiceWideConnection) {
    const std::string id = CopyCount("NO-SHARED");
    const std::string before = StateOf(id);
    DisconnectSharedConnection();
    const std::string body = GetText(kChecked + id + "/" + kBruno);
    OpenSharedConnection();
    const json reply = json::parse(body);
    EXPECT_EQ(reply["success"], 0) << body;
    EXPECT_FALSE(std::string(reply["message"]).empty()) << body;
    EXPECT_EQ(StateOf(id), before);
    EXPECT_EQ(json::parse(GetText(kChecked + id + "/" + kBruno))["success"], 1);
}

// Tills processing one count at the same moment: one processes it, the
// others get the "already processed" text, and there is at most one recount.
// In every other round the back office deletes the count meanwhile: either
// the count was processed before, or nothing is processed. A recount never
// opens deleted.
TEST_F(StockCountsTest, ParallelProcessingsGiveOneRecount) {
    constexpr int kRounds = 4;
    constexpr int kTills = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string id = CopyCount("PAR" + std::to_string(round));
        const bool deleting = round % 2 == 1;
        std::atomic<int> ready{0};
        std::vector<std::string> replies(kTills);
        std::vector<std::thread> tills;
        for (int t = 0; t < kTills; ++t)
            tills.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kTills) std::this_thread::yield();
                if (deleting && t == 0) {
                    Sql("update ocorrenciaproduto set flagexcluido = '1' where ocorrenciaproduto_id = '" + id + "'");
                    return;
                }
                // Both routes take part: either may be the one that processes.
                const char* route = t % 3 == 2 ? kChecked : kProcess;
                replies[static_cast<size_t>(t)] = Get(route + id + "/" + kBruno).body;
            });
        for (std::thread& till : tills) till.join();
        int processed = 0;
        for (size_t t = deleting ? 1 : 0; t < replies.size(); ++t) {
            const std::string& reply = replies[t];
            if (reply == kAlreadyProcessed || (deleting && reply == kNotFound)) continue;
            EXPECT_EQ(json::parse(reply)["success"], 1) << reply;
            ++processed;
        }
        if (deleting) {
            EXPECT_LE(processed, 1);
        } else {
            EXPECT_EQ(processed, 1);
        }
        EXPECT_LE(std::stoi(RecountsOf(id)), processed);  // the checked route opens no recount
        EXPECT_EQ(Scalar("select count(*) from ocorrenciaproduto where tabela_id = '" + id +
                         "' and coalesce(flagexcluido, '0') = '1'"),
                  "0");
        EXPECT_EQ(Scalar("select count(*) from ocorrenciaprodutoitem i inner join ocorrenciaproduto o on "
                         "(o.ocorrenciaproduto_id = i.ocorrenciaproduto_id) where o.tabela_id = '" + id + "'"),
                  RecountsOf(id));
        if (processed == 1) {
            EXPECT_EQ(StockOf(id), "48.0000,30.0000,10.0000");
        }
    }
}

}  // namespace
}  // namespace zelto::test
