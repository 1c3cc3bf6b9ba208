// The shift calendar through real HTTP: the events of a week plan (working
// days, days off, the Sunday), whose plans a user sees, and the query file,
// which means the same when support runs it by hand in a client's default mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/session/session_mode.h"
#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/refusals.h"
#include "tests/services/support/session_token_rows.h"
#include "tests/support/test_database.h"
#include "util/windows1252.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

class JobsFieldCalendarTest : public JobsTest {
protected:
    void SetUp() override {
        Sql("insert into turnocolaborador (turnocolaborador_id, codigo, nome) values ('JF-T1', '1º', 'MANHA'),"
            " ('JF-T2', '2º', 'TARDE'), ('JF-T5', '5º', 'NOITE'), ('JF-T9', '9º', 'EXTRA')");
        // João and Lia work at E1, Zé too (in a shift without a colour); Rui
        // is no company's collaborator.
        Sql("insert into pessoa (pessoa_id, codigo, nome, apelido, colaboradorempresa_id, turnocolaborador_id) values"
            " ('JF-P1', '000091', 'JOAO', 'JOAO', 'E1', 'JF-T1'), ('JF-P2', '000092', 'LIA', 'LIA', 'E1', 'JF-T2'),"
            " ('JF-P4', '000094', 'ZE', 'ZE', 'E1', 'JF-T9'), ('JF-P3', '000093', 'RUI', 'RUI', null, 'JF-T1')");
        // E1's week from Sunday 2024-03-03, a deleted plan of E1, and E2's
        // week from Sunday 2024-03-10.
        Sql("insert into escalaservico (escalaservico_id, empresa_id, data, flagexcluido) values"
            " ('JF-ESC1', 'E1', '2024-03-03', '0'), ('JF-ESC2', 'E1', '2024-03-17', '1'),"
            " ('JF-ESC3', 'E2', '2024-03-10', null)");
        // folga_dia: 1 = Sunday .. 7 = Saturday.
        Sql("insert into escalaservicopessoa (escalaservicopessoa_id, escalaservico_id, pessoa_id,"
            " turnocolaborador_id, folga_dia, flagfalta) values"
            " ('JF-EP1', 'JF-ESC1', 'JF-P1', 'JF-T5', 4, '0'),"   // off on Wednesday
            " ('JF-EP2', 'JF-ESC1', 'JF-P2', 'JF-T2', 1, null),"  // off on Sunday
            " ('JF-EP4', 'JF-ESC1', 'JF-P4', 'JF-T1', 7, '1'),"   // off on Saturday, absent on Sunday
            " ('JF-EP3', 'JF-ESC1', 'JF-P3', 'JF-T1', 3, '0'),"
            " ('JF-EP6', 'JF-ESC2', 'JF-P1', 'JF-T1', 2, '0'),"
            " ('JF-EP5', 'JF-ESC3', 'JF-P2', 'JF-T2', 2, '0')");  // off on Monday
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, flagexcluido) values"
            " ('JF-U-SEMEMP', 'P-ANA', null, 'Sem empresa', 'jfsememp', '0')");
        Sql(SessionTokenRowsSql({{"JF-TOK-SEMEMP", "JF-U-SEMEMP"}}));
    }
    void TearDown() override {
        Sql("delete from escalaservicopessoa where escalaservicopessoa_id like 'JF-%'");
        Sql("delete from escalaservico where escalaservico_id like 'JF-%'");
        Sql("delete from pessoa where pessoa_id like 'JF-%'");
        Sql("delete from turnocolaborador where turnocolaborador_id like 'JF-%'");
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id like 'JF-%'");
        Sql("delete from usuario where usuario_id like 'JF-%'");
    }

    static HttpAnswer Calendar(const std::string& token, const std::string& empresa_id) {
        return Post("/zelto/jobs/escalaservico", "Content-Type: application/x-www-form-urlencoded\r\n",
                    "token=" + token + "&empresa_id=" + empresa_id);
    }

    // The events as "start|title|className", sorted; the Sunday events'
    // ids are the plan rows', every other event has a new 36-character id.
    static std::vector<std::string> Events(const HttpAnswer& answer) {
        const json reply = json::parse(answer.body);
        std::vector<std::string> events;
        if (!reply.contains("data")) return events;
        for (const json& row : reply["data"]["escalaservico"]) {
            const std::string id = row["id"];
            const std::string start = row["start"];
            const std::string cls = row["className"].is_null() ? "null" : row["className"].get<std::string>();
            EXPECT_TRUE(id.rfind("JF-EP", 0) == 0 || id.size() == 36) << id;
            std::string event = start + "|" + row["title"].get<std::string>() + "|" + cls;
            if (id.rfind("JF-EP", 0) == 0) event += "|" + id;
            events.push_back(event);
        }
        std::sort(events.begin(), events.end());
        return events;
    }

    // E1's week, worked out by hand; E1's person has the code 000001.
    static std::vector<std::string> CompanyOneWeek() {
        return {
            "2024-03-03 000001:00|1º-ZE|bgm-red|JF-EP4",      // absent on the Sunday
            "2024-03-03 000001:00|2º-LIA|bgm-bluegray",       // Lia's day off
            "2024-03-03 000001:00|5º-JOAO|bgm-pink|JF-EP1",   // the plan's shift on Sunday
            "2024-03-04 000001:00|1º-JOAO|bgm-blue",
            "2024-03-04 000001:00|2º-LIA|bgm-green",
            "2024-03-04 000001:00|9º-ZE|null",
            "2024-03-05 000001:00|1º-JOAO|bgm-blue",
            "2024-03-05 000001:00|2º-LIA|bgm-green",
            "2024-03-05 000001:00|9º-ZE|null",
            "2024-03-06 000001:00|1º-JOAO|bgm-bluegray",      // João's day off
            "2024-03-06 000001:00|2º-LIA|bgm-green",
            "2024-03-06 000001:00|9º-ZE|null",
            "2024-03-07 000001:00|1º-JOAO|bgm-blue",
            "2024-03-07 000001:00|2º-LIA|bgm-green",
            "2024-03-07 000001:00|9º-ZE|null",
            "2024-03-08 000001:00|1º-JOAO|bgm-blue",
            "2024-03-08 000001:00|2º-LIA|bgm-green",
            "2024-03-08 000001:00|9º-ZE|null",
            "2024-03-09 000001:00|1º-JOAO|bgm-blue",
            "2024-03-09 000001:00|2º-LIA|bgm-green",
            "2024-03-09 000001:00|9º-ZE|bgm-bluegray",        // Zé's day off
        };
    }
    // E2's week; E2's person has the code 000004.
    static std::vector<std::string> CompanyTwoWeek() {
        return {
            "2024-03-10 000004:00|2º-LIA|bgm-green|JF-EP5",
            "2024-03-11 000004:00|2º-LIA|bgm-bluegray",
            "2024-03-12 000004:00|2º-LIA|bgm-green",
            "2024-03-13 000004:00|2º-LIA|bgm-green",
            "2024-03-14 000004:00|2º-LIA|bgm-green",
            "2024-03-15 000004:00|2º-LIA|bgm-green",
            "2024-03-16 000004:00|2º-LIA|bgm-green",
        };
    }

    static std::vector<std::string> Sorted(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    }

    static std::set<std::string> QueryFiles(const std::string& folder) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(JobsFieldCalendarTest, AUserOfACompanySeesThatCompanysWeek) {
    // Ana belongs to E1: asking for E2 changes nothing.
    for (const char* empresa : {"", "E2"}) {
        SCOPED_TRACE(empresa);
        const HttpAnswer answer = Calendar("TOK-ANA", empresa);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(json::parse(answer.body)["success"], 1);
        EXPECT_EQ(Events(answer), Sorted(CompanyOneWeek(), {}));
    }
}

TEST_F(JobsFieldCalendarTest, AUserWithoutACompanySeesTheCompanyAskedForOrEvery) {
    EXPECT_EQ(Events(Calendar("JF-TOK-SEMEMP", "E2")), Sorted(CompanyTwoWeek(), {}));
    // The demo store's own plans name people the fixture replaced: no events.
    EXPECT_EQ(Events(Calendar("JF-TOK-SEMEMP", "")), Sorted(CompanyOneWeek(), CompanyTwoWeek()));
    EXPECT_EQ(Calendar("JF-TOK-SEMEMP", "E3").body, "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
}

TEST_F(JobsFieldCalendarTest, ARefusedTokenGetsNoCalendar) {
    for (const RefusedToken& refused : TokensOfNoValidUser()) {
        SCOPED_TRACE(refused.why);
        EXPECT_EQ(Calendar(refused.token, "E1").body, "{\"success\":0}");
    }
}

TEST_F(JobsFieldCalendarTest, EachQueryIsKeptAsAFileInTheSetFolder) {
    const std::string folder = Folder() + "temp/";
    const std::set<std::string> before = QueryFiles(folder);
    ASSERT_EQ(json::parse(Calendar("TOK-ANA", "").body)["success"], 1);
    std::vector<std::string> added;
    for (const std::string& name : QueryFiles(folder))
        if (!before.count(name)) added.push_back(name);
    ASSERT_EQ(added.size(), 1u);
    // Named by the local time to the millisecond.
    EXPECT_TRUE(std::regex_match(added[0], std::regex("20[0-9]{12}[0-9]{1,3}FIM\\.txt"))) << added[0];
    std::stringstream text;
    text << std::ifstream(folder + added[0], std::ios::binary).rdbuf();
    EXPECT_EQ(text.str().rfind(" SELECT T.* FROM (", 0), 0u);
    EXPECT_NE(text.str().find("e.empresa_id = 'E1'"), std::string::npos);

    // A folder set in Config.ini, relative to the program folder.
    std::stringstream original;
    original << std::ifstream(Folder() + "Config.ini", std::ios::binary).rdbuf();
    env->WriteConfig(original.str() + "\r\n[JOBS]\r\nPASTATEMP=consultas/escala\r\n");
    const HttpAnswer answer = Calendar("TOK-ANA", "");
    env->RestoreConfig();
    EXPECT_EQ(json::parse(answer.body)["success"], 1);
    EXPECT_EQ(QueryFiles(Folder() + "consultas/escala/").size(), 1u);
    fs::remove_all(Folder() + "consultas");
}

// What support does with a kept query: runs the file in the mariadb client,
// with the client's defaults (latin1, the server's SQL mode, where a
// backslash starts an escape), on a copy of the store. The rows as the client
// prints them, each without its first column (the new events' ids).
struct ClientRun {
    int status = -1;
    std::vector<std::string> rows;
    std::string errors;
};

ClientRun RunByHand(const TestDatabase& db, const std::string& file, bool service_mode, const std::string& folder) {
    const ServerSettings& s = db.Server();
    const std::string out = folder + "client.out", err = folder + "client.err";
    std::string command = "MYSQL_PWD='" + s.password +
                          "' mariadb --no-defaults --default-character-set=latin1 --batch -h " + s.host + " -P " +
                          std::to_string(s.port) + " -u " + s.user + " ";
    if (service_mode)
        command += "--init-command=\"SET SESSION sql_mode='" + std::string(kSessionSqlMode) + "'\" ";
    command += db.Name() + " < '" + file + "' > '" + out + "' 2> '" + err + "'";
    ClientRun run;
    run.status = std::system(command.c_str());
    std::ifstream printed(out, std::ios::binary);
    for (std::string line; std::getline(printed, line);) run.rows.push_back(line.substr(line.find('\t') + 1));
    std::sort(run.rows.begin(), run.rows.end());
    std::stringstream errors;
    errors << std::ifstream(err, std::ios::binary).rdbuf();
    run.errors = errors.str();
    return run;
}

// A user without a company names the company: the statement is kept with that
// text in it. Run by hand in the client's default mode it reads the company
// as the service did, so it finds the same events and changes nothing.
TEST_F(JobsFieldCalendarTest, AKeptQueryMeansTheSameInTheClientsDefaultMode) {
    const std::string folder = Folder() + "temp/";
    TestDatabase copy("jobs_by_hand");
    // A plan of a company whose id holds a backslash (the default mode would
    // read "JS\E9" as "JSE9"), and an employee in the shift "1º".
    copy.Execute(Utf8ToWindows1252(
        "insert into turnocolaborador (turnocolaborador_id, codigo, nome) values ('JS-T1', '1º', 'MANHA');"
        "insert into pessoa (pessoa_id, codigo, nome, apelido, colaboradorempresa_id, turnocolaborador_id) values"
        " ('JS-P1', 'JS0001', 'JOAO', 'JOAO', 'JS\\E9', 'JS-T1'), ('JS-P9', 'JS0009', 'LOJA', 'LOJA', null, null);"
        "insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome) values"
        " ('JS\\E9', 'JS-P9', 'JS9', 'LOJA JS');"
        "insert into escalaservico (escalaservico_id, empresa_id, data, flagexcluido) values"
        " ('JS-ESC', 'JS\\E9', '2024-03-03', '0');"
        "insert into escalaservicopessoa (escalaservicopessoa_id, escalaservico_id, pessoa_id, turnocolaborador_id,"
        " folga_dia, flagfalta) values ('JS-EP', 'JS-ESC', 'JS-P1', 'JS-T1', 4, '0')"));
    ASSERT_EQ(copy.Scalar("select empresa_id from escalaservico where escalaservico_id = 'JS-ESC'"), "JS\\E9");
    const std::string products = copy.Scalar("select count(*) from produto");
    ASSERT_NE(products, "0");

    const struct {
        const char* empresa_id;
        std::vector<std::string> rows;  // as the client prints them, after the header
    } cases[] = {
        {"x\\') T; DELETE FROM produto; -- ", {}},
        {"x\\') T; DELETE FROM produto; #", {}},
        {"JS\\E9",
         {"1º-JOAO\t2024-03-03 JS0009:00\tbgm-blue", "1º-JOAO\t2024-03-04 JS0009:00\tbgm-blue",
          "1º-JOAO\t2024-03-05 JS0009:00\tbgm-blue", "1º-JOAO\t2024-03-06 JS0009:00\tbgm-bluegray",
          "1º-JOAO\t2024-03-07 JS0009:00\tbgm-blue", "1º-JOAO\t2024-03-08 JS0009:00\tbgm-blue",
          "1º-JOAO\t2024-03-09 JS0009:00\tbgm-blue"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa_id);
        const std::set<std::string> before = QueryFiles(folder);
        // The service answers harmlessly: no plan of such a company here.
        EXPECT_EQ(Calendar("JF-TOK-SEMEMP", UrlEncoded(c.empresa_id)).body,
                  "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
        std::vector<std::string> added;
        for (const std::string& name : QueryFiles(folder))
            if (!before.count(name)) added.push_back(name);
        ASSERT_EQ(added.size(), 1u);
        for (const bool service_mode : {true, false}) {
            SCOPED_TRACE(service_mode ? "the service's mode" : "the client's default mode");
            const ClientRun run = RunByHand(copy, folder + added[0], service_mode, Folder());
            EXPECT_EQ(run.status, 0) << run.errors;
            std::vector<std::string> expected = c.rows;
            if (!expected.empty()) expected.push_back("title\tstart\tclassName");  // the header
            // The client prints latin1: "º" is the byte 0xBA.
            for (std::string& row : expected) row = Utf8ToWindows1252(row);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(run.rows, expected);
            EXPECT_EQ(copy.Scalar("select count(*) from produto"), products);
        }
    }
}

}  // namespace
}  // namespace zelto::test
