// "gerarcarga" runs a load definition under the lock: the reply names the
// definition and what was generated, ends with the time, and goes to the log;
// a failed run answers "N|" and keeps the lock for the operator.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"
#include "util/datetime.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

class BridgeGenerationTest : public BridgeTest {
protected:
    void SetUp() override {
        fs::remove(LockPath());
        // GR-E9 has a person whose CNPJ names no folder below the load root.
        Sql(R"(
insert into pessoa (pessoa_id, codigo, nome, cnpj) values ('GR-P1', 'GR01', 'Loja Geracao', '99200000000101'),
 ('GR-P9', 'GR09', 'Loja Quebrada', '../GR');
insert into empresa (empresa_id, pessoa_id, tabelapreco_id, estoque_id, estruturacusto_id) values
 ('GR-E1', 'GR-P1', 'GR-TP', 'GR-EST', 'GR-EC'), ('GR-E9', 'GR-P9', 'GR-TP9', 'GR-EST', 'GR-EC');
insert into cargapadrao (cargapadrao_id, codigo, nome, empresa_id, tabelapreco_id, estoque_id, estruturacusto_id,
                         flagcargapdv, flagcargacompleta, flagcargajson, flagcargatxt) values
 ('GR-CP1', 'GR91', 'LOJA SEM PACOTES', 'GR-E1', 'GR-TP', 'GR-EST', 'GR-EC', '0', null, 'S', '0'),
 ('GR-CP2', 'GR92', 'LOJA QUEBRADA', 'GR-E9', 'GR-TP9', 'GR-EST', 'GR-EC', '1', '0', '0', '0'),
 ('GR-CP3', 'GR93', 'LOJA BALANCA', 'GR-E1', 'GR-TP', 'GR-EST', 'GR-EC', '0', '0', '0', '1'),
 ('GR-CP4', 'GR94', 'SEM EMPRESA', 'GR-NADA', 'GR-TP', 'GR-EST', 'GR-EC', '0', '0', '0', '0'),
 ('GR-CP5', 'GR95', 'LOJA PDV', 'GR-E1', 'GR-TP', 'GR-EST', 'GR-EC', '1', '0', '0', '0'))");
    }
    void TearDown() override {
        Sql("delete from cargapadrao where cargapadrao_id like 'GR-%'; delete from cargahistorico where empresa_id "
            "like 'GR-%'; delete from empresa where empresa_id like 'GR-%'; delete from pessoa where pessoa_id like "
            "'GR-%'");
        std::error_code ignored;
        fs::remove(LockPath(), ignored);
        fs::remove_all(Folder() + "ArquivoPLU", ignored);
        fs::remove_all(Folder() + "FTP/CargaPDV/99200000000101", ignored);
    }
    static std::string LockPath() { return Folder() + "gerarcarga.act"; }

    // The reply's time is the clock's at the end of the run: one of the two
    // readings around the call.
    static HttpAnswer Generate(const std::string& id, std::string& before, std::string& after) {
        before = DateTime::Now().Format("dd-mm-yyyy hh:nn");
        HttpAnswer answer = Get("/zelto/bridge/gerarcarga/" + id, "");
        after = DateTime::Now().Format("dd-mm-yyyy hh:nn");
        return answer;
    }

    static bool Logged(const std::string& text) {
        for (const std::string& line : env->LogLines()) {
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0 &&
                std::regex_match(line.substr(0, line.size() - text.size()),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d - )"))) {
                return true;
            }
        }
        return false;
    }
};

// A flag is on only when it is exactly "1": null, "0" and "S" run nothing.
TEST_F(BridgeGenerationTest, ADefinitionByIdOrCodeWithNothingToGenerate) {
    for (const char* id : {"GR-CP1", "GR91"}) {
        SCOPED_TRACE(id);
        std::string before, after;
        const HttpAnswer answer = Generate(id, before, after);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        const std::string head = "Y|ACAO: GR91 - LOJA SEM PACOTES|";
        EXPECT_TRUE(answer.body == head + before || answer.body == head + after) << answer.body;
        EXPECT_TRUE(Logged(answer.body)) << answer.body;
        EXPECT_FALSE(fs::exists(LockPath()));
    }
}

// Unknown ids, and a definition whose company is gone, take and give back
// the lock and generate nothing.
TEST_F(BridgeGenerationTest, AnUnknownDefinitionReleasesTheLock) {
    for (const char* id : {"GR-NENHUMA", "GR94", "x'%20or%20'1'='1"}) {
        SCOPED_TRACE(id);
        const size_t logged = env->LogLines().size();
        const HttpAnswer answer = Get("/zelto/bridge/gerarcarga/" + std::string(id), "");
        EXPECT_EQ(answer.body, "N|Carga padrão não encontrada");
        EXPECT_FALSE(fs::exists(LockPath()));
        EXPECT_EQ(env->LogLines().size(), logged);
    }
}

// The terminal load of a company whose CNPJ would lead out of the load
// folder fails: "N|" with its message, the lock kept with its start time,
// nothing logged, and a second run sees the lock.
TEST_F(BridgeGenerationTest, AFailedLoadKeepsTheLock) {
    const HttpAnswer answer = Get("/zelto/bridge/gerarcarga/GR92", "");
    EXPECT_EQ(answer.status, 200);
    ASSERT_EQ(answer.body.rfind("N|", 0), 0u) << answer.body;
    EXPECT_NE(answer.body.find("\"../GR\""), std::string::npos) << answer.body;
    ASSERT_TRUE(fs::exists(LockPath()));
    const std::string started = ReadFileBytes(LockPath());
    EXPECT_TRUE(std::regex_match(started, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\r\n)"))) << started;
    for (const std::string& line : env->LogLines()) EXPECT_EQ(line.find("GR92"), std::string::npos) << line;
    EXPECT_EQ(Scalar("select count(*) from cargahistorico where empresa_id = 'GR-E9'"), "0");

    EXPECT_EQ(Get("/zelto/bridge/gerarcarga/GR91", "").body, "N|CARGA JA INICIADA EM " + started);
    EXPECT_EQ(Get("/zelto/bridge/deleteact").status, 200);
    EXPECT_EQ(Get("/zelto/bridge/gerarcarga/GR91", "").body.rfind("Y|ACAO: GR91 - LOJA SEM PACOTES|", 0), 0u);
}

// The bridge program splits the reply on "|" and by lines. The definition's
// code and name are stored text, and a failure's message may quote a stored
// value: each stays one field, "|", CR and LF written as blanks, so a name
// like "LOJA|N|FALHA" never makes the second field read "N".
TEST_F(BridgeGenerationTest, StoredTextAddsNoFieldOrLineToTheReply) {
    Sql("insert into pessoa (pessoa_id, codigo, nome, cnpj) values "
        " ('GR-P8', 'GR08', 'Loja Pipe', concat('../G|N', char(13), char(10), 'R'));"
        "insert into empresa (empresa_id, pessoa_id, tabelapreco_id, estoque_id, estruturacusto_id) values "
        " ('GR-E8', 'GR-P8', 'GR-TP8', 'GR-EST', 'GR-EC');"
        "insert into cargapadrao (cargapadrao_id, codigo, nome, empresa_id, tabelapreco_id, estoque_id, "
        " estruturacusto_id, flagcargapdv, flagcargacompleta, flagcargajson, flagcargatxt) values "
        " ('GR-CP6', 'GR|96', concat('LOJA|N|FALHA', char(13), char(10), 'X'), 'GR-E1', 'GR-TP', 'GR-EST', "
        "  'GR-EC', '0', '0', '0', '0'),"
        " ('GR-CP7', 'GR97', 'LOJA PIPE', 'GR-E8', 'GR-TP8', 'GR-EST', 'GR-EC', '1', '0', '0', '0')");

    std::string before, after;
    const HttpAnswer named = Generate("GR-CP6", before, after);
    const std::string head = "Y|ACAO: GR 96 - LOJA N FALHA  X|";
    EXPECT_TRUE(named.body == head + before || named.body == head + after) << named.body;
    EXPECT_TRUE(Logged(named.body)) << named.body;

    // The terminal load fails on the company's CNPJ, which its message quotes.
    const HttpAnswer failed = Get("/zelto/bridge/gerarcarga/GR-CP7", "");
    EXPECT_EQ(failed.status, 200);
    ASSERT_EQ(failed.body.rfind("N|", 0), 0u) << failed.body;
    EXPECT_EQ(failed.body.find_first_of("|\r\n", 2), std::string::npos) << failed.body;
    EXPECT_NE(failed.body.find("\"../G N  R\""), std::string::npos) << failed.body;
}

// A scale file that cannot be written names its failure in place of its
// success text; the run still completes, releases the lock and is logged.
TEST_F(BridgeGenerationTest, AFailedScaleFileIsNamedInTheReply) {
    WriteFileBytes(Folder() + "ArquivoPLU", "a file where the folder should be");
    std::string before, after;
    const HttpAnswer answer = Generate("GR93", before, after);
    const std::regex reply(R"(Y\|ACAO: GR93 - LOJA BALANCA\|Falha ao gerar carga TXT: ([^|]+)\|(.*))");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(answer.body, parts, reply)) << answer.body;
    EXPECT_TRUE(parts[2] == before || parts[2] == after) << answer.body;
    EXPECT_TRUE(Logged(answer.body)) << answer.body;
    EXPECT_FALSE(fs::exists(LockPath()));
}

// "deleteact" may clear the lock while a run goes on, and the next request
// then takes it again. That request must not run beside the first (both
// build from the same loose files): it is told the running one's start.
// Every answer is one of the route's own, and every run that answered
// success left a whole package.
TEST_F(BridgeGenerationTest, ARequestAfterDeleteactNeverRunsBesideTheRunningOne) {
    std::mutex guard;
    std::vector<std::string> answers;
    std::atomic<bool> done{false};
    const auto keep = [&](const std::string& answer) {
        const std::lock_guard lock(guard);
        answers.push_back(answer);
    };
    std::thread generating([&] {
        for (int i = 0; i < 12; ++i) keep(Get("/zelto/bridge/gerarcarga/GR95", "").body);
        done = true;
    });
    std::thread clearing([&] {
        while (!done) {
            EXPECT_EQ(Get("/zelto/bridge/deleteact").body, "AÇÃO REALIZADA COM SUCESSO");
            keep(Get("/zelto/bridge/gerarcarga/GR95", "").body);
        }
    });
    generating.join();
    clearing.join();

    const std::regex success(R"(Y\|ACAO: GR95 - LOJA PDV\|Carga de PDV gerada com sucesso\|[0-9: -]+)");
    const std::regex busy(R"(N\|CARGA JA INICIADA EM \d\d/\d\d/\d{4} \d\d:\d\d:\d\d\r\n)");
    int succeeded = 0;
    for (const std::string& answer : answers) {
        EXPECT_TRUE(std::regex_match(answer, success) || std::regex_match(answer, busy)) << answer;
        succeeded += std::regex_match(answer, success) ? 1 : 0;
    }
    EXPECT_GT(succeeded, 0);
    EXPECT_EQ(Scalar("select count(*) from cargahistorico where empresa_id = 'GR-E1'"), std::to_string(succeeded));
    // Only the newest package is kept, and no loose file of a run is left.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder() + "FTP/CargaPDV/99200000000101"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u) << ::testing::PrintToString(names);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(PDV\d+\.zip)"))) << names[0];
}

}  // namespace
}  // namespace zelto::test
