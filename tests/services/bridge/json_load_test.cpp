// The JSON load against a copy of the demo store: one envelope per table
// with rows, "cargajson.zip" holding exactly this run's files, and stored
// queries held to reading (the word list, a single SELECT, a read-only
// transaction). Each test brings its own company (ids "GJ-...") and puts
// `cargatabela` back as it found it.
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/bridge/loads.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "util/zip.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using bridge::GenerateJsonLoad;

// CNPJ of the test company's pessoa row in kRows; LoadFolder is built from it, so the two must
// stay equal or the load is written to a folder the tests never read.
constexpr char kCnpj[] = "55666777000288";

// The test company (pessoa, then empresa GJ-E with price table GJ-TP), two marca rows for escaping
// and nulls, and gj_grava, a function that writes a marca row so a stored query calling it can be
// checked to have left nothing behind.
constexpr char kRows[] = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, cnpj, flagempresa, flagexcluido) values
 ('GJ-P-EMP', 'GJ0001', 'Loja GJ', '55666777000288', '1', '0');
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, tabelapreco_id, flagexcluido) values
 ('GJ-E', 'GJ-P-EMP', 'GJ', 'LOJA GJ', 'GJ-TP', '0');
insert into marca (marca_id, codigo, nome) values ('GJ-M1', 'G1', 'Marca ç "1"'), ('GJ-M2', null, 'Marca 2');
create function gj_grava() returns int modifies sql data
begin
  insert into marca (marca_id, codigo, nome) values ('GJ-M-GRAVADA', 'X', 'X');
  return 1;
end;
)SQL";

// Uses "if exists" and the GJ- prefix, so it runs cleanly both before kRows (clearing what an
// aborted run left) and after each test, including the view and row a refused query might have
// made.
constexpr char kCleanup[] = R"SQL(
drop function if exists gj_grava;
drop view if exists gj_visao;
delete from pessoa where pessoa_id like 'GJ-%';
delete from empresa where empresa_id like 'GJ-%';
delete from marca where marca_id like 'GJ-%';
delete from cargahistorico where empresa_id like 'GJ-%';
)SQL";

// Binary mode keeps CR LF exactly as written; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class JsonLoadTest : public BridgeTest {
protected:
    // The copy of cargatabela is taken before anything touches it, and the cleanup runs before
    // kRows so leftovers of a crashed run cannot collide with its keys; both folders are emptied
    // so only this run's files are seen.
    void SetUp() override {
        Sql("drop table if exists gj_salva_cargatabela;"
            "create table gj_salva_cargatabela as select * from cargatabela;");
        Sql(kCleanup);
        Sql(kRows);
        fs::remove_all(LoadFolder());
        fs::remove_all(Unpacked());
    }
    // The GJ rows go first, then cargatabela is refilled from the saved copy and the copy is
    // dropped.
    void TearDown() override {
        Sql(kCleanup);
        Sql("delete from cargatabela; insert into cargatabela select * from gj_salva_cargatabela;"
            "drop table gj_salva_cargatabela;");
        fs::remove_all(LoadFolder());
        fs::remove_all(Unpacked());
    }

    static std::string LoadFolder() { return Folder() + "FTP/CargaPDV/" + kCnpj + "/"; }
    // Kept apart from LoadFolder so unpacked entries are never counted as loose files.
    static std::string Unpacked() { return Folder() + "gj-unpacked/"; }

    // Replaces `cargatabela` with the rows given as SQL value tuples.
    static void SetLoadTables(const std::string& values) {
        // The values are appended verbatim, so a quote inside a stored query must be doubled by
        // the caller; the columns are id, table name, export flag, partial flag, module, query.
        Sql("delete from cargatabela; insert into cargatabela (cargatabela_id, nometabela, flagexporta, "
            "flagcargaparcial, modulo, strsqljson) values " +
            values);
    }

    // The package's entries, unpacked: names in order.
    static std::vector<std::string> UnpackPackage() {
        UnzipFile(LoadFolder() + "cargajson.zip", Unpacked());
        // The set sorts byte-wise, so "Configuracao.json" (upper-case C) comes before
        // "cargapdv.json", which is the order the expected lists use.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Unpacked())) names.insert(entry.path().filename().string());
        return {names.begin(), names.end()};
    }

    // Only .json files directly in the load folder count; the zip and the unpacked folder do not.
    static std::vector<std::string> LooseJsonFiles() {
        std::vector<std::string> loose;
        for (const auto& entry : fs::directory_iterator(LoadFolder()))
            if (entry.path().extension() == ".json") loose.push_back(entry.path().filename().string());
        return loose;
    }
};

// Of five rows, banco is not flagged for export and categoria's query returns nothing, so neither
// gets an envelope; tabelapreco has no query and still gets one, and Configuracao's trailing ';'
// is accepted.
TEST_F(JsonLoadTest, PackagesOneEnvelopePerTableWithRowsOfThisRunOnly) {
    SetLoadTables(
        "(1, 'marca', '1', '0', 'produto',"
        " 'select marca_id, codigo, nome from marca where marca_id like ''GJ-%'' order by marca_id'),"
        "(2, 'categoria', '1', '0', 'produto', 'select * from categoria where 1=0'),"
        "(3, 'tabelapreco', '1', '0', 'produto', null),"
        "(4, 'banco', '0', '0', 'financeiro', null),"
        "(5, 'Configuracao', '1', '0', 'configuracao', 'select nome, valor from Configuracao;')");
    // A file left by a run that failed, and the previous package with an
    // entry this run does not write.
    fs::create_directories(LoadFolder());
    // velho.json must be gone afterwards, and antigo.json lives only inside the old zip, so
    // finding it in the new package would mean the zip was added to rather than rebuilt.
    std::ofstream(LoadFolder() + "velho.json") << "{}";
    std::ofstream(LoadFolder() + "antigo.json") << "{}";
    ZipFiles({LoadFolder() + "antigo.json"}, LoadFolder() + "cargajson.zip");
    fs::remove(LoadFolder() + "antigo.json");

    // The load writes into LoadFolder, the folder of the CNPJ of company GJ-E.
    GenerateJsonLoad("GJ-E", "GJ-TP", "", "");

    EXPECT_EQ(UnpackPackage(),
              (std::vector<std::string>{"Configuracao.json", "cargapdv.json", "marca.json", "tabelapreco.json"}));
    EXPECT_TRUE(LooseJsonFiles().empty());

    // Compact, nulls as null, no metadata, one line ending in CR LF, ASCII.
    EXPECT_EQ(ReadFile(Unpacked() + "marca.json"),
              "{\"success\":1,\"data\":{\"marca\":[{\"marca_id\":\"GJ-M1\",\"codigo\":\"G1\","
              "\"nome\":\"Marca \\u00e7 \\\"1\\\"\"},{\"marca_id\":\"GJ-M2\",\"codigo\":null,\"nome\":\"Marca 2\"}]}}"
              "\r\n");
    EXPECT_EQ(ReadFile(Unpacked() + "Configuracao.json"),
              "{\"success\":1,\"data\":{\"Configuracao\":[{\"nome\":\"EST_OPERACAOVENDA\",\"valor\":\"NAT-VENDA\"}]}}"
              "\r\n");
    // The price rows come from the demo store, so only the start of the array is checked.
    EXPECT_NE(ReadFile(Unpacked() + "tabelapreco.json").find("\"tabelapreco\":[{\"tabelapreco_id\":"),
              std::string::npos);

    // The control record goes to the history only, under its file's name.
    const std::string id =
        Scalar("select id from cargahistorico where empresa_id = 'GJ-E' and tipocarga = 'JSON'");
    const std::string guid =
        Scalar("select cargahistorico_id from cargahistorico where empresa_id = 'GJ-E' and tipocarga = 'JSON'");
    // ASSERT stops here when there is no JSON history row, before id and guid are used to build
    // the expected text.
    ASSERT_EQ(id.size(), 12u);
    EXPECT_EQ(Scalar("select count(*) from cargapdv where empresa_id = 'GJ-E'"), "0");
    const std::string control = ReadFile(Unpacked() + "cargapdv.json");
    // rfind from position 0 is a prefix test; the control record's key keeps the ".json"
    // extension, and one guid fills both cargahistorico_id and cargapdv_id.
    EXPECT_EQ(control.rfind("{\"success\":1,\"data\":{\"cargapdv.json\":[{\"myflagoperacao\":null,"
                            "\"cargahistorico_id\":\"" + guid + "\",\"cargapdv_id\":\"" + guid +
                                "\",\"empresa_id\":\"GJ-E\",\"tabelapreco_id\":\"GJ-TP\",\"tipocarga\":\"JSON\","
                                "\"id\":\"" + id + "\",\"datacadastro\":null",
                            0),
              0u)
        << control;
}

TEST_F(JsonLoadTest, AQueryThatCouldWriteIsSkippedAndTheNextTableExported) {
    SetLoadTables(
        "(1, 'recusa_palavra', '1', '0', 'x', 'select m.nome as dataupdate from marca m'),"
        "(2, 'recusa_entre_aspas', '1', '0', 'x', 'select * from marca where nome <> ''Delete'''),"
        "(3, 'recusa_dois', '1', '0', 'x', 'select 1 as a; select 2 as b'),"
        "(4, 'recusa_visao', '1', '0', 'x', 'create view gj_visao as select 1 as a'),"
        "(5, 'recusa_executavel', '1', '0', 'x', '/*!50000 create view gj_visao as */ select 1 as a'),"
        "(6, 'recusa_arquivo', '1', '0', 'x', 'select 1 as a into outfile ''/tmp/gj_recusa.txt'''),"
        "(7, 'recusa_grava', '1', '0', 'x', 'select gj_grava() as n'),"
        "(8, 'zz_depois', '1', '0', 'x',"
        " 'select marca_id from marca where marca_id = ''GJ-M1'' /* ; */; -- uma consulta só\n')");

    GenerateJsonLoad("GJ-E", "GJ-TP", "", "");

    // After seven refusals the load goes on to zz_depois.
    EXPECT_EQ(UnpackPackage(), (std::vector<std::string>{"cargapdv.json", "zz_depois.json"}));
    EXPECT_EQ(ReadFile(Unpacked() + "zz_depois.json"),
              "{\"success\":1,\"data\":{\"zz_depois\":[{\"marca_id\":\"GJ-M1\"}]}}\r\n");
    // Nothing the refused queries meant to do happened.
    EXPECT_EQ(Scalar("select count(*) from marca where marca_id = 'GJ-M-GRAVADA'"), "0");
    // The view named in the refused queries was not created.
    EXPECT_EQ(Scalar("select count(*) from information_schema.tables where table_schema = database()"
                     " and table_name = 'gj_visao'"),
              "0");
    // Refusals are reported only in the log; one line per refused table is expected.
    int logged = 0;
    for (const std::string& line : env->LogLines())
        if (line.find("Carga JSON: consulta da tabela recusa_") != std::string::npos) ++logged;
    EXPECT_EQ(logged, 7);
}

// marca comes first and is valid, yet the bad name stops the whole load before any file or history
// row is written.
TEST_F(JsonLoadTest, ATableNameThatIsNotAPlainNameFailsTheLoadNamingIt) {
    SetLoadTables("(1, 'marca', '1', '0', 'produto', null), (2, '../fora', '1', '0', 'produto', null)");
    try {
        GenerateJsonLoad("GJ-E", "GJ-TP", "", "");
        // Reached only when no exception was thrown.
        ADD_FAILURE() << "the load ran";
    } catch (const std::runtime_error& error) {
        // The message must quote the name exactly as stored.
        EXPECT_NE(std::string(error.what()).find("\"../fora\""), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(LoadFolder() + "marca.json"));
    EXPECT_FALSE(fs::exists(LoadFolder() + "cargajson.zip"));
    EXPECT_EQ(Scalar("select count(*) from cargahistorico where empresa_id = 'GJ-E'"), "0");
}

}  // namespace
}  // namespace zelto::test
