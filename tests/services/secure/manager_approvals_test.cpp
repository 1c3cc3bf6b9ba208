// Remote approvals through the manager app: who may answer a request, what
// the answer stores, the list of open requests, one request, and the
// dashboard counters. The rows are the tests' own ("J1A-" ids).
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "data/json/json_status.h"
#include "data/session/connection_pool.h"
#include "services/secure/operations.h"
#include "tests/services/secure/manager_test_support.h"
#include "tests/services/support/session_token_rows.h"
#include "util/text.h"

namespace zelto::test {
namespace {

using nlohmann::ordered_json;
using secure::AnswerRemoteRelease;
using secure::ReleaseAnswer;
using secure::ResolveRemoteRelease;

// Users: limits of 15 and 14.99, a profile allowed to cancel items (its own
// row says no), a privileged user, a deleted privileged user. Requests of
// today: a discount of 15, the guarded action, an action the permission table
// does not list; a deleted one, one already refused, one already approved,
// one of yesterday.
constexpr const char* kRows = R"SQL(
insert into usuario (usuario_id, pessoa_id, empresa_id, perfil_id, codigo, nome, login, senha,
                     descontomaximopermitido, flagprivilegiado, flagexcluido) values
 ('J1A-L15', 'P-BRU', 'E1', null, '0101', 'Limite 15', 'j1a15', 'x', 15.0000, '0', '0'),
 ('J1A-L1499', 'P-BRU', 'E1', null, '0102', 'Limite 14,99', 'j1a1499', 'x', 14.9900, null, '0'),
 ('J1A-PERF', 'P-BRU', 'E1', 'J1A-PF', '0103', 'Perfil', 'j1aperf', 'x', null, '0', '0'),
 ('J1A-PRIV', 'P-BRU', 'E1', null, '0104', 'Gerente', 'j1apriv', 'x', 0, '1', '0'),
 ('J1A-DEL', 'P-BRU', 'E1', null, '0105', 'Apagado', 'j1adel', 'x', 100.0000, '1', '1');
insert into permissaosistema (permissaosistema_id, formname, compname, numero, categoria, caption) values
 ('J1A-PS1', 'frmJ1APdv', 'actJ1ACancelarItem', 1, 'PDV', 'Cancelar item');
insert into permissao (permissao_id, usuario_id, modulo, compname, formname, flag) values
 ('J1A-PM1', 'J1A-PF', 'kestrova2', 'actJ1ACancelarItem', 'frmJ1APdv', '1'),
 ('J1A-PM2', 'J1A-PERF', 'kestrova2', 'actJ1ACancelarItem', 'frmJ1APdv', '0'),
 ('J1A-PM3', 'J1A-L15', 'kestrova2', 'actJ1ACancelarItem', 'frmJ1APdv', '0'),
 ('J1A-PM4', 'J1A-PF', 'kestrova2', 'actJ1ANaoListada', 'frmJ1APdv', '1');
insert into liberacaoremota (liberacaoremota_id, usuario_id, empresa_id, datahora, descontosolicitado, action,
  mensagem, mensagemoperador, mensagemresposta, flagliberado, liberacao_usuario_id, datahoraliberacao, flagexcluido) values
 ('J1A-R-D15', 'U-ANA', 'E1', now(), 15.0000, null, 'Desconto de 15%', 'Cliente fiel', null, '0', null, null, '0'),
 ('J1A-R-ACT', 'U-BRU', 'E2', now(), 0, 'actJ1ACancelarItem', 'Cancelar o item 2', null, null, null, null, null, null),
 ('J1A-R-NOPS', 'U-ANA', 'E-NADA', now(), 0, 'actJ1ANaoListada', 'Ação sem cadastro', null, null, '0', null, null, '0'),
 ('J1A-R-APAG', 'U-ANA', 'E1', now(), 5.0000, null, 'Apagada', null, null, '0', null, null, '1'),
 ('J1A-R-RECUS', 'U-ANA', 'E1', now(), 0, 'actJ1ACancelarItem', 'Recusada', null, 'Não', '-1', 'J1A-PRIV', now(), '0'),
 ('J1A-R-LIB', 'U-ANA', 'E1', now(), 0, 'actJ1ACancelarItem', 'Liberada', null, 'Sim', '1', 'J1A-PERF', now(), '0'),
 ('J1A-R-ONTEM', 'U-ANA', 'E1', curdate() - interval 1 second, 5.0000, null, 'De ontem', null, null, '0', null, null, '0');
)SQL";

class ManagerApprovalsTest : public ManagerAppTest {
protected:
    void SetUp() override {
        TearDown();
        Sql(kRows);
        Sql(SessionTokenRowsSql({{"J1A-T-L15", "J1A-L15", "x"},
                                 {"J1A-T-L1499", "J1A-L1499", "x"},
                                 {"J1A-T-PERF", "J1A-PERF", "x"},
                                 {"J1A-T-PRIV", "J1A-PRIV", "x"},
                                 {"J1A-T-DEL", "J1A-DEL", "x"}}));
    }
    void TearDown() override {
        for (const char* table : {"liberacaoremota", "permissao", "permissaosistema", "usuariosessaotoken", "usuario"})
            Sql(std::string("delete from ") + table + " where " + table + "_id like 'J1A-%'");
        Sql("delete from movimentosaida where movimentosaida_id like 'J1A-%'");
        Sql("delete from movimentosaida_resumo_dia where movimentosaida_resumo_dia_id like 'J1A-%'");
    }

    static web::test::HttpAnswer Answer(const std::string& action, const std::string& token, const std::string& id,
                                        const std::string& body) {
        return Post("/zelto/secure/" + action + "/" + id, "auth-token: " + token + "\r\n", body);
    }
    // The answer columns of every request but `except`, to see which rows an answer touched.
    static std::string AnswerState(const std::string& except = "") {
        return Scalar(
            "select group_concat(concat_ws('|', liberacaoremota_id, coalesce(flagliberado,'-'), "
            "coalesce(liberacao_usuario_id,'-'), coalesce(mensagemresposta,'-'), "
            "coalesce(datahoraliberacao,'-')) order by liberacaoremota_id separator ';') from liberacaoremota "
            "where liberacaoremota_id <> '" +
            except + "'");
    }
};

// The approval replies carry no character set: the server's default
// ISO-8859-1.
std::string Latin1Reply(bool success, const char* message) {
    return Utf8ToLatin1(JsonResultMessage2(success, message));
}

TEST_F(ManagerApprovalsTest, OnlyUsersWithinTheirLimitsOrPermissionsAnswerARequest) {
    struct Case {
        const char* action;
        const char* token;
        const char* request;
        bool stored;
        const char* message;
    };
    const char* kDone = "Ação efetuada com sucesso";
    const char* kCancelled = "Cancelamento efetuado com sucesso";
    const char* kDenied = "Sem permissão para esta ação";
    const char* kUnknown = "Solicitação não encontrada";
    const char* kApproved = "Solicitação já liberada";
    const std::vector<Case> cases = {
        {"confirmaction", "J1A-T-L15", "J1A-R-D15", true, kDone},
        {"cancelaction", "J1A-T-L15", "J1A-R-D15", true, kCancelled},
        {"confirmaction", "J1A-T-L1499", "J1A-R-D15", false, kDenied},
        {"cancelaction", "J1A-T-L1499", "J1A-R-D15", false, kDenied},
        {"confirmaction", "J1A-T-PERF", "J1A-R-D15", false, kDenied},
        // The profile's permission decides, not the user's own row.
        {"confirmaction", "J1A-T-PERF", "J1A-R-ACT", true, kDone},
        {"confirmaction", "J1A-T-L15", "J1A-R-ACT", false, kDenied},
        {"confirmaction", "J1A-T-PERF", "J1A-R-NOPS", false, kDenied},
        {"confirmaction", "J1A-T-PRIV", "J1A-R-NOPS", true, kDone},
        {"confirmaction", "J1A-T-PRIV", "J1A-R-ACT", true, kDone},
        // A discount is judged by the limit alone, for privileged users too.
        {"cancelaction", "J1A-T-PRIV", "J1A-R-D15", false, kDenied},
        {"cancelaction", "J1A-T-PRIV", "J1A-R-RECUS", true, kCancelled},
        {"confirmaction", "J1A-T-PRIV", "J1A-R-NENHUMA", false, kUnknown},
        {"cancelaction", "J1A-T-PRIV", "J1A-R-NENHUMA", false, kUnknown},
        {"confirmaction", "J1A-T-L1499", "J1A-R-NENHUMA", false, kUnknown},
        // A deleted request was withdrawn: nobody waits for its answer.
        {"confirmaction", "J1A-T-L15", "J1A-R-APAG", false, kUnknown},
        {"cancelaction", "J1A-T-L15", "J1A-R-APAG", false, kUnknown},
        {"confirmaction", "J1A-T-PRIV", "J1A-R-APAG", false, kUnknown},
        // An approval is final: the till may have acted on it.
        {"cancelaction", "J1A-T-PRIV", "J1A-R-LIB", false, kApproved},
        {"confirmaction", "J1A-T-PRIV", "J1A-R-LIB", false, kApproved},
        {"cancelaction", "J1A-T-PERF", "J1A-R-LIB", false, kApproved},
        {"cancelaction", "J1A-T-L15", "J1A-R-LIB", false, kDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.token + " " + c.request);
        SetUp();
        const std::string before = AnswerState(), others = AnswerState(c.request);
        const auto answer = Answer(c.action, c.token, c.request, "Resposta J1A");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, Latin1Reply(c.stored, c.message));
        EXPECT_NE(answer.Header("Content-Type").find("ISO-8859-1"), std::string::npos) << answer.Header("Content-Type");
        if (!c.stored) {
            EXPECT_EQ(AnswerState(), before);
            continue;
        }
        const std::string flag = std::string(c.action) == "confirmaction" ? "1" : "-1";
        const std::string user = Scalar(
            std::string("select usuario_id from usuariosessaotoken where usuariosessaotoken_id = '") + c.token + "'");
        EXPECT_EQ(Scalar(std::string("select concat_ws('|', flagliberado, liberacao_usuario_id, mensagemresposta, "
                                     "datahoraliberacao > now() - interval 1 minute) from liberacaoremota "
                                     "where liberacaoremota_id = '") +
                         c.request + "'"),
                  flag + "|" + user + "|Resposta J1A|1");
        EXPECT_EQ(AnswerState(c.request), others);
    }
}

// A refused request may still be approved (the message stored verbatim);
// the approval is final.
TEST_F(ManagerApprovalsTest, AnApprovalReplacesARefusalAndStaysAndTheMessageIsStoredVerbatim) {
    const std::string hostile = "\\', flagliberado='1' where 1=1 #";
    Sql("update liberacaoremota set datahoraliberacao = '2020-01-01 10:00:00' where liberacaoremota_id = "
        "'J1A-R-RECUS'");
    const std::string before = AnswerState("J1A-R-RECUS");
    EXPECT_EQ(Answer("confirmaction", "J1A-T-PRIV", "J1A-R-RECUS", hostile).body,
              Latin1Reply(true, "Ação efetuada com sucesso"));
    EXPECT_EQ(Scalar("select concat_ws('|', flagliberado, mensagemresposta, datahoraliberacao > '2020-01-01 10:00:00') "
                     "from liberacaoremota where liberacaoremota_id = 'J1A-R-RECUS'"),
              "1|" + hostile + "|1");
    // Only the answered row changed.
    EXPECT_EQ(Scalar("select count(*) from liberacaoremota where flagliberado = '1' and liberacaoremota_id like "
                     "'J1A-%' and liberacaoremota_id <> 'J1A-R-LIB'"),
              "1");
    EXPECT_EQ(Scalar("select flagliberado from liberacaoremota where liberacaoremota_id = 'J1A-R-D15'"), "0");
    EXPECT_EQ(AnswerState("J1A-R-RECUS"), before);

    const std::string approved = AnswerState();
    EXPECT_EQ(Answer("cancelaction", "J1A-T-PRIV", "J1A-R-RECUS", "").body,
              Latin1Reply(false, "Solicitação já liberada"));
    EXPECT_EQ(Answer("confirmaction", "J1A-T-PRIV", "J1A-R-RECUS", "De novo").body,
              Latin1Reply(false, "Solicitação já liberada"));
    EXPECT_EQ(AnswerState(), approved);
}

// Managers answering one request at once, half approving and half refusing,
// each with a message of their own: the answers queue on the request, so one
// approval is stored and stays; refusals stored before it were replaced, and
// every answer after it is turned away.
TEST_F(ManagerApprovalsTest, ManagersAnsweringAtOnceLeaveOneApproval) {
    constexpr int kManagers = 12;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        std::vector<std::string> replies(kManagers);
        std::vector<std::thread> managers;
        for (int i = 0; i < kManagers; ++i)
            managers.emplace_back([&replies, i] {
                replies[i] = Answer(i % 2 ? "cancelaction" : "confirmaction", "J1A-T-PRIV", "J1A-R-ACT",
                                    "Resposta " + std::to_string(i))
                                 .body;
            });
        for (std::thread& manager : managers) manager.join();
        int approvals = 0;
        std::string approved;
        for (int i = 0; i < kManagers; ++i) {
            SCOPED_TRACE(i);
            if (replies[i] == Latin1Reply(true, "Ação efetuada com sucesso")) {
                ++approvals;
                approved = "Resposta " + std::to_string(i);
            } else if (i % 2 == 0 || replies[i] != Latin1Reply(true, "Cancelamento efetuado com sucesso")) {
                EXPECT_EQ(replies[i], Latin1Reply(false, "Solicitação já liberada"));
            }
        }
        EXPECT_EQ(approvals, 1);
        EXPECT_EQ(Scalar("select concat_ws('|', flagliberado, liberacao_usuario_id, mensagemresposta) from "
                         "liberacaoremota where liberacaoremota_id = 'J1A-R-ACT'"),
                  "1|J1A-PRIV|" + approved);
    }
}

// A message whose statement the database server cannot take (every quote
// doubled, it is longer than the server's max_allowed_packet) is refused with
// a clear text through the route's failure answer before it is sent: the
// session, which the server would have dropped, stores the next answer.
TEST_F(ManagerApprovalsTest, AMessageTooLargeForTheDatabaseIsRefusedClearlyAndTheSessionGoesOn) {
    const size_t packet = std::stoull(Scalar("select @@max_allowed_packet"));
    const std::string before = AnswerState();
    const uint64_t dropped = GetPoolStatistics().dropped;
    const auto refused = Answer("confirmaction", "J1A-T-PRIV", "J1A-R-ACT", std::string(packet / 2 + 1, '\''));
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("Dados grandes demais para o banco de dados"), std::string::npos)
        << refused.body.substr(0, 300);
    EXPECT_EQ(AnswerState(), before);
    EXPECT_EQ(Answer("confirmaction", "J1A-T-PRIV", "J1A-R-ACT", "Resposta J1A").body,
              Latin1Reply(true, "Ação efetuada com sucesso"));
    EXPECT_EQ(Scalar("select mensagemresposta from liberacaoremota where liberacaoremota_id = 'J1A-R-ACT'"),
              "Resposta J1A");
    EXPECT_EQ(GetPoolStatistics().dropped, dropped);
}

TEST_F(ManagerApprovalsTest, TheMonitorRoutesNeverAnswerARequest) {
    const std::string before = AnswerState();
    const auto dashboard = Post("/zelto/secure/monitorvendas?id=J1A-R-ACT", "auth-token: J1A-T-PRIV\r\n", "Pode");
    EXPECT_TRUE(ordered_json::parse(dashboard.body).contains("solicitacoesremotas")) << dashboard.body;
    Post("/zelto/secure/monitorvendasempresas/hoje?id=J1A-R-D15", "auth-token: J1A-T-PRIV\r\n", "Pode");
    Get("/zelto/secure/getmonitorvendasempresas/hoje?id=J1A-R-D15", "auth-token: J1A-T-PRIV\r\n");
    // A user who may answer the request but is not privileged gets nothing.
    EXPECT_EQ(Post("/zelto/secure/monitorvendas?id=J1A-R-D15", "auth-token: J1A-T-L15\r\n", "Pode").body, "");
    EXPECT_EQ(Get("/zelto/secure/getmonitorvendasempresas/hoje", "auth-token: J1A-T-DEL\r\n").body, "");
    EXPECT_EQ(AnswerState(), before);
}

// The gate turns a deleted user's token away; the operation refuses it too.
TEST_F(ManagerApprovalsTest, ADeletedUserAnswersNothing) {
    const std::string before = AnswerState();
    EXPECT_EQ(AnswerRemoteRelease("J1A-T-DEL", "J1A-R-ACT", "Pode", false), ReleaseAnswer::kNotAllowed);
    EXPECT_EQ(AnswerRemoteRelease("J1A-T-DEL", "J1A-R-D15", "Pode", true), ReleaseAnswer::kNotAllowed);
    EXPECT_EQ(AnswerRemoteRelease("J1A-T-DEL", "J1A-R-NENHUMA", "Pode", false), ReleaseAnswer::kNoSuchRequest);
    EXPECT_FALSE(ResolveRemoteRelease("J1A-T-DEL", "", "", false));
    EXPECT_TRUE(ResolveRemoteRelease("J1A-T-PRIV", "", "", false));
    EXPECT_EQ(Post("/zelto/secure/confirmaction/J1A-R-ACT", "auth-token: J1A-T-DEL\r\n").body,
              JsonResultMessage2(false, "Token inválido"));
    EXPECT_EQ(AnswerState(), before);
}

const std::vector<std::string> kListColumns = {
    "liberacaoremota_id", "usuario_id", "empresa_id", "empresa_codigo", "empresa_nome",     "usuario_login",
    "usuario_codigo",     "imagem",     "imagem_id",  "mensagem",       "mensagemoperador", "mensagemresposta",
    "descontosolicitado"};

std::vector<std::string> Keys(const ordered_json& row) {
    std::vector<std::string> keys;
    for (const auto& item : row.items()) keys.push_back(item.key());
    return keys;
}

TEST_F(ManagerApprovalsTest, TheListHoldsTodaysOpenRequestsThatAreNotDeleted) {
    const std::string long_message(250, 'M');
    Sql("update liberacaoremota set mensagem = '" + long_message + "' where liberacaoremota_id = 'J1A-R-D15'");
    const auto answer = Post("/zelto/secure/actions", "auth-token: TOK-ANA\r\n");
    const ordered_json reply = ordered_json::parse(answer.body);
    EXPECT_EQ(reply["success"], 1) << answer.body;
    std::vector<std::string> ids;
    ordered_json d15, act, nops;
    for (const auto& row : reply["data"]["liberacaoremota"]) {
        const std::string id = row["liberacaoremota_id"];
        if (id.rfind("J1A-", 0) != 0) continue;
        ids.push_back(id);
        if (id == "J1A-R-D15") d15 = row;
        if (id == "J1A-R-ACT") act = row;
        if (id == "J1A-R-NOPS") nops = row;
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"J1A-R-ACT", "J1A-R-D15", "J1A-R-NOPS"}));
    ASSERT_FALSE(d15.is_null());
    EXPECT_EQ(Keys(d15), kListColumns);
    EXPECT_EQ(d15["usuario_login"], "ana");
    EXPECT_EQ(d15["empresa_codigo"], "000001");
    EXPECT_EQ(d15["empresa_nome"], "Restaurante Bom Sabor");
    EXPECT_EQ(d15["imagem_id"], "IMG-ANA");
    EXPECT_EQ(d15["imagem"], "/zelto/public/img/IMG-ANA.jpg");
    EXPECT_EQ(d15["mensagem"], std::string(200, 'M'));
    EXPECT_EQ(d15["mensagemresposta"], "");
    // A picture row without bytes is not cached; a company that is gone leaves its columns empty.
    EXPECT_EQ(act["imagem"], "");
    EXPECT_EQ(act["mensagemoperador"], "");
    EXPECT_EQ(act["empresa_codigo"], "000004");
    EXPECT_EQ(nops["empresa_id"], "");
    EXPECT_EQ(nops["empresa_nome"], "");
}

TEST_F(ManagerApprovalsTest, OneRequestWithItsWholeMessageAndNulls) {
    const std::string long_message(250, 'M');
    Sql("update liberacaoremota set mensagem = '" + long_message + "' where liberacaoremota_id = 'J1A-R-ACT'");
    const ordered_json reply =
        ordered_json::parse(Post("/zelto/secure/action/J1A-R-ACT", "auth-token: TOK-ANA\r\n").body);
    EXPECT_EQ(reply["success"], 1);
    ASSERT_EQ(reply["data"]["liberacaoremota"].size(), 1u);
    const ordered_json& row = reply["data"]["liberacaoremota"][0];
    std::vector<std::string> columns(kListColumns.begin(), kListColumns.end() - 1);
    EXPECT_EQ(Keys(row), columns);
    EXPECT_EQ(row["mensagem"], long_message);
    EXPECT_TRUE(row["mensagemoperador"].is_null());
    EXPECT_TRUE(row["mensagemresposta"].is_null());
    EXPECT_EQ(row["usuario_login"], "bruno");
    EXPECT_EQ(row["empresa_nome"], "Filial <Centro> & Cia");

    // Answered and deleted requests are shown too; one whose company is gone is not.
    for (const char* id : {"J1A-R-RECUS", "J1A-R-APAG"}) {
        const ordered_json one =
            ordered_json::parse(Post(std::string("/zelto/secure/action/") + id, "auth-token: TOK-ANA\r\n").body);
        EXPECT_EQ(one["data"]["liberacaoremota"][0]["liberacaoremota_id"], id);
    }
    for (const char* id : {"J1A-R-NOPS", "J1A-R-NENHUMA"}) {
        const ordered_json none =
            ordered_json::parse(Post(std::string("/zelto/secure/action/") + id, "auth-token: TOK-ANA\r\n").body);
        EXPECT_FALSE(none.contains("data") && !none["data"]["liberacaoremota"].empty()) << none.dump();
    }
}

TEST_F(ManagerApprovalsTest, TheDashboardCountersFollowTheirRows) {
    auto counters = [] {
        const auto answer = Post("/zelto/secure/monitorvendas", "auth-token: J1A-T-PRIV\r\n");
        return ordered_json::parse(answer.body);
    };
    Sql("delete from liberacaoremota where liberacaoremota_id like 'J1A-%'");
    const ordered_json before = counters();
    EXPECT_EQ(Keys(before), (std::vector<std::string>{"solicitacoesremotas", "vendadia", "vendadiaanterior",
                                                      "vendasemana", "vendames"}));
    EXPECT_TRUE(before["solicitacoesremotas"].is_number_integer());

    SetUp();  // the requests again: open today D15, ACT, NOPS count; deleted, refused, yesterday's do not
    Sql("insert into movimentosaida (movimentosaida_id, empresa_id, data, valortotal, valortotalcmv, flagtipooperacao, "
        "flagcancelado) values "
        "('J1A-MS1', 'E1', curdate(), 100.2500, 60, '1', '0'), ('J1A-MS2', 'E1', curdate(), 40, 20, '1', null), "
        "('J1A-MS3', 'E1', curdate(), 50, 20, '1', '1'), ('J1A-MS4', 'E1', curdate(), 70, 20, '2', '0'), "
        "('J1A-MS5', 'E1', curdate() - interval 1 day, 80, 20, '1', '0')");
    Sql("insert into movimentosaida_resumo_dia (movimentosaida_resumo_dia_id, empresa_id, data, valortotal) values "
        "('J1A-RD1', 'E1', curdate() - interval 1 day, 70), ('J1A-RD2', 'E2', curdate(), 30.5000), "
        "('J1A-RD3', 'E1', curdate() - interval 40 day, 1000)");
    const ordered_json after = counters();
    const bool yesterday_in_week = Scalar("select dayofweek(curdate()) <> 1") == "1";
    const bool yesterday_in_month = Scalar("select dayofmonth(curdate()) <> 1") == "1";
    EXPECT_EQ(after["solicitacoesremotas"].get<int64_t>() - before["solicitacoesremotas"].get<int64_t>(), 3);
    EXPECT_DOUBLE_EQ(after["vendadia"].get<double>() - before["vendadia"].get<double>(), 140.25);
    EXPECT_DOUBLE_EQ(after["vendadiaanterior"].get<double>() - before["vendadiaanterior"].get<double>(), 70);
    EXPECT_DOUBLE_EQ(after["vendasemana"].get<double>() - before["vendasemana"].get<double>(),
                     30.5 + (yesterday_in_week ? 70 : 0));
    EXPECT_DOUBLE_EQ(after["vendames"].get<double>() - before["vendames"].get<double>(),
                     30.5 + (yesterday_in_month ? 70 : 0));
    EXPECT_FALSE(after.contains("success"));
}

}  // namespace
}  // namespace zelto::test
