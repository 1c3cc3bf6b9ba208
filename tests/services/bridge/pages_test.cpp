// The operators' pages through real HTTP: the start page with its footer of
// status lines, the ten newest loads, and the error page that replaces
// either when its query fails.
#include <filesystem>
#include <fstream>
#include <string>

#include "data/session/shared_connection.h"
#include "services/bridge/operations.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"
#include "util/version.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

// The page DataSetToHtmlPage builds, with the rows and footer given.
std::string Page(const std::string& title, const std::string& rows, const std::string& footer) {
    // Title, rows and footer go in unescaped; callers pass HTML that is already escaped. The
    // header columns are fixed at codigo, nome, cnpj, tipo, carga.
    return "<!DOCTYPE html><html lang=\"pt\"><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Zelto</title>"
           "<link rel=\"stylesheet\" href=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.2/css/bootstrap.min.css\">"
           "<!--[if lt IE 9]><script src=\"https://oss.maxcdn.com/html5shiv/3.7.2/html5shiv.min.js\"></script>"
           "<script src=\"https://oss.maxcdn.com/respond/1.4.2/respond.min.js\"></script><![endif]--></head>"
           "<body><h1>" +
           title +
           "</h1> <br /> <div class=\"table-responsive\"><table class=\"table\"><thead><tr><th>codigo</th>"
           "<th>nome</th><th>cnpj</th><th>tipo</th><th>carga</th></tr></thead>" +
           rows + "</table></div><br /><div class=\"table-responsive\">" + footer +
           "</div><script src=\"https://ajax.googleapis.com/ajax/libs/jquery/1.11.2/jquery.min.js\"></script>"
           "<script src=\"js/bootstrap.min.js\"></script></body></html>";
}

// Each row gets its own tbody, matching what the page emits.
std::string Row(const std::string& codigo, const std::string& nome, const std::string& cnpj,
                const std::string& tipo, const std::string& carga) {
    return "<tbody><tr><td>" + codigo + "</td><td>" + nome + "</td><td>" + cnpj + "</td><td>" + tipo +
           "</td><td>" + carga + "</td></tr></tbody>";
}

// A file carrying the version stamp FileVersion reads, as the build stamps
// the bridge program and the service.
void WriteStampedProgram(const std::string& path, const std::string& version) {
    // The literal is split after "\x7f" because a following E would be read as part of the hex
    // escape; the NULs are added as chars, since a "\0" inside a literal would end it where it is
    // joined to a std::string.
    WriteFileBytes(path, std::string("\x7f" "ELF stand-in") + '\0' + "ZELTO_FILEVERSION=" + version + '\0');
}

class BridgePagesTest : public BridgeTest {
protected:
    // PG-E1 has three loads and PG-E2 nine. PG-H06 has the highest id but no tipocarga, and
    // neither page lists it. The name with < & " checks escaping.
    void SetUp() override {
        Sql(R"(
insert into pessoa (pessoa_id, codigo, nome, cnpj) values
 ('PG-P1', 'PG01', 'Loja <Rotas> & "Cia"', '99100000000101'), ('PG-P2', 'PG02', 'Loja Dois', '99100000000202');
insert into empresa (empresa_id, pessoa_id, tabelapreco_id) values
 ('PG-E1', 'PG-P1', 'PG-TP'), ('PG-E2', 'PG-P2', 'PG-TP');
insert into cargahistorico (cargahistorico_id, empresa_id, tabelapreco_id, tipocarga, id) values
 ('PG-H01', 'PG-E1', 'PG-TP', 'PDV', '991001000000'), ('PG-H02', 'PG-E1', 'PG-TP', 'PDV', '991001000500'),
 ('PG-H03', 'PG-E1', 'PG-TP', 'GERAL', '991001000100'), ('PG-H04', 'PG-E2', 'PG-TP', 'PDV', '991002000000'),
 ('PG-H05', 'PG-E2', 'PG-TP', 'JSON', '991002000100'), ('PG-H06', 'PG-E2', 'PG-TP', null, '999999999999'),
 ('PG-H07', 'PG-E2', 'PG-TP', 'PDV', '991002000200'), ('PG-H08', 'PG-E2', 'PG-TP', 'PDV', '991002000300'),
 ('PG-H09', 'PG-E2', 'PG-TP', 'PDV', '991002000400'), ('PG-H10', 'PG-E2', 'PG-TP', 'PDV', '991002000500'),
 ('PG-H11', 'PG-E2', 'PG-TP', 'PDV', '991002000600'), ('PG-H12', 'PG-E2', 'PG-TP', 'PDV', '991002000700'))");
        // Removes files a failed earlier test may have left in the program folder.
        ClearFolderState();
    }
    void TearDown() override {
        Sql("delete from cargahistorico where cargahistorico_id like 'PG-%'; delete from empresa where empresa_id "
            "like 'PG-%'; delete from pessoa where pessoa_id like 'PG-%'");
        ClearFolderState();
        // Restores Config.ini after the error-page test points it elsewhere.
        env->RestoreConfig();
    }

    // What the footer reads: the lock, the two programs, bind.txt and the
    // files waiting in the upload folders.
    static void ClearFolderState() {
        // Passing an error_code makes a missing file or upload folder a no-op instead of an
        // exception.
        std::error_code ignored;
        for (const char* name : {"gerarcarga.act", "bind.txt", "ZeltoBridge", "ZeltoWebServerSvc"}) {
            fs::remove(Folder() + name, ignored);
        }
        for (const char* folder : {"FTP/MovimentoPDV", "FTP/XMLPDV"}) {
            // For a missing folder the iterator, given the error_code, is empty at once.
            for (const auto& entry : fs::directory_iterator(Folder() + folder, ignored)) {
                fs::remove_all(entry.path(), ignored);
            }
        }
    }

    // Config.ini naming a database of the server that lacks the ERP's tables:
    // the connection succeeds and every query fails.
    static void PointConfigAtAnotherDatabase() {
        // Expects Config.ini to hold a BANCO= line ending in CR LF; only that line's value is
        // replaced.
        std::string config = ReadFileBytes(Folder() + "Config.ini");
        const size_t at = config.find("BANCO=");
        config.replace(at, config.find("\r\n", at) - at, "BANCO=information_schema");
        env->WriteConfig(config);
    }
};

// One row per company and load type with its newest id: PG01 PDV is 991001000500, not
// 991001000000, and PG02 PDV is 991002000700.
const std::string kLoadRows =
    Row("PG01", "Loja &lt;Rotas&gt; &amp; &quot;Cia&quot;", "99100000000101", "GERAL", "991001000100") +
    Row("PG01", "Loja &lt;Rotas&gt; &amp; &quot;Cia&quot;", "99100000000101", "PDV", "991001000500") +
    Row("PG02", "Loja Dois", "99100000000202", "JSON", "991002000100") +
    Row("PG02", "Loja Dois", "99100000000202", "PDV", "991002000700");

TEST_F(BridgePagesTest, StartPageListsEachCompanysNewestLoadWithTheFolderState) {
    const std::string folder = Folder();
    // The lock text, CR LF included, reappears verbatim inside the footer's h3.
    WriteFileBytes(folder + "gerarcarga.act", "01/02/2025 03:04:05\r\n");
    WriteStampedProgram(folder + "ZeltoBridge", "3.1.4.1");
    WriteStampedProgram(folder + "ZeltoWebServerSvc", "2.7.1");
    // bind.txt mixes CR LF and LF endings; each line is numbered from 1, and <x> must come out
    // escaped.
    WriteFileBytes(folder + "bind.txt", "127.0.0.1\r\n::1\n<x>\r\n");
    fs::create_directories(folder + "FTP/MovimentoPDV/Temp");
    fs::create_directories(folder + "FTP/MovimentoPDV/pasta.zip");  // a folder is no file
    fs::create_directories(folder + "FTP/XMLPDV");
    // The expected counts are 2 movement files (a_1.zip and B_2.ZIP; c.pdv, Temp/d.zip and the
    // folder pasta.zip are not counted) and 1 xml file (nota_3.xml, not the .tmp-1 file).
    for (const char* name : {"FTP/MovimentoPDV/a_1.zip", "FTP/MovimentoPDV/B_2.ZIP", "FTP/MovimentoPDV/c.pdv",
                             "FTP/MovimentoPDV/Temp/d.zip", "FTP/XMLPDV/nota_3.xml", "FTP/XMLPDV/nota.xml.tmp-1"}) {
        WriteFileBytes(folder + name, "x");
    }

    const HttpAnswer page = Get("/zelto/bridge/inicio");

    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    const std::string footer =
        "<h3>CARGA JA INICIADA EM 01/02/2025 03:04:05\r\n</h3>"
        "Versão do ZeltoBridge 3.1.4.1<br/>Versão do WebService 2.7.1.0<br/>"
        "Bind/Linha: 1 Ip: 127.0.0.1<br/>Bind/Linha: 2 Ip: ::1<br/>Bind/Linha: 3 Ip: &lt;x&gt;<br/>"
        "2 arquivos de movimento para importar<br/>1 arquivos xml para importar<br/>";
    EXPECT_EQ(page.body, Page("Zelto - Zelto Bridge", kLoadRows, footer));
}

// A program folder without bind.txt or the executables is an ordinary install.
TEST_F(BridgePagesTest, StatusLinesOfABareProgramFolder) {
    // With nothing in the folder there is no lock line and no bind lines, and the version lines
    // end right after the name.
    EXPECT_EQ(bridge::BridgeStatusLines(),
              "Versão do ZeltoBridge <br/>Versão do WebService <br/>"
              "Nenhum arquivo de movimento para importar<br/>Nenhum arquivoxml para importar<br/>");
    const HttpAnswer page = Get("/zelto/bridge/inicio");
    EXPECT_EQ(page.body, Page("Zelto - Zelto Bridge", kLoadRows, bridge::BridgeStatusLines()));
}

TEST_F(BridgePagesTest, InfoListsTheTenNewestLoads) {
    // Ten rows, newest id first across both companies: 991001000000 is the eleventh and is left
    // out, and the row with no tipocarga is left out as well.
    const HttpAnswer page = Get("/zelto/bridge/info");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    const std::string one = "Loja &lt;Rotas&gt; &amp; &quot;Cia&quot;";
    std::string rows;
    for (const char* id : {"991002000700", "991002000600", "991002000500", "991002000400", "991002000300",
                           "991002000200", "991002000100"}) {
        rows += Row("PG02", "Loja Dois", "99100000000202", id == std::string("991002000100") ? "JSON" : "PDV", id);
    }
    rows += Row("PG02", "Loja Dois", "99100000000202", "PDV", "991002000000");
    rows += Row("PG01", one, "99100000000101", "PDV", "991001000500");
    rows += Row("PG01", one, "99100000000101", "GERAL", "991001000100");
    // Not the status lines: this page's footer is empty.
    EXPECT_EQ(page.body, Page("Zelto - Últimas Cargas", rows, ""));
}

// A query that fails gives the error page (message escaped, the program's
// version); a database that cannot be reached at all fails the request.
TEST_F(BridgePagesTest, FailuresGiveTheErrorPageOrThe500Answer) {
    const std::string head =
        "<html><heading/><body><h2>Zelto - Zelto Bridge</h2><br/><font color=\"red\">Erro: ";
    // ProgramVersion is expected at the end of the error page.
    const std::string tail = " </font><br/>Versão: " + ProgramVersion() + "</body></html>";
    // Port 1 on the local host, so the connect itself fails.
    const std::string unreachable = "[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\nBANCO=nada\r\nUSER=x\r\nSENHA=\r\n";
    struct Case {
        const char* route;
        bool reachable;  // else the connect itself fails
        int status;
    };
    for (const Case& c : {Case{"inicio", true, 200}, Case{"info", true, 200}, Case{"inicio", false, 500},
                          Case{"info", false, 500}}) {
        SCOPED_TRACE(std::string(c.route) + (c.reachable ? " on another database" : " unreachable"));
        if (c.reachable) PointConfigAtAnotherDatabase();
        else env->WriteConfig(unreachable);
        // "info" runs on the service-wide connection: let it connect anew.
        ResetSharedConnectionForTesting();
        const HttpAnswer page = Get(std::string("/zelto/bridge/") + c.route);
        // The good config is restored before any assertion, so the ASSERT at 588 cannot leave
        // later cases and tests on a broken database.
        env->RestoreConfig();
        ResetSharedConnectionForTesting();
        // Reopens the shared connection on the test database for the next case.
        OpenSharedConnection();

        EXPECT_EQ(page.status, c.status);
        // A 500 answer's body is not checked.
        if (c.status != 200) continue;
        EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
        ASSERT_GT(page.body.size(), head.size() + tail.size()) << page.body;
        EXPECT_EQ(page.body.substr(0, head.size()), head);
        EXPECT_EQ(page.body.substr(page.body.size() - tail.size()), tail);
        const std::string message = page.body.substr(head.size(), page.body.size() - head.size() - tail.size());
        // The message is the failed query's error, which names the empresa table missing from that
        // database.
        EXPECT_NE(message.find("empresa"), std::string::npos) << message;
        // No raw < > " or ' may remain, because the message is escaped into the page.
        EXPECT_EQ(message.find_first_of("<>\"'"), std::string::npos) << message;
    }
    // Back on the test database, both pages list the loads again.
    EXPECT_EQ(Get("/zelto/bridge/inicio").body, Page("Zelto - Zelto Bridge", kLoadRows, bridge::BridgeStatusLines()));
}

}  // namespace
}  // namespace zelto::test
