// Delivery manifests and reports through real HTTP: collecting a manifest,
// asking for it again, the ids that are no manifest, whom a collected
// manifest is filed under, the reports stored together or not at all, the
// device's open deliveries and its company's CNPJ.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Fixture rows all carry the prefix JF-, so TearDown can clear them with like patterns; tests also
// lean on demo rows such as P-BRU, P-ANA, E1, TOK-ANA and the products PR-COCA and PR-XBUR, which
// they only read or reference.
class JobsFieldDeliveryTest : public JobsTest {
protected:
    // Device JF-AP1 belongs to P-BRU in company E1 and JF-AP2 belongs to no person in company
    // JF-E; tests tell the device apart by its IMEI in the URL, not by the aparelho id.
    void SetUp() override {
        // Bruno's phone; a collector of the company JF-E registered to nobody.
        Sql("insert into aparelho (aparelho_id, imei, nome, pessoa_id, empresa_id, flagexcluido) values"
            " ('JF-AP1', 'JF-IMEI-1', 'CELULAR BRUNO', 'P-BRU', 'E1', '0'),"
            " ('JF-AP2', 'JF-IMEI-2', 'COLETOR', null, 'JF-E', '0')");
        // Company JF-E's person carries the CNPJ that the CNPJ test expects back for JF-IMEI-2.
        Sql("insert into pessoa (pessoa_id, codigo, nome, cnpj) values ('JF-PE', '000090', 'LOJA JF',"
            " '12.345.678/0001-90')");
        Sql("insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome) values"
            " ('JF-E', 'JF-PE', '90', 'LOJA JF')");
        // JF-ROM1 is a kind 20 occurrence with flagretirado '0', the uncollected manifest most
        // tests collect.
        AddManifest("JF-ROM1", "20", "0");
        // Item 2 is inserted before item 1, so the collect test's check that the first item
        // returned is JF-ROM1-I1 shows the reply does not simply follow insert order.
        Sql("insert into ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id,"
            " numero_item, quantidade) values ('JF-ROM1-I2', 'JF-ROM1', 'PR-COCA', 2, 6),"
            " ('JF-ROM1-I1', 'JF-ROM1', 'PR-XBUR', 1, 1)");
    }
    // Children are deleted before the rows they point at: items before their occurrence and
    // companies before their person.
    void TearDown() override {
        // The trigger is dropped first, so a failure test that stopped before dropping it cannot
        // make later inserts into deviceextrainfo fail.
        Sql("drop trigger if exists jf_falha_posicao");
        Sql("delete from ocorrenciaprodutoitem where ocorrenciaproduto_id like 'JF-%'");
        Sql("delete from ocorrenciaproduto where ocorrenciaproduto_id like 'JF-%'");
        Sql("delete from controleentrega where controleentrega_id like 'JF-%'");
        Sql("delete from controleentregaarquivo where controleentregaarquivo_id like 'JF-%'");
        Sql("delete from deviceextrainfo where deviceextrainfo_id like 'JF-%'");
        Sql("delete from aparelho where aparelho_id like 'JF-%'");
        // Only outcomes above 900 are removed: the open-deliveries test adds 901 and 902, while
        // the outcomes 1 to 4 the tests expect stay.
        Sql("delete from razaodeentrega where razaodeentrega_id > 900");
        Sql("delete from empresa where empresa_id like 'JF-%'");
        Sql("delete from pessoa where pessoa_id like 'JF-%'");
    }

    // A stock occurrence of the kind given, to deliver order JF-PED to P-ANA.
    static void AddManifest(const std::string& id, const std::string& kind, const std::string& collected,
                            const std::string& deleted = "0") {
        // An empty collected string becomes SQL null for flagretirado, any other value is quoted;
        // values are pasted into the SQL text, so callers pass plain ids without quotes.
        Sql("insert into ocorrenciaproduto (ocorrenciaproduto_id, codigo, nome, empresa_id, pessoa_id,"
            " flagfinalidade, tabela, tabela_id, obs, flagretirado, flagexcluido) values ('" + id + "', 'ROM-77',"
            " 'Romaneio de Entrega', 'E1', 'P-ANA', '" + kind + "', 'pedido', 'JF-PED', 'Entregar cedo', " +
            (collected.empty() ? "null" : "'" + collected + "'") + ", '" + deleted + "')");
    }

    // Both the IMEI (or a session token) and the manifest id travel as path segments; no body is
    // sent.
    static HttpAnswer Collect(const std::string& imei, const std::string& romaneio) {
        return Get("/zelto/jobs/controleentrega/get/" + imei + "/" + romaneio, "");
    }

    // The parts are wrapped as {"data": parts}, serialised and URL-encoded into the form field
    // data.
    static HttpAnswer Report(const json& data) {
        return Post("/zelto/jobs/controleentrega/put/", "Content-Type: application/x-www-form-urlencoded\r\n",
                    "data=" + UrlEncoded(json({{"data", data}}).dump()));
    }

    // Joins ten values with '|'; concat_ws skips nulls, so a null field shifts later ones left.
    // The last two are 1/0 flags: no device info row linked, and created today. Example:
    // "P-BRU|JF-PED|Entregar cedo|0|ROM-77|E1|P-ANA|2|1|1" reads owner P-BRU, order JF-PED, zero
    // pictures, number ROM-77, outcome 2, no device info, created today.
    static std::string Delivery(const std::string& id) {
        return Scalar("select concat_ws('|', usuario_id, pedido_id, obs, imagem_qtd, numero, empresa_id, pessoa_id,"
                      " razaodeentrega_id, deviceextrainfo_id is null, date(datacadastro) = curdate())"
                      " from controleentrega where controleentrega_id = '" + id + "'");
    }
    // Table and condition are pasted into the SQL; the count comes back as text, hence comparisons
    // with "0" and "1".
    static std::string Count(const std::string& table, const std::string& where) {
        return Scalar("select count(*) from " + table + " where " + where);
    }
};

TEST_F(JobsFieldDeliveryTest, CollectingWritesTheDeliveryRowAndAskingAgainWritesNothing) {
    const HttpAnswer first = Collect("JF-IMEI-1", "JF-ROM1");
    ASSERT_EQ(first.status, 200);
    const json reply = json::parse(first.body);
    std::vector<std::string> members;
    // ordered_json keeps the reply's member order, so this checks the order of the keys as well as
    // their names.
    for (const auto& member : reply.items()) members.push_back(member.key());
    EXPECT_EQ(members, (std::vector<std::string>{"metadata", "data", "success", "message"}));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(reply["message"], "Romaneio coletado.");
    EXPECT_TRUE(reply["metadata"].contains("controleentrega"));
    const json& row = reply["data"]["controleentrega"].at(0);
    EXPECT_EQ(row["controleentrega_id"], "JF-ROM1");
    // A freshly collected manifest gets delivery outcome 2.
    EXPECT_EQ(row["razaodeentrega_id"], 2);
    EXPECT_EQ(row["numero"], "ROM-77");
    EXPECT_EQ(reply["data"]["ocorrenciaprodutoitem"].size(), 2u);
    EXPECT_EQ(reply["data"]["ocorrenciaprodutoitem"][0]["ocorrenciaprodutoitem_id"], "JF-ROM1-I1");
    // Filed under the person of the registered device.
    EXPECT_EQ(Delivery("JF-ROM1"), "P-BRU|JF-PED|Entregar cedo|0|ROM-77|E1|P-ANA|2|1|1");
    // Collecting also marks the occurrence: flagretirado becomes 1 and dataretirado today.
    EXPECT_EQ(Scalar("select concat(flagretirado, '|', dataretirado = curdate()) from ocorrenciaproduto"
                     " where ocorrenciaproduto_id = 'JF-ROM1'"),
              "1|1");

    // Delivered since; asked again, the manifest answers the row as it is now.
    Sql("update controleentrega set razaodeentrega_id = 1 where controleentrega_id = 'JF-ROM1'");
    // A past date makes it visible whether the second collect rewrites the occurrence.
    Sql("update ocorrenciaproduto set dataretirado = '2020-01-02' where ocorrenciaproduto_id = 'JF-ROM1'");
    // The second collect comes from another device, of another company and registered to nobody,
    // yet still gets the manifest.
    const json again = json::parse(Collect("JF-IMEI-2", "JF-ROM1").body);
    EXPECT_EQ(again["success"], 1);
    EXPECT_EQ(again["message"], "Romaneio coletado.");
    EXPECT_EQ(again["data"]["controleentrega"].at(0)["razaodeentrega_id"], 1);
    // The owner stays P-BRU and only the outcome set since changed, so asking again neither
    // refiles nor resets the row.
    EXPECT_EQ(Delivery("JF-ROM1"), "P-BRU|JF-PED|Entregar cedo|0|ROM-77|E1|P-ANA|1|1|1");
    EXPECT_EQ(Scalar("select dataretirado from ocorrenciaproduto where ocorrenciaproduto_id = 'JF-ROM1'"),
              "2020-01-02");
}

// Eight threads collect the same manifest at the same moment; each must get the success message
// and exactly one delivery row, and the stored row must equal a single collection.
TEST_F(JobsFieldDeliveryTest, AManifestCollectedFromSeveralDevicesAtOnceIsCollectedOnce) {
    constexpr int kDevices = 8;
    std::vector<HttpAnswer> answers(kDevices);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector sized beforehand, and all are joined before
    // the answers are read.
    for (int i = 0; i < kDevices; ++i) threads.emplace_back([&, i] { answers[i] = Collect("JF-IMEI-1", "JF-ROM1"); });
    for (std::thread& t : threads) t.join();
    for (const HttpAnswer& answer : answers) {
        EXPECT_EQ(answer.status, 200);
        const json reply = json::parse(answer.body);
        EXPECT_EQ(reply["message"], "Romaneio coletado.");
        EXPECT_EQ(reply["data"]["controleentrega"].size(), 1u);
    }
    EXPECT_EQ(Delivery("JF-ROM1"), "P-BRU|JF-PED|Entregar cedo|0|ROM-77|E1|P-ANA|2|1|1");
}

TEST_F(JobsFieldDeliveryTest, AnIdThatIsNoManifestWritesNothing) {
    // Kind 4 with an empty collected value, so flagretirado is null.
    AddManifest("JF-CONTAGEM", "4", "");
    AddManifest("JF-EXCLUIDO", "20", "0", "1");
    const struct {
        const char* romaneio;
        const char* reply;
    } cases[] = {
        {"JF-NENHUM", "{\"success\":0,\"message\":\"Romaneio n\\u00e3o encontrado\"}"},
        {"JF-CONTAGEM", "{\"success\":0,\"message\":\"Romaneio n\\u00e3o encontrado\"}"},
        {"JF-EXCLUIDO", "{\"success\":0,\"message\":\"Romaneio n\\u00e3o encontrado\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.romaneio);
        const HttpAnswer answer = Collect("JF-IMEI-1", c.romaneio);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.reply);
    }
    // An empty manifest number (a query field wins over the path's).
    EXPECT_EQ(Get("/zelto/jobs/controleentrega/get/JF-IMEI-1/JF-ROM1?romaneio=", "").body,
              "{\"success\":0,\"message\":\"Informe o c\\u00f3digo de romaneio\"}");
    // No refusal may write: no JF- delivery row exists and no JF- occurrence is marked collected,
    // JF-ROM1 included.
    EXPECT_EQ(Count("controleentrega", "controleentrega_id like 'JF-%'"), "0");
    EXPECT_EQ(Count("ocorrenciaproduto", "ocorrenciaproduto_id like 'JF-%' and flagretirado = '1'"), "0");
}

// The owner stored for a collected manifest is the registered device's person, else the user of a
// live session token passed as the IMEI, else null.
TEST_F(JobsFieldDeliveryTest, ADeviceTheStoreNeverRegisteredIsKnownByItsSessionToken) {
    const struct {
        const char* imei;
        const char* owner;  // the stored usuario_id
    } cases[] = {
        {"JF-IMEI-1", "P-BRU"},   // a registered device: its person
        {"TOK-ANA", "U-ANA"},     // a session token: its user
        {"TOK-DEL", "<null>"},    // a deleted user's token: nobody
        {"JF-IMEI-9", "<null>"},  // neither
        {"JF-IMEI-2", "<null>"},  // registered to nobody
    };
    // A fresh manifest per case, JF-DONO-1 to JF-DONO-5, keeps one case's collection from
    // answering for the next.
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "JF-DONO-" + std::to_string(++n);
        SCOPED_TRACE(std::string(c.imei) + " " + id);
        AddManifest(id, "20", "");
        EXPECT_EQ(json::parse(Collect(c.imei, id).body)["success"], 1);
        EXPECT_EQ(Scalar("select coalesce(usuario_id, '<null>') from controleentrega where controleentrega_id = '" +
                         id + "'"),
                  c.owner);
    }
}

// Batteries at or above 100, as a number or as the string "100", are stored as 99; 98 is kept and
// a JSON null stays null.
TEST_F(JobsFieldDeliveryTest, AReportStoresItsThreePartsWithTheBatteryBelowAHundred) {
    const struct {
        json battery;
        const char* stored;
    } cases[] = {{100, "99"}, {150, "99"}, {98, "98"}, {"100", "99"}, {nullptr, "<null>"}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "JF-REL-" + std::to_string(++n);
        SCOPED_TRACE(id + " " + c.battery.dump());
        // A full report has three parts: the delivery as an object, its files as an array and the
        // device position as an object; myflagoperacao "I" marks the row as new.
        const json data = {
            {"controleentrega", {{"controleentrega_id", id}, {"aparelho_id", "JF-AP1"}, {"razaodeentrega_id", 1},
                                 {"nomerecebedor", "MARIA"}, {"myflagoperacao", "I"}}},
            {"controleentregaarquivo", json::array({{{"controleentregaarquivo_id", id + "-A"},
                                                     {"controleentrega_id", id},
                                                     {"nomearquivo", "foto.jpg"}}})},
            {"deviceextrainfo", {{"deviceextrainfo_id", id + "-P"}, {"imei", "JF-IMEI-1"},
                                 {"batterypercent", c.battery}}}};
        const HttpAnswer answer = Report(data);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "{\"success\":1}");
        EXPECT_EQ(Scalar("select concat(razaodeentrega_id, nomerecebedor) from controleentrega"
                         " where controleentrega_id = '" + id + "'"),
                  "1MARIA");
        EXPECT_EQ(Count("controleentregaarquivo", "controleentrega_id = '" + id + "'"), "1");
        // coalesce turns a stored null into '<null>' so the null case compares as text.
        EXPECT_EQ(Scalar("select coalesce(batterypercent, '<null>') from deviceextrainfo"
                         " where deviceextrainfo_id = '" + id + "-P'"),
                  c.stored);
    }
}

// Devices reporting one new delivery at once: every report is stored (by
// key), one row per part is left.
TEST_F(JobsFieldDeliveryTest, ParallelReportsOfOneNewDeliveryAllSucceed) {
    // Sixteen devices send the same ids at once with different receiver names and batteries; all
    // must answer success and each table must hold one row, whichever report won.
    constexpr int kDevices = 16;
    std::vector<HttpAnswer> answers(kDevices);
    std::vector<std::thread> devices;
    for (int i = 0; i < kDevices; ++i) {
        devices.emplace_back([&, i] {
            answers[i] = Report({{"controleentrega", {{"controleentrega_id", "JF-PAR"}, {"razaodeentrega_id", 1},
                                                      {"nomerecebedor", "R" + std::to_string(i)}}},
                                 {"controleentregaarquivo", json::array({{{"controleentregaarquivo_id", "JF-PAR-A"},
                                                                          {"controleentrega_id", "JF-PAR"}}})},
                                 {"deviceextrainfo", {{"deviceextrainfo_id", "JF-PAR-P"}, {"batterypercent", i}}}});
        });
    }
    for (std::thread& device : devices) device.join();
    for (const HttpAnswer& answer : answers) EXPECT_EQ(answer.body, "{\"success\":1}");
    // The like 'R%' match accepts any one of the sixteen receiver names.
    EXPECT_EQ(Count("controleentrega", "controleentrega_id = 'JF-PAR' and nomerecebedor like 'R%'"), "1");
    EXPECT_EQ(Count("controleentregaarquivo", "controleentregaarquivo_id = 'JF-PAR-A'"), "1");
    EXPECT_EQ(Count("deviceextrainfo", "deviceextrainfo_id = 'JF-PAR-P'"), "1");
}

// A delivery part sent as null or as an empty object is skipped while the position part is still
// stored.
TEST_F(JobsFieldDeliveryTest, APartTheReportLeavesOutIsSkipped) {
    for (const json& absent : {json(nullptr), json::object()}) {
        SCOPED_TRACE(absent.dump());
        // Deleting the position first makes the count of 1 prove this iteration's report inserted
        // it.
        Sql("delete from deviceextrainfo where deviceextrainfo_id = 'JF-SO-P'");
        const json data = {{"controleentrega", absent},
                           {"deviceextrainfo", {{"deviceextrainfo_id", "JF-SO-P"}, {"batterypercent", 40}}}};
        EXPECT_EQ(Report(data).body, "{\"success\":1}");
        EXPECT_EQ(Count("deviceextrainfo", "deviceextrainfo_id = 'JF-SO-P'"), "1");
    }
    // Only the delivery, without the position.
    EXPECT_EQ(Report({{"controleentrega", {{"controleentrega_id", "JF-SO-C"}}}}).body, "{\"success\":1}");
    EXPECT_EQ(Count("controleentrega", "controleentrega_id = 'JF-SO-C'"), "1");
    // The empty part must not have produced a delivery row with a null or empty id.
    EXPECT_EQ(Count("controleentrega", "controleentrega_id is null or controleentrega_id = ''"), "0");
}

// The trigger fails only the insert of the last part, the position; the earlier delivery update
// and file insert must be undone with it.
TEST_F(JobsFieldDeliveryTest, AFailureInTheLastPartLeavesNothingOfTheReport) {
    // The delivery exists beforehand with obs 'antes' and no outcome, so an update that survived
    // the failure would show.
    Sql("insert into controleentrega (controleentrega_id, aparelho_id, obs) values ('JF-FALHA', 'JF-AP1', 'antes')");
    Sql("create trigger jf_falha_posicao before insert on deviceextrainfo for each row begin"
        " if new.deviceextrainfo_id = 'JF-FALHA-P' then"
        " signal sqlstate '45000' set message_text = 'falha de teste'; end if; end");
    const json data = {
        {"controleentrega", {{"controleentrega_id", "JF-FALHA"}, {"obs", "depois"}, {"razaodeentrega_id", 1}}},
        {"controleentregaarquivo",
         json::array({{{"controleentregaarquivo_id", "JF-FALHA-A"}, {"controleentrega_id", "JF-FALHA"}}})},
        {"deviceextrainfo", {{"deviceextrainfo_id", "JF-FALHA-P"}, {"batterypercent", 50}}}};
    // The failed report answers HTTP 500 instead of a success body.
    EXPECT_EQ(Report(data).status, 500);
    EXPECT_EQ(Scalar("select concat(obs, '|', coalesce(razaodeentrega_id, '<null>')) from controleentrega"
                     " where controleentrega_id = 'JF-FALHA'"),
              "antes|<null>");
    EXPECT_EQ(Count("controleentregaarquivo", "controleentregaarquivo_id = 'JF-FALHA-A'"), "0");

    // With the trigger gone the same payload is stored completely, showing the refusal came only
    // from the trigger.
    Sql("drop trigger jf_falha_posicao");
    EXPECT_EQ(Report(data).body, "{\"success\":1}");
    EXPECT_EQ(Scalar("select obs from controleentrega where controleentrega_id = 'JF-FALHA'"), "depois");
    EXPECT_EQ(Count("controleentregaarquivo", "controleentregaarquivo_id = 'JF-FALHA-A'"), "1");
}

// An id wider than its column is refused, never cut: cut, a 40-character id
// would land on the delivery whose id is its first 36 characters.
TEST_F(JobsFieldDeliveryTest, AnIdPastItsColumnIsRefusedNotCut) {
    // Nine prefix characters plus 27 X's give exactly 36.
    const std::string other = "JF-LARGO-" + std::string(27, 'X');  // 36 characters
    Sql("insert into controleentrega (controleentrega_id, obs) values ('" + other + "', 'intacto')");
    // Forty characters; cut to 36 this id would equal the existing row's and overwrite its obs.
    const json wide_delivery = {{"controleentrega", {{"controleentrega_id", other + "YYYY"}, {"obs", "outro"}}}};
    // Here the delivery id is fine but the file names a 37-character delivery.
    const json wide_file = {{"controleentrega", {{"controleentrega_id", "JF-LARGO-C"}}},
                            {"controleentregaarquivo", json::array({{{"controleentregaarquivo_id", "JF-LARGO-A"},
                                                                     {"controleentrega_id", other + "Y"}}})}};
    const struct {
        json data;
        const char* error;
    } cases[] = {
        {wide_delivery, "\"controleentrega_id\" tem 40 caracteres; a coluna guarda 36"},
        {wide_file, "\"controleentrega_id\" tem 37 caracteres; a coluna guarda 36"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.dump());
        const HttpAnswer refused = Report(c.data);
        EXPECT_EQ(refused.status, 500);
        EXPECT_NE(refused.body.find(c.error), std::string::npos) << refused.body;
    }
    // The 36-character row still holds 'intacto', and no other JF-LARGO row carries an obs.
    EXPECT_EQ(Scalar("select group_concat(obs) from controleentrega where controleentrega_id like 'JF-LARGO%'"),
              "intacto");
    EXPECT_EQ(Count("controleentregaarquivo", "controleentregaarquivo_id = 'JF-LARGO-A'"), "0");
}

// A number its column cannot hold is refused, never stored as another value:
// rounded, 2.6 would be the delivery outcome 3; clamped, 3000000000 pictures
// would be 2147483647. The demo store's delivery stays as it was.
TEST_F(JobsFieldDeliveryTest, ANumberItsColumnCannotHoldIsRefused) {
    // A demo delivery, read first so each refused case can be compared against it.
    const std::string id = "00000082-0000-0000-0000-000000000001";
    const std::string before = Delivery(id);
    ASSERT_FALSE(before.empty());
    const struct {
        json razao;
        json imagens;
        // The first case has both fields bad and expects the outcome's error, so the outcome is
        // checked first; the string "2.6" gets a different message than the number 2.6.
        const char* error;
    } cases[] = {
        {2.6, 3000000000LL, "2.6 is not a whole number (field 'razaodeentrega_id')"},
        {2.6, 3, "2.6 is not a whole number (field 'razaodeentrega_id')"},
        {"2.6", 3, "'2.6' is not a valid integer value (field 'razaodeentrega_id')"},
        {2, 3000000000LL, "\"imagem_qtd\" vale 3000000000; a coluna int"},
        {2, -3000000000LL, "\"imagem_qtd\" vale -3000000000; a coluna int"},
    };
    for (const auto& c : cases) {
        const json data = {{"controleentrega",
                            {{"controleentrega_id", id}, {"razaodeentrega_id", c.razao}, {"imagem_qtd", c.imagens}}},
                           {"controleentregaarquivo", json::array({{{"controleentregaarquivo_id", "JF-NUM-A"},
                                                                    {"controleentrega_id", id}}})}};
        SCOPED_TRACE(data.dump());
        const HttpAnswer refused = Report(data);
        EXPECT_EQ(refused.status, 500);
        EXPECT_NE(refused.body.find(c.error), std::string::npos) << refused.body;
        // After each refusal the demo delivery is unchanged and no file row was added.
        EXPECT_EQ(Delivery(id), before);
        EXPECT_EQ(Count("controleentregaarquivo", "controleentregaarquivo_id = 'JF-NUM-A'"), "0");
    }
}

// myflagoperacao "D" on both parts is applied as an update: the outcome becomes 3 and the file
// name changes, and both rows remain.
TEST_F(JobsFieldDeliveryTest, ARowStateFromTheDeviceNeverDeletes) {
    Sql("insert into controleentrega (controleentrega_id, aparelho_id, obs) values ('JF-D', 'JF-AP1', 'aberta')");
    Sql("insert into controleentregaarquivo (controleentregaarquivo_id, controleentrega_id, nomearquivo) values"
        " ('JF-D-A', 'JF-D', 'antes.jpg')");
    const json data = {
        {"controleentrega", {{"controleentrega_id", "JF-D"}, {"razaodeentrega_id", 3}, {"myflagoperacao", "D"}}},
        {"controleentregaarquivo", json::array({{{"controleentregaarquivo_id", "JF-D-A"},
                                                 {"controleentrega_id", "JF-D"},
                                                 {"nomearquivo", "depois.jpg"},
                                                 {"myflagoperacao", "D"}}})}};
    EXPECT_EQ(Report(data).body, "{\"success\":1}");
    EXPECT_EQ(Scalar("select razaodeentrega_id from controleentrega where controleentrega_id = 'JF-D'"), "3");
    EXPECT_EQ(Scalar("select nomearquivo from controleentregaarquivo where controleentregaarquivo_id = 'JF-D-A'"),
              "depois.jpg");
}

TEST_F(JobsFieldDeliveryTest, TheDeviceListsItsOpenDeliveriesAndTheOutcomesInUse) {
    // Outcome 901 is live (flagexcluido null) and 902 is deleted.
    Sql("insert into razaodeentrega (razaodeentrega_id, codigo, nome, flagexcluido) values"
        " (901, '91', 'RECUSADO', null), (902, '92', 'VELHO', '1')");
    // For JF-AP1 only the two rows without an outcome are open; JF-ENTREGUE has outcome 1 and
    // JF-OUTRO belongs to the other device. The newer one is inserted first, so the expected order
    // is not insert order.
    Sql("insert into controleentrega (controleentrega_id, datacadastro, aparelho_id, razaodeentrega_id) values"
        " ('JF-ABERTA2', '2025-03-02 10:00:00', 'JF-AP1', null),"
        " ('JF-ABERTA1', '2025-03-01 10:00:00', 'JF-AP1', null),"
        " ('JF-ENTREGUE', '2025-03-01 11:00:00', 'JF-AP1', 1),"
        " ('JF-OUTRO', '2025-03-01 12:00:00', 'JF-AP2', null)");
    const json reply = json::parse(Get("/zelto/jobs/controleentrega/getentregas/JF-IMEI-1", "").body);
    EXPECT_EQ(reply["success"], 1);
    std::vector<std::string> deliveries;
    for (const json& row : reply["data"]["controleentrega"]) deliveries.push_back(row["controleentrega_id"]);
    EXPECT_EQ(deliveries, (std::vector<std::string>{"JF-ABERTA1", "JF-ABERTA2"}));
    std::vector<int> reasons;
    for (const json& row : reply["data"]["razaodeentrega"]) reasons.push_back(row["razaodeentrega_id"]);
    EXPECT_EQ(reasons, (std::vector<int>{1, 2, 3, 901}));  // 4 and 902 are deleted
    EXPECT_TRUE(reply["metadata"].contains("razaodeentrega"));

    // An unregistered IMEI still succeeds, with an empty delivery array.
    const json none = json::parse(Get("/zelto/jobs/controleentrega/getentregas/JF-IMEI-9", "").body);
    EXPECT_EQ(none["success"], 1);
    EXPECT_EQ(none["data"]["controleentrega"], json::array());
}

// The answer is the bare CNPJ text, not JSON, with status 200 even when it is empty.
TEST_F(JobsFieldDeliveryTest, TheDeviceAsksForItsCompanysCnpj) {
    const struct {
        const char* imei;
        const char* body;
    } cases[] = {
        {"JF-IMEI-2", "12.345.678/0001-90"},
        {"JF-IMEI-1", ""},  // company E1's person has no CNPJ
        {"JF-IMEI-9", ""},  // not registered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imei);
        const HttpAnswer answer = Get("/zelto/jobs/getidpacotecarga/" + std::string(c.imei), "");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.body);
    }
}

}  // namespace
}  // namespace zelto::test
