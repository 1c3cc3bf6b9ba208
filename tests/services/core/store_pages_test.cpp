// The store programs' lookups through the core endpoint: an app's version,
// addresses by CEP, print layouts, today's remote releases and the
// pre-sales waiting at the checkout. The rows are the tests' own ("G3S-").
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using nlohmann::json;

constexpr const char* kRows = R"SQL(
insert into versaosistema (nome, versao, flagexcluido) values ('G3SApp', '1.0', '0'), ('G3SApp', '1.1', null),
 ('G3SApp', '2.0-apagada', '1'), ('G3SOutro', '9.9', '0');
insert into enderecos (enderecos_id, cep, endereco, cidade, uf) values ('G3S-CEP1', '99999-123', 'Praça da Sé', 'São Paulo', 'SP');
insert into layout (layout_id, iddocumento, nome, template, flagprincipal) values
 ('G3S-LAY1', 'G3SDOC', 'Cupom', concat('Cupom nº {numero}', char(13), char(10), '<b>Total</b>'), '1'),
 ('G3S-LAY2', 'G3SDOC', 'Cupom 2', null, null);
insert into pessoa (pessoa_id, codigo, nome) values ('G3S-PE1', 'G3S1', 'LOJA G3S'), ('G3S-PE2', 'G3S2', 'CLIENTE G3S');
insert into empresa (empresa_id, pessoa_id, flagobrigarcheckout, flagexcluido) values
 ('G3S-E1', 'G3S-PE1', '1', '0'), ('G3S-E2', 'G3S-PE1', null, '0');
insert into usuario (usuario_id, pessoa_id, codigo, login, flagexcluido) values ('G3S-U1', 'G3S-PE2', 'G3S1', 'g3s', '0');
insert into liberacaoremota (liberacaoremota_id, usuario_id, empresa_id, datahora, mensagem, mensagemoperador) values
 ('G3S-LR1', 'G3S-U1', 'G3S-E1', curdate(), 'Desconto "20%"', null),
 ('G3S-LR2', 'G3S-U1', 'G3S-E1', curdate() - interval 1 second, 'Ontem', null);
insert into prevenda (prevenda_id, numero, empresa_id, pessoa_id, flagconferido, flagprocessado, flagexcluido, flagcancelado)
values ('G3S-PV1', 'G3S0003', 'G3S-E1', 'G3S-PE2', '1', null, null, null),
       ('G3S-PV2', 'G3S0002', 'G3S-E1', null, '0', null, null, null),
       ('G3S-PV3', 'G3S0001', 'G3S-E2', null, null, '0', '0', '0'),
       ('G3S-PV4', 'G3S0004', 'G3S-E2', null, null, '1', null, null),
       ('G3S-PV5', 'G3S0005', 'G3S-E2', null, null, null, '1', null),
       ('G3S-PV6', 'G3S0006', 'G3S-E2', null, null, null, null, '1');
)SQL";

constexpr const char* kCleanup = R"SQL(
delete from versaosistema where nome like 'G3S%';
delete from enderecos where enderecos_id like 'G3S-%';
delete from layout where layout_id like 'G3S-%';
delete from pessoa where pessoa_id like 'G3S-%';
delete from empresa where empresa_id like 'G3S-%';
delete from usuario where usuario_id like 'G3S-%';
delete from liberacaoremota where liberacaoremota_id like 'G3S-%';
delete from prevenda where prevenda_id like 'G3S-%';
)SQL";

class CoreStorePagesTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        LoadOwnRows(kCleanup, kRows);
    }
    static void TearDownTestSuite() { Sql(kCleanup); }

    // Column() of this suite's own rows only (the store's rows are left out).
    static std::vector<std::string> OwnColumn(const json& reply, const char* name, const char* key) {
        std::vector<std::string> out;
        for (const std::string& value : Column(reply, name, key))
            if (value.starts_with("G3S")) out.push_back(value);
        return out;
    }
};

// The envelope of no rows: "success" 0 with its message, no "data".
::testing::AssertionResult IsNoData(const std::string& body) {
    json reply = json::parse(body);
    if (reply["success"] == 0 && reply["message"] == "Nenhum dado encontrado" && !reply.contains("data"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << body.substr(0, 200);
}

TEST_F(CoreStorePagesTest, AppVersionIsTheNewestNotDeletedOfThatApp) {
    const std::string newest = Scalar("select max(id) from versaosistema where nome = 'G3SApp' and versao = '1.1'");
    json reply = json::parse(GetText("/zelto/core/versaosistema?app=G3SApp"));
    EXPECT_EQ(reply["success"], 1);
    ASSERT_EQ(reply["data"]["versaosistema"].size(), 1u);
    EXPECT_EQ(std::to_string(reply["data"]["versaosistema"][0]["id"].get<int>()), newest);
    EXPECT_EQ(reply["data"]["versaosistema"][0]["versao"], "1.1");
    EXPECT_TRUE(reply.contains("metadata"));
    // An app without versions, or none named: the empty envelope.
    EXPECT_TRUE(IsNoData(GetText("/zelto/core/versaosistema?app=G3SNada")));
    EXPECT_TRUE(IsNoData(GetText("/zelto/core/versaosistema")));
}

TEST_F(CoreStorePagesTest, CepIsLookedUpAsGiven) {
    HttpAnswer answer = Get("/zelto/core/getcep/99999-123", "application/json");
    ASSERT_EQ(answer.status, 200);
    json reply = json::parse(answer.body);
    EXPECT_EQ(reply["data"]["cep"][0]["endereco"], "Praça da Sé");
    EXPECT_TRUE(reply.contains("metadata"));
    EXPECT_EQ(Get("/zelto/core/getcep/99999-123", "").status, 200);
    // No digit cleaning: the same CEP without its dash is another text.
    EXPECT_TRUE(IsNoData(GetText("/zelto/core/getcep/99999123")));
}

TEST_F(CoreStorePagesTest, LayoutsAndTheirTemplate) {
    json reply = json::parse(GetText("/zelto/core/listalayouts/G3SDOC"));
    ASSERT_EQ(reply["data"]["layout"].size(), 2u);
    for (const json& row : reply["data"]["layout"]) {
        EXPECT_EQ(row["flag"], "0");
        EXPECT_EQ(row.size(), 12u);
    }
    EXPECT_EQ(reply["data"]["layout"][0]["template"], "Cupom nº {numero}\r\n<b>Total</b>");
    EXPECT_TRUE(IsNoData(GetText("/zelto/core/listalayouts/G3SNADA")));

    // The template goes out as it is stored; a missing layout or template answers an empty body.
    EXPECT_EQ(GetText("/zelto/core/getlayout/G3S-LAY1"), "Cupom nº {numero}\r\n<b>Total</b>");
    EXPECT_EQ(GetText("/zelto/core/getlayout/G3S-LAY2"), "");
    EXPECT_EQ(GetText("/zelto/core/getlayout/G3S-NADA"), "");
}

TEST_F(CoreStorePagesTest, RemoteReleasesFromMidnightToday) {
    json reply = json::parse(GetText("/zelto/core/liberacaoremota"));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_FALSE(reply.contains("metadata"));
    EXPECT_EQ(OwnColumn(reply, "liberacaoremota", "liberacaoremota_id"), std::vector<std::string>{"G3S-LR1"});
    for (const json& row : reply["data"]["liberacaoremota"]) {
        if (row["liberacaoremota_id"] != "G3S-LR1") continue;
        EXPECT_EQ(row["empresa_nome"], "LOJA G3S");
        EXPECT_EQ(row["usuario_login"], "g3s");
        EXPECT_EQ(row["mensagem"], "Desconto \"20%\"");
        EXPECT_EQ(row["mensagemoperador"], nullptr);
    }
}

TEST_F(CoreStorePagesTest, PreSalesWaitingAtTheCheckout) {
    json reply = json::parse(GetText("/zelto/core/prevenda"));
    EXPECT_EQ(reply["success"], 1);
    // Verified, or of a company that does not ask for it; open ones only, by number.
    EXPECT_EQ(OwnColumn(reply, "prevenda", "prevenda_id"), (std::vector<std::string>{"G3S-PV3", "G3S-PV1"}));
    // The pre-sale has a column of that name too: the person's name is the repeat, "nomepessoa_1".
    for (const json& row : reply["data"]["prevenda"])
        if (row["prevenda_id"] == "G3S-PV1") {
            EXPECT_EQ(row["nomepessoa_1"], "CLIENTE G3S");
        }
}

}  // namespace
}  // namespace zelto::test
