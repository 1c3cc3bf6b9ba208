// The managers' views of the staff through real HTTP: the devices' newest
// positions, a user's own track of the day, and the cash-withdrawal switch
// per company with its list.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/refusals.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Fixture with three E1 devices and two privileged users that have session tokens. Two devices are
// tied to people and one to no one; one of the users is deleted. TearDown removes every JF- row
// that SetUp or the tests add, across seven tables.
class JobsFieldStaffTest : public JobsTest {
protected:
    void SetUp() override {
        // Bruno's phone and Ana's phone; a collector registered to nobody.
        Sql("insert into aparelho (aparelho_id, imei, nome, pessoa_id, empresa_id, flagexcluido) values"
            " ('JF-AP1', 'JF-IMEI-1', 'CELULAR BRUNO', 'P-BRU', 'E1', '0'),"
            " ('JF-AP2', 'JF-IMEI-2', 'CELULAR ANA', 'P-ANA', 'E1', '0'),"
            " ('JF-AP3', 'JF-IMEI-3', 'COLETOR JF', null, 'E1', '0')");
        // A privileged user, and a privileged user who was deleted.
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, flagprivilegiado, flagexcluido)"
            " values ('JF-U-GER', 'P-ANA', 'E1', 'Gerente', 'jfgerente', '1', '0'),"
            " ('JF-U-EXGER', 'P-ANA', 'E1', 'Ex-gerente', 'jfexgerente', '1', '1')");
        // JF-TOK-EXGER belongs to the deleted manager and shows that deletion takes the privilege
        // away even with a live session row.
        Sql(SessionTokenRowsSql({{"JF-TOK-GER", "JF-U-GER"}, {"JF-TOK-EXGER", "JF-U-EXGER"}}));
    }
    void TearDown() override {
        Sql("delete from deviceextrainfo where deviceextrainfo_id like 'JF-%'");
        Sql("delete from aparelho where aparelho_id like 'JF-%'");
        Sql("delete from pessoaempresa where pessoaempresa_id like 'JF-%'");
        Sql("delete from empresa where empresa_id like 'JF-%'");
        Sql("delete from pessoa where pessoa_id like 'JF-%'");
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id like 'JF-%'");
        Sql("delete from usuario where usuario_id like 'JF-%'");
    }

    // The fields go in unencoded; callers wrap values with UrlEncoded where needed.
    static HttpAnswer Form(const std::string& route, const std::string& fields) {
        return Post("/zelto/jobs/" + route, "Content-Type: application/x-www-form-urlencoded\r\n", fields);
    }

    // A position row of the device, at a time written as SQL.
    static void AddPosition(const std::string& id, const std::string& aparelho_id, const std::string& imei,
                            const std::string& when, const std::string& lat) {
        // aparelho_id and when are pasted as raw SQL, so callers pass a quoted id or null, and an
        // expression such as now(). Longitude is always -46.6.
        Sql("insert into deviceextrainfo (deviceextrainfo_id, aparelho_id, imei, datacadastro, locationlatitude,"
            " locationlongitude) values ('" + id + "', " + aparelho_id + ", '" + imei + "', " + when + ", '" + lat +
            "', '-46.6')");
    }

    // Maps a null flag to '<null>' so it can be told apart from '0'.
    static std::string Flag(const std::string& id) {
        return Scalar("select coalesce(flagpermitesaquepdv, '<null>') from pessoaempresa where pessoaempresa_id = '" +
                      id + "'");
    }
    // Always sends chk=true; the cases below show the route flips the stored flag rather than
    // setting it from chk.
    static std::string Toggle(const std::string& token, const std::string& id) {
        return Form("updateempresasaque", "token=" + UrlEncoded(token) + "&pessoaempresa_id=" + UrlEncoded(id) +
                                              "&chk=true").body;
    }
};

TEST_F(JobsFieldStaffTest, EachRegisteredDeviceShowsItsNewestPosition) {
    // JF-AP1 gets a row from today and one from yesterday, and only the newer may appear. JF-AP3
    // has a single old row.
    AddPosition("JF-P1-HOJE", "'JF-AP1'", "JF-IMEI-1", "now()", "-23.1");
    AddPosition("JF-P1-ONTEM", "'JF-AP1'", "JF-IMEI-1", "now() - interval 1 day", "-23.2");
    AddPosition("JF-P3-ANTIGA", "'JF-AP3'", "JF-IMEI-3", "now() - interval 2 day", "-23.3");
    // A row of a device the store never registered.
    AddPosition("JF-P9-HOJE", "null", "JF-IMEI-9", "now()", "-23.9");

    // TOK-ANA is a valid session; the listing is not limited to Ana's own device.
    const json reply = json::parse(Form("getgeocolaborador", "token=TOK-ANA").body);
    EXPECT_EQ(reply["success"], 1);
    std::vector<std::string> rows;
    for (const json& row : reply["data"]["colaborador"]) {
        const std::string id = row["deviceextrainfo_id"];
        if (id.rfind("JF-", 0) != 0) continue;  // the demo store's devices
        rows.push_back(id + " " + row["status_day"].get<std::string>() + " " + row["nome"].get<std::string>() + " " +
                       row["imagem_id"].get<std::string>() + " " + row["locationlatitude"].get<std::string>());
    }
    // Bruno's phone shows today's row as "on", with Bruno's name and picture id. The collector
    // with no person shows its device name, "off" for an older row and the fallback semimagem.
    // Ana's phone has no positions and is absent, as is the unregistered JF-IMEI-9 row.
    EXPECT_EQ(rows, (std::vector<std::string>{"JF-P1-HOJE on Bruno Caixa IMG-VAZIA -23.1",
                                              "JF-P3-ANTIGA off COLETOR JF semimagem -23.3"}));

    for (const RefusedToken& refused : TokensOfNoValidUser()) {
        SCOPED_TRACE(refused.why);
        // This route answers a bare text, not JSON, to an invalid token.
        EXPECT_EQ(Form("getgeocolaborador", "token=" + UrlEncoded(refused.token)).body, "Sessão expirada");
    }
}

TEST_F(JobsFieldStaffTest, AUserSeesOnlyTheDaysTrackOfTheirOwnDevices) {
    // curdate() plus seconds puts rows inside today; minus one second puts JF-B-ONTEM in
    // yesterday. JF-A-1 is on Ana's phone.
    AddPosition("JF-B-1", "'JF-AP1'", "JF-IMEI-1", "curdate() + interval 1 second", "-23.01");
    AddPosition("JF-B-2", "'JF-AP1'", "JF-IMEI-1", "curdate() + interval 2 second", "-23.02");
    AddPosition("JF-B-ONTEM", "'JF-AP1'", "JF-IMEI-1", "curdate() - interval 1 second", "-23.00");
    AddPosition("JF-A-1", "'JF-AP2'", "JF-IMEI-2", "curdate() + interval 3 second", "-24.01");

    // The app sends the token as "imei".
    const json bruno = json::parse(Form("getgeotrackercolaborador", "imei=TOK-BRU").body);
    // Only Bruno's two rows from today, newest first and carrying only coordinates. Yesterday's
    // row and Ana's device are left out.
    EXPECT_EQ(bruno.dump(), R"({"success":1,"data":{"trackercolaborador":[)"
                            R"({"locationlatitude":"-23.02","locationlongitude":"-46.6"},)"
                            R"({"locationlatitude":"-23.01","locationlongitude":"-46.6"}]}})");
    // Caio's person has no device.
    EXPECT_EQ(Form("getgeotrackercolaborador", "imei=TOK-OBR").body,
              "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
    for (const RefusedToken& refused : TokensOfNoValidUser()) {
        SCOPED_TRACE(refused.why);
        // Refusals here answer the literal text "[success = 0]".
        EXPECT_EQ(Form("getgeotrackercolaborador", "imei=" + UrlEncoded(refused.token)).body, "[success = 0]");
    }
}

TEST_F(JobsFieldStaffTest, TheWithdrawalListHasEachLiveCompanyThroughItsOwnPerson) {
    // A deleted person with its company: the link JF-PE5 to it must not be listed.
    Sql("insert into pessoa (pessoa_id, codigo, nome, flagexcluido) values ('JF-P5', '000009', 'LOJA FECHADA', '1')");
    Sql("insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome) values ('JF-E5', 'JF-P5', '95',"
        " 'LOJA FECHADA')");
    Sql("insert into pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, flagpermitesaquepdv, limitecredito)"
        " values ('JF-PE2', 'P-EMP2', 'E2', null, null), ('JF-PE1', 'P-EMP', 'E1', '1', 150.5),"
        " ('JF-PEX', 'P-EMP', 'E2', '1', 10),"  // E1's person linked with E2: not E2's own link
        " ('JF-PE5', 'JF-P5', 'JF-E5', '1', 20)");
    // Only links of a company with its own person appear: JF-PE1 and JF-PE2.
    const json reply = json::parse(Form("getempresasaque", "token=TOK-ANA").body);
    // Flag '1' becomes chk "true" and null becomes "false". limitecredito arrives as a number or
    // null, and the name's < and & pass through unescaped.
    EXPECT_EQ(reply.dump(),
              R"({"success":1,"data":{"empresasaque":[)"
              R"({"pessoaempresa_id":"JF-PE1","empresa_id":"E1","codigo":"000001","nome":"Restaurante Bom Sabor",)"
              R"("chk":"true","limitecredito":150.5},)"
              R"({"pessoaempresa_id":"JF-PE2","empresa_id":"E2","codigo":"000004","nome":"Filial <Centro> & Cia",)"
              R"("chk":"false","limitecredito":null}]}})");

    // Any token that is not a valid session's is refused, whatever its text.
    for (const RefusedToken& refused : TokensOfNoValidUser()) {
        SCOPED_TRACE(refused.why);
        EXPECT_EQ(Form("getempresasaque", "token=" + UrlEncoded(refused.token)).body,
                  "<strong>Login ou senha inválidos</strong>");
    }
}

TEST_F(JobsFieldStaffTest, APrivilegedUserFlipsTheStoredFlag) {
    Sql("insert into pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, flagpermitesaquepdv) values"
        " ('JF-PE0', 'P-EMP', 'E1', '0'), ('JF-PE1', 'P-EMP2', 'E2', '1'), ('JF-PEN', 'P-EMP3', 'E3', null)");
    constexpr const char* kDone = "Atualização realizada com sucesso.";
    constexpr const char* kNotAllowed = "Usuario sem permissão para esta ação.";
    constexpr const char* kNotFound = "Registro não encontrado.";
    // Cases run in order on shared rows, so each sees the flag the one before it left. JF-PE0 goes
    // from '0' to '1', JF-PE1 from '1' to '0', and JF-PEN from null to '0' and then to '1'.
    const struct {
        const char* token;
        const char* id;
        const char* reply;
        const char* flag;  // the row's flag after the call
    } cases[] = {
        {"TOK-ANA", "JF-PE0", kNotAllowed, "0"},       // not privileged
        {"JF-TOK-EXGER", "JF-PE0", kNotAllowed, "0"},  // privileged, but deleted
        {"TOK-NENHUM", "JF-PE0", kNotAllowed, "0"},
        {"JF-TOK-GER", "JF-PE0", kDone, "1"},
        {"JF-TOK-GER", "JF-PE1", kDone, "0"},
        {"JF-TOK-GER", "JF-PEN", kDone, "0"},  // null becomes '0'
        {"JF-TOK-GER", "JF-PEN", kDone, "1"},
        {"JF-TOK-GER", "JF-NENHUM", kNotFound, nullptr},
        {"JF-TOK-GER", "", kNotFound, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " " + c.id);
        EXPECT_EQ(Toggle(c.token, c.id), c.reply);
        if (c.flag) {
            EXPECT_EQ(Flag(c.id), c.flag);
        }
    }
}

// Two flips of one row bring it back to '0', so each round must end at '0' with both replies
// successful; a lost update would leave '1'. ASSERT stops at the first bad round, so later rounds
// do not start from a wrong flag.
TEST_F(JobsFieldStaffTest, TwoTogglesAtOnceAreBothApplied) {
    Sql("insert into pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, flagpermitesaquepdv) values"
        " ('JF-PE0', 'P-EMP', 'E1', '0')");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string first, second;
        std::thread a([&] { first = Toggle("JF-TOK-GER", "JF-PE0"); });
        std::thread b([&] { second = Toggle("JF-TOK-GER", "JF-PE0"); });
        a.join();
        b.join();
        EXPECT_EQ(first, "Atualização realizada com sucesso.");
        EXPECT_EQ(second, "Atualização realizada com sucesso.");
        ASSERT_EQ(Flag("JF-PE0"), "0");
    }
}

}  // namespace
}  // namespace zelto::test
