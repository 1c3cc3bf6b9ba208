// What the bridge program downloads: the newest load id of a type (by price
// table) and the package itself (the terminal package by the CNPJ's own
// company, the general package from the folder of the company that made it).
#include <filesystem>
#include <string>

#include "services/bridge/operations.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

const std::string kCnpj1 = "99300000000101";
const std::string kCnpj2 = "99300000000202";
const std::string kCnpj4 = "99300000000404";
const std::string kCnpj5 = "99300000000505";

// Bytes that a text answer would change: NUL, high bytes, CR LF.
const std::string kPdv1 = std::string("PK\x03\x04pdv-1\0\xff\xfe\r\n", 14);
const std::string kPdv2 = std::string("PK\x03\x04pdv-2\0\x80", 11) + std::string(70000, 'z');
const std::string kGeral1 = "PK\x03\x04geral-1";
const std::string kJson2 = "PK\x03\x04json-2";
const std::string kOutside = "outside the load folder";

class BridgeDownloadsTest : public BridgeTest {
protected:
    // Companies 1 and 2 share a price table; 3, whose stored CNPJ would lead
    // out of the load folder, made the newest general load of the table it
    // shares with 5; 4 has no loads.
    static void SetUpTestSuite() {
        BridgeTest::SetUpTestSuite();
        Sql(R"(
insert into pessoa (pessoa_id, codigo, nome, cnpj) values ('DL-P1', 'DL01', 'Loja Um', '99300000000101'),
 ('DL-P2', 'DL02', 'Loja Dois', '99300000000202'), ('DL-P3', 'DL03', 'Loja Fora', '../../DL'),
 ('DL-P4', 'DL04', 'Loja Sem Carga', '99300000000404'), ('DL-P5', 'DL05', 'Loja Cinco', '99300000000505');
insert into empresa (empresa_id, pessoa_id, tabelapreco_id) values ('DL-E1', 'DL-P1', 'DL-TP'),
 ('DL-E2', 'DL-P2', 'DL-TP'), ('DL-E3', 'DL-P3', 'DL-TP3'), ('DL-E4', 'DL-P4', 'DL-TP4'), ('DL-E5', 'DL-P5', 'DL-TP3');
insert into cargahistorico (cargahistorico_id, empresa_id, tabelapreco_id, tipocarga, id) values
 ('DL-H1', 'DL-E1', 'DL-TP', 'PDV', '993001000000'), ('DL-H2', 'DL-E2', 'DL-TP', 'PDV', '993002000000'),
 ('DL-H3', 'DL-E1', 'DL-TP', 'GERAL', '993001000100'), ('DL-H4', 'DL-E3', 'DL-TP3', 'GERAL', '993003000000'))");
        const std::string root = Folder() + "FTP/CargaPDV/";
        for (const std::string& cnpj : {kCnpj1, kCnpj2}) fs::create_directories(root + cnpj);
        fs::create_directories(Folder() + "DL");
        fs::create_directories(Folder() + "FTP/x");
        WriteFileBytes(root + kCnpj1 + "/PDV993001000000.zip", kPdv1);
        WriteFileBytes(root + kCnpj2 + "/PDV993002000000.zip", kPdv2);
        WriteFileBytes(root + kCnpj1 + "/GERAL993001000100.zip", kGeral1);
        WriteFileBytes(root + kCnpj2 + "/cargajson.zip", kJson2);
        // Where the paths that leave the load folder would point.
        WriteFileBytes(Folder() + "DL/GERAL993003000000.zip", kOutside);
        WriteFileBytes(Folder() + "FTP/cargajson.zip", kOutside);
        WriteFileBytes(Folder() + "FTP/x/cargajson.zip", kOutside);
    }
    static void TearDownTestSuite() {
        Sql("delete from cargahistorico where cargahistorico_id like 'DL-%'; delete from empresa where empresa_id "
            "like 'DL-%'; delete from pessoa where pessoa_id like 'DL-%'");
        std::error_code ignored;
        for (const std::string& cnpj : {kCnpj1, kCnpj2}) fs::remove_all(Folder() + "FTP/CargaPDV/" + cnpj, ignored);
        for (const char* path : {"DL", "FTP/x", "FTP/cargajson.zip"}) fs::remove_all(Folder() + path, ignored);
    }
};

TEST_F(BridgeDownloadsTest, NewestLoadIdIsSharedByThePriceTable) {
    struct Case {
        std::string cnpj, tipo, reply;
    };
    for (const Case& c : {
             Case{kCnpj1, "PDV", "Y|993002000000"},  // company 2's load, same price table
             Case{kCnpj2, "PDV", "Y|993002000000"},
             Case{kCnpj2, "GERAL", "Y|993001000100"},
             Case{kCnpj5, "GERAL", "Y|993003000000"},
             Case{kCnpj4, "PDV", "N|Nenhuma carga do tipo \"PDV\" no servidor"},
             Case{kCnpj1, "JSON", "N|Nenhuma carga do tipo \"JSON\" no servidor"},
             Case{"00000000000000", "GERAL", "N|Nenhuma carga do tipo \"GERAL\" no servidor"},
             // The type as sent is one field of the reply: neither "|" nor a
             // line break in it adds a field or a line.
             Case{kCnpj1, "X%7CY%7C", "N|Nenhuma carga do tipo \"X Y \" no servidor"},
             Case{kCnpj1, "P%0D%0AY%7CDV", "N|Nenhuma carga do tipo \"P  Y DV\" no servidor"},
         }) {
        SCOPED_TRACE(c.cnpj + " " + c.tipo);
        const HttpAnswer answer = Get("/zelto/bridge/getidcarga/" + c.cnpj + "/" + c.tipo, "");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(answer.body, c.reply);
    }
}

// The reply repeats the requested type as it came; opened in a browser on the
// web apps' origin, it runs no script.
TEST_F(BridgeDownloadsTest, AnEchoedTypeGoesOutAsSentInASandboxedPage) {
    const HttpAnswer answer = Get("/zelto/bridge/getidcarga/x/%3Cimg%20src=x%20onerror=alert(1)%3E", "");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "N|Nenhuma carga do tipo \"<img src=x onerror=alert(1)>\" no servidor");
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(answer.Header("Content-Security-Policy"), "sandbox");
}

TEST_F(BridgeDownloadsTest, PackagesGoOutAsAttachmentsByteForByte) {
    struct Case {
        std::string path, name, bytes;
    };
    for (const Case& c : {
             // The terminal package of the CNPJ's own company, not the newer one of its price table.
             Case{kCnpj1 + "/PDV", "cargapdv.zip", kPdv1},
             Case{kCnpj2 + "/PDV", "cargapdv.zip", kPdv2},
             // The price table's newest general load, from the folder of the company that made it.
             Case{kCnpj2 + "/GERAL", "cargacompleta.zip", kGeral1},
             Case{kCnpj2 + "/JSON", "cargajson.zip", kJson2},
         }) {
        SCOPED_TRACE(c.path);
        const HttpAnswer answer = Get("/zelto/bridge/getcarga/" + c.path, "");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.Header("Content-Disposition"), "attachment; filename=\"" + c.name + "\"");
        // No type of its own: the framework's default for content.
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
        EXPECT_EQ(answer.Header("Content-Length"), std::to_string(c.bytes.size()));
        EXPECT_FALSE(answer.HasHeader("Last-Modified"));
        EXPECT_EQ(answer.body.size(), c.bytes.size());
        EXPECT_TRUE(answer.body == c.bytes);
    }
}

// Unknown types (case counts), no load, no file, and CNPJs that would lead
// out of the load folder (from the request or from a stored row) answer empty.
TEST_F(BridgeDownloadsTest, EverythingElseAnswersEmpty) {
    for (const std::string& path : {
             kCnpj1 + "/pdv", kCnpj1 + "/Geral", kCnpj1 + "/XML", kCnpj4 + "/PDV", kCnpj1 + "/JSON",
             kCnpj5 + "/GERAL", std::string("../JSON"), std::string("./JSON"), kCnpj1 + "/JSON?cnpj=a/../../x",
         }) {
        SCOPED_TRACE(path);
        const HttpAnswer answer = Get("/zelto/bridge/getcarga/" + path, "");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "");
        EXPECT_FALSE(answer.HasHeader("Content-Disposition"));
    }
    EXPECT_EQ(bridge::GetJsonLoadZipPath("a/../../x"), "");
    EXPECT_EQ(bridge::GetJsonLoadZipPath(".."), "");
    EXPECT_EQ(bridge::GetGeneralLoadZipPath(kCnpj5), "");
    EXPECT_EQ(bridge::GetPdvLoadZipPath(kCnpj4), "");
    EXPECT_EQ(bridge::GetPdvLoadZipPath(kCnpj1), Folder() + "FTP/CargaPDV/" + kCnpj1 + "/PDV993001000000.zip");
}

}  // namespace
}  // namespace zelto::test
