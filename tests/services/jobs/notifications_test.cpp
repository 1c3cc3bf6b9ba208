// The employee app's chat and alert lists through real HTTP: which messages
// a user sees, in which order, and how many.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Each test starts from the same ten notification rows and one picture-less sender, added in SetUp
// and removed by their JN- prefix in TearDown, so one test's rows never reach the next.
class JobsNotificationsTest : public JobsTest {
protected:
    // Every row but 67 is stamped now(), yet 67's old date does not move it in either list: both
    // order by integracao, not by date.
    void SetUp() override {
        // A sender whose person has no picture.
        Sql("insert into pessoa (pessoa_id, codigo, nome, imagem_id) values ('JN-P1', 'JN0001', 'Sem Foto', null)");
        // Message 63 comes from this user, so the lists must fall back to the placeholder image
        // when the sender's person has a null imagem_id.
        Sql("insert into usuario (usuario_id, pessoa_id, nome, login, flagexcluido) values"
            " ('JN-U1', 'JN-P1', 'Semfoto', 'semfoto', '0')");
        // Bruno's messages, written out of order: 61, 62, 63, 67, 68 and 69 are
        // his unread ones; 64 has no read mark, 65 is read, 66 is between
        // others, 70 he sent to a user that no longer exists.
        Sql("insert into notificacao (notificacao_id, integracao, datacadastro, datamensagem, mensagem,"
            " destinatario_usuario_id, remetente_usuario_id, flaglida) values"
            " ('JN-69', 69, now(), now(), 'sexta', 'U-BRU', 'U-ANA', '0'),"
            " ('JN-61', 61, now(), now(), 'primeira', 'U-BRU', 'U-ANA', '0'),"
            " ('JN-62', 62, now(), now(), 'resposta <b>', 'U-ANA', 'U-BRU', '0'),"
            " ('JN-63', 63, now(), now(), 'sem foto', 'U-BRU', 'JN-U1', '0'),"
            " ('JN-64', 64, now(), now(), 'sem marca', 'U-BRU', 'U-ANA', null),"
            " ('JN-65', 65, now(), now(), 'lida', 'U-BRU', 'U-ANA', '1'),"
            " ('JN-66', 66, now(), now(), 'de outros', 'U-OBR', 'U-ANA', '0'),"
            " ('JN-67', 67, '2025-03-01', '2025-03-01', 'antiga', 'U-BRU', 'U-ANA', '0'),"
            " ('JN-68', 68, now(), now(), 'quinta', 'U-BRU', 'U-ANA', '0'),"
            " ('JN-70', 70, now(), now(), 'sem destino', 'U-SUMIU', 'U-BRU', '0')");
    }
    void TearDown() override {
        // Only JN- ids are removed, in the reverse of SetUp's order; rows the tests name without
        // that prefix stay in place.
        Sql("delete from notificacao where notificacao_id like 'JN-%'");
        Sql("delete from usuario where usuario_id like 'JN-%'");
        Sql("delete from pessoa where pessoa_id like 'JN-%'");
    }

    static HttpAnswer List(const std::string& route, const std::string& token) {
        // The token goes into the form body without URL encoding, which the plain tokens used here
        // allow; an empty token still sends the field as token=.
        return Post("/zelto/jobs/" + route, "Content-Type: application/x-www-form-urlencoded\r\n", "token=" + token);
    }

    // One column of every row of data.<name>, as text.
    static std::vector<std::string> Column(const json& reply, const std::string& name, const std::string& column) {
        std::vector<std::string> values;
        for (const json& row : reply["data"][name]) {
            const json& value = row[column];
            // Non-string values are written as their JSON text, so integracao sent as the number
            // 61 or as the string "61" both read "61"; the comparisons below do not tell the two
            // apart.
            values.push_back(value.is_string() ? value.get<std::string>() : value.dump());
        }
        return values;
    }
};

// Of Bruno's rows, 64 (null read mark), 65 (read) and 66 (someone else's) are dropped, while 62,
// which Bruno sent, stays: the chat shows both directions.
TEST_F(JobsNotificationsTest, ChatListsEveryUnreadMessageOldestFirst) {
    const HttpAnswer answer = List("getnotificacaochat", "TOK-BRU");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
    const json reply = json::parse(answer.body);
    EXPECT_EQ(reply["success"], 1);
    EXPECT_FALSE(reply.contains("metadata"));
    // 70 is left out: the chat names both users.
    EXPECT_EQ(Column(reply, "notify", "integracao"), (std::vector<std::string>{"61", "62", "63", "67", "68", "69"}));
    // Only 62 is on the right, the one listed message Bruno sent; those he received are on the
    // left.
    EXPECT_EQ(Column(reply, "notify", "leftright"),
              (std::vector<std::string>{"left", "right", "left", "left", "left", "left"}));
    // 62 carries Bruno's own image id as sender; 63 gets semimagem because JN-U1's person has no
    // picture.
    EXPECT_EQ(Column(reply, "notify", "imagem_remetente"),
              (std::vector<std::string>{"IMG-ANA", "IMG-VAZIA", "semimagem", "IMG-ANA", "IMG-ANA", "IMG-ANA"}));

    // Despite its name, index 1 is message 62, where Bruno is the sender, so the recipient fields
    // carry Ana; its text comes back with <b> unescaped.
    const json& first = reply["data"]["notify"][1];
    EXPECT_EQ(first["nome_destinatario"], "Ana");
    EXPECT_EQ(first["nome_remetente"], "Bruno");
    EXPECT_EQ(first["imagem_destinatario"], "IMG-ANA");
    EXPECT_EQ(first["mensagem"], "resposta <b>");
    EXPECT_EQ(first["notificacao_id"], "JN-62");
    EXPECT_EQ(first["flagexcluido"], "0");
}

// Alerts run newest first by integracao and stop at five, cutting 62 and 61. Unlike the chat, 70
// is kept though its recipient is gone, and user and img name the sender, so 70 shows Bruno.
TEST_F(JobsNotificationsTest, AlertsListTheFiveNewestUnreadMessages) {
    const json reply = json::parse(List("getnotificacaoalert", "TOK-BRU").body);
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(Column(reply, "list", "id"), (std::vector<std::string>{"70", "69", "68", "67", "63"}));
    EXPECT_EQ(Column(reply, "list", "user"), (std::vector<std::string>{"Bruno", "Ana", "Ana", "Ana", "Semfoto"}));
    EXPECT_EQ(Column(reply, "list", "img"),
              (std::vector<std::string>{"IMG-VAZIA", "IMG-ANA", "IMG-ANA", "IMG-ANA", "semimagem"}));
    EXPECT_EQ(Column(reply, "list", "text"),
              (std::vector<std::string>{"sem destino", "sexta", "quinta", "antiga", "sem foto"}));
    EXPECT_EQ(reply["data"]["list"][0].size(), 4u);  // id, user, img, text
}

TEST_F(JobsNotificationsTest, AUserWithoutUnreadMessagesIsAnsweredNoData) {
    Sql("insert into usuario (usuario_id, pessoa_id, nome, login, flagexcluido) values"
        " ('JN-U2', 'JN-P1', 'Quieto', 'quieto', '0')");
    // The token row is deleted at the end of the test because TearDown clears only notificacao,
    // usuario and pessoa; EXPECT failures do not stop the test, so the delete still runs.
    Sql(SessionTokenRowsSql({{"JN-TOK2", "JN-U2", "", "ZeltoWeb", "curdate() - interval 30 day"}}));
    for (const char* route : {"getnotificacaochat", "getnotificacaoalert"}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(List(route, "JN-TOK2").body, "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
    }
    Sql("delete from usuariosessaotoken where usuariosessaotoken_id = 'JN-TOK2'");
}

TEST_F(JobsNotificationsTest, RefusedTokensAnswerSessionExpired) {
    for (const char* route : {"getnotificacaochat", "getnotificacaoalert"}) {
        for (const char* token : {"", "TOK-NENHUM", "TOK-SEMUSUARIO", "TOK-DEL"}) {
            SCOPED_TRACE(std::string(route) + " " + token);
            const HttpAnswer answer = List(route, token);
            // Refusals still come back as status 200 with a plain-text body, not JSON, so the body
            // is compared whole.
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, "Sessão expirada");
        }
    }
}

}  // namespace
}  // namespace zelto::test
