// The online pre-sale feed, one pre-sale's detail, invoicing with its export
// packages and the tills' status reports, through real HTTP on the demo
// store. The feed and invoicing tests work on pre-sales of their own (ids
// "H1-...", company "H1-EMP"), removed when the suite ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"
#include "tests/support/temp_folder.h"
#include "util/files.h"
#include "util/zip.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Removes every row the suite writes, matched by the "H1-" id prefix, and terminal status rows
// matched by company H1-EMP. It is handed to LoadOwnRows together with kRows at suite setup and
// runs again at teardown. The pre-sales that single tests insert (H1-PVC, H1-PVE, H1-PVI, H1-PVP)
// carry the same prefix, so this clears them too.
constexpr const char* kCleanup = R"SQL(
delete from pessoa where pessoa_id like 'H1-%';
delete from pessoacontato where pessoacontato_id like 'H1-%';
delete from prevenda where prevenda_id like 'H1-%';
delete from prevendaproduto where prevendaproduto_id like 'H1-%';
delete from prevendapagamento where prevendapagamento_id like 'H1-%';
delete from movimentosaida where movimentosaida_id like 'H1-%';
delete from movimentosaidaprevenda where movimentosaidaprevenda_id like 'H1-%';
delete from statusterminalpdv where empresa_id = 'H1-EMP';
)SQL";

// PV1 without status, PV2 waiting for payment (not listed), PV3 waiting but
// settled, PV4 released and already processed, PV5 older than the date
// filter. PV6 became an uncancelled sale today, PV7 a cancelled one, PV8 an
// uncancelled sale twenty days ago. PVF is invoiced. PVD (number H1ND) is
// delivered to the customer's contact, PVN to the customer.
constexpr const char* kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, endereco, endereconumero, enderecobairro, enderecocep, uf,
  telefonecontato) values
 ('H1-PES', 'H1P', 'CLIENTE H1', 'Rua do Cliente', '10', 'Centro', '01000000', 'RJ', '2133330000');
insert into pessoacontato (pessoacontato_id, pessoa_id, nome, endereco, endereconumero, enderecocomplemento,
  enderecocep, enderecobairro, uf, telefonecontato) values
 ('H1-CT', 'H1-PES', 'CONTATO H1', 'Rua da Entrega', '77', 'Fundos', '01311000', 'Bela Vista', 'SP', '11977770077');
insert into prevenda (prevenda_id, numero, empresa_id, pessoa_id, pessoacontato_id, status_id, data, datahora,
  flagquitado, flagprocessado) values
 ('H1-PV1', 'H1N1', 'H1-EMP', 'H1-PES', 'H1-CT', null,
  CURDATE(), NOW(), '0', '0'),
 ('H1-PV2', 'H1N2', 'H1-EMP', null, null, '00000032-0000-0000-0000-000000000002', CURDATE(), NOW(), '0', '0'),
 ('H1-PV3', 'H1N3', 'H1-EMP', null, null, '00000032-0000-0000-0000-000000000002', CURDATE(), NOW(), '1', '0'),
 ('H1-PV4', 'H1N4', 'H1-EMP', null, null, '00000032-0000-0000-0000-000000000001', CURDATE(), NOW(), '0', '1'),
 ('H1-PV5', 'H1N5', 'H1-EMP', null, null, null, '2025-03-01', '2025-03-01 23:00:00', '0', '0'),
 ('H1-PV6', 'H1N6', 'H1-OUT', null, null, null, CURDATE(), NOW(), '0', '0'),
 ('H1-PV7', 'H1N7', 'H1-OUT', null, null, null, CURDATE(), NOW(), '0', '0'),
 ('H1-PV8', 'H1N8', 'H1-OUT', null, null, null, CURDATE() - INTERVAL 20 DAY, NOW() - INTERVAL 20 DAY, '0', '0'),
 ('H1-PVF', 'H1NF', 'H1-OUT', null, null, null, CURDATE(), NOW(), '1', '0'),
 ('H1-PVD', 'H1ND', 'H1-OUT', 'H1-PES', 'H1-CT', null, CURDATE(), NOW(), '1', '0'),
 ('H1-PVN', 'H1NN', 'H1-OUT', 'H1-PES', null, null, CURDATE(), NOW(), '1', '0'),
 ('H1-PVX', 'H1NX', 'H1-OUT', null, null, null, CURDATE(), NOW(), '1', '0');
insert into prevendaproduto (prevendaproduto_id, prevenda_id, numeroitem, codigoproduto, quantidade) values
 ('H1-I1', 'H1-PV1', 1, '000001', 2), ('H1-I2', 'H1-PV2', 1, '000001', 1),
 ('H1-IF1', 'H1-PVF', 1, '000001', 1), ('H1-IF2', 'H1-PVF', 2, '000002', 3),
 ('H1-ID2', 'H1-PVD', 2, '000002', 1), ('H1-ID1', 'H1-PVD', 1, '000001', 1), ('H1-IN1', 'H1-PVN', 1, '000001', 1);
insert into prevendapagamento (prevendapagamento_id, prevenda_id, valor) values
 ('H1-G1', 'H1-PV1', 20), ('H1-GF', 'H1-PVF', 38.5), ('H1-GD', 'H1-PVD', 10);
insert into movimentosaida (movimentosaida_id, empresa_id, flagcancelado) values
 ('H1-MS6', 'H1-OUT', '0'), ('H1-MS7', 'H1-OUT', '1'), ('H1-MS8', 'H1-OUT', null);
insert into movimentosaidaprevenda (movimentosaidaprevenda_id, prevenda_id, movimentosaida_id) values
 ('H1-L6', 'H1-PV6', 'H1-MS6'), ('H1-L7', 'H1-PV7', 'H1-MS7'), ('H1-L8', 'H1-PV8', 'H1-MS8');
)SQL";

class OnlinePreSalesTest : public CoreTest {
protected:
    // The base suite setup has to run first; only then are this suite's leftovers cleared and its
    // own rows inserted.
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        LoadOwnRows(kCleanup, kRows);
    }
    // Only the cleanup runs here, so the H1 rows stay in place until every test in the suite has
    // finished.
    static void TearDownTestSuite() { Sql(kCleanup); }

    // Gathers one column of one dataset in the reply into a set, so comparisons ignore row order
    // and count a repeated id once. Two item rows of one pre-sale that carry the same id would
    // show up as a single entry.
    static std::set<std::string> Ids(const json& reply, const char* name, const char* key) {
        const std::vector<std::string> ids = Column(reply, name, key);
        return {ids.begin(), ids.end()};
    }
};

// The feed is queried by company and date, or by a single id. Each reply must carry five metadata
// entries, in a fixed order and each an empty array, and no "success" key. The same requests also
// close off pre-sales whose sale has already been made.
TEST_F(OnlinePreSalesTest, FeedListsInvoiceablePreSalesWithTheirRowsAfterClosingSoldOnes) {
    struct Case {
        const char* path;
        std::set<std::string> presales;
    };
    // PV6 to PVX belong to H1-OUT, so a H1-EMP path never lists them. PV2 is left out because it
    // waits for payment and is unsettled, while PV3 waits too but is settled. With the date
    // 2025-03-02, PV5 (dated 2025-03-01) is dropped and today's rows stay. Asked for by id, PV2
    // gives an empty list.
    const Case cases[] = {
        // Processed pre-sales stay in the feed; a status that does not allow
        // invoicing needs the pre-sale settled.
        {"/zelto/core/prevendaonline/H1-EMP/2025-03-02", {"H1-PV1", "H1-PV3", "H1-PV4"}},
        // A text that is no date filters no date.
        {"/zelto/core/prevendaonline/H1-EMP/ontem", {"H1-PV1", "H1-PV3", "H1-PV4", "H1-PV5"}},
        {"/zelto/core/prevendaonline/H1-PV1", {"H1-PV1"}},
        {"/zelto/core/prevendaonline/H1-PV2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const json reply = json::parse(GetText(c.path));
        EXPECT_EQ(Ids(reply, "prevenda", "prevenda_id"), c.presales);
        std::vector<std::string> names;
        for (const auto& [name, fields] : reply["metadata"].items()) {
            names.push_back(name);
            EXPECT_EQ(fields, json::array()) << name;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"prevenda", "prevendaproduto", "prevendapagamento", "pessoa",
                                                   "pessoacontato"}));
        EXPECT_FALSE(reply.contains("success"));
    }
    // A single pre-sale brings only its own item, payment, customer and contact. H1-I2 belongs to
    // PV2, so it must not appear next to H1-I1.
    const json one = json::parse(GetText("/zelto/core/prevendaonline/H1-PV1"));
    EXPECT_EQ(Ids(one, "prevendaproduto", "prevendaproduto_id"), std::set<std::string>{"H1-I1"});
    EXPECT_EQ(Ids(one, "prevendapagamento", "prevendapagamento_id"), std::set<std::string>{"H1-G1"});
    EXPECT_EQ(Ids(one, "pessoa", "pessoa_id"), std::set<std::string>{"H1-PES"});
    EXPECT_EQ(Ids(one, "pessoacontato", "pessoacontato_id"),
              std::set<std::string>{"H1-CT"});

    // Only the recent pre-sale whose sale stands was closed.
    EXPECT_EQ(Scalar("select group_concat(prevenda_id order by prevenda_id) from prevenda"
                     " where prevenda_id in ('H1-PV6','H1-PV7','H1-PV8') and flagprocessado = '1'"),
              "H1-PV6");
}

// Looking up the number H1ND and looking up the id H1-PVD must give the same reply. In that reply
// the "prevenda" dataset holds one row per item.
TEST_F(OnlinePreSalesTest, DetailFindsThePreSaleByNumberOrIdAndCarriesTheContactsAddress) {
    for (const char* id : {"H1ND", "H1-PVD"}) {
        SCOPED_TRACE(id);
        const json reply = json::parse(GetText(std::string("/zelto/core/prevenda/") + id));
        // The insert lists H1-ID2 before H1-ID1, so this expected order does not follow insertion
        // order. Both item number and id put H1-ID1 first.
        EXPECT_EQ(Column(reply, "prevenda", "prevendaproduto_id"), (std::vector<std::string>{"H1-ID1", "H1-ID2"}));
        // The name comes from the customer (CLIENTE H1). Every address field and the phone come
        // from contact H1-CT rather than from the customer's own Rua do Cliente.
        for (const json& row : reply["data"]["prevenda"]) {
            EXPECT_EQ(row["prevenda_id"], "H1-PVD");
            EXPECT_EQ(row["nome"], "CLIENTE H1");
            EXPECT_EQ(row["endereco"], "Rua da Entrega");
            EXPECT_EQ(row["endereconumero"], "77");
            EXPECT_EQ(row["enderecocomplemento"], "Fundos");
            EXPECT_EQ(row["enderecocep"], "01311000");
            EXPECT_EQ(row["enderecobairro"], "Bela Vista");
            EXPECT_EQ(row["uf"], "SP");
            EXPECT_EQ(row["telefonecontato"], "11977770077");
            // The contact's parts are joined as "street - number complement cep - district", and
            // "Tel.: phone" is appended with no separator before it.
            EXPECT_EQ(row["enderecocompleto"], "Rua da Entrega - 77 Fundos 01311000 - Bela VistaTel.: 11977770077");
            EXPECT_EQ(row["flagcancelada"], "0");
            // Columns the list names twice come as the data layer renames them.
            EXPECT_EQ(row["pessoacontato_id_1"], "H1-CT");
            EXPECT_TRUE(row.contains("entrega_enderecocomplemento_1"));
            // The count pins the full column list, so adding a column to the detail or dropping
            // one changes this number.
            EXPECT_EQ(row.size(), 50u);
        }
        EXPECT_EQ(Column(reply, "prevendapagamento", "prevendapagamento_id"), std::vector<std::string>{"H1-GD"});
        // Unlike the feed, the detail fills in its field definitions.
        EXPECT_FALSE(reply["metadata"]["prevenda"].empty());
        EXPECT_FALSE(reply["metadata"]["prevendapagamento"].empty());
    }
    // Without a contact the customer's own address stays.
    const json plain = json::parse(GetText("/zelto/core/prevenda/H1NN"));
    ASSERT_EQ(plain["data"]["prevenda"].size(), 1u);
    EXPECT_EQ(plain["data"]["prevenda"][0]["endereco"], "Rua do Cliente");
    EXPECT_EQ(plain["data"]["prevenda"][0]["enderecocompleto"], nullptr);
    EXPECT_EQ(plain["data"]["prevendapagamento"], json::array());

    // An unknown key is not an error: both datasets simply come back empty.
    const json none = json::parse(GetText("/zelto/core/prevenda/NAOEXISTE"));
    EXPECT_EQ(none["data"]["prevenda"], json::array());
    EXPECT_EQ(none["data"]["prevendapagamento"], json::array());
    // Without items both datasets still carry their field definitions.
    const json full = json::parse(GetText("/zelto/core/prevenda/H1-PVD"));
    EXPECT_EQ(none["metadata"]["prevenda"], full["metadata"]["prevenda"]);
    EXPECT_EQ(none["metadata"]["prevendapagamento"], full["metadata"]["prevendapagamento"]);
    EXPECT_FALSE(none["metadata"]["prevendapagamento"].empty());
}

// Returns the names of the files in folder, or an empty set if the folder does not exist yet.
// Tests that run before any export can therefore still compare a listing taken before a request
// with one taken after it.
std::set<std::string> Packages(const std::string& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename().string());
    return names;
}

// The one .pdv entry of a package, as text.
std::string PackageText(const std::string& package) {
    TempFolder out;
    EXPECT_TRUE(UnzipFile(package, out.Path()).empty());
    const std::vector<std::string> entries = ListFiles(out.Path(), "*.*");
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? "" : ReadFileBytes(out.Path() + entries[0]);
}

// The export folder may already hold packages from earlier tests. The new ones are found as the
// difference between the listings taken before and after the request.
TEST_F(OnlinePreSalesTest, InvoicingStoresTheDocumentAndExportsThePreSalesThreeTables) {
    const std::string folder = env->Folder() + "Export/Matriz/";
    const std::set<std::string> before = Packages(folder);

    HttpAnswer answer =
        Post("/zelto/core/faturarprevenda", "prevenda_id=H1-PVF&documentocupom_id=DOC-H1&numeroserie=003");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "Y");
    // The document id is stored both as documentocupom_id and as movimentosaida_id, and the
    // pre-sale is marked processed. So "003|DOC-H1|DOC-H1|1" is the expected row.
    EXPECT_EQ(Scalar("select concat_ws('|', numeroserie, documentocupom_id, movimentosaida_id, flagprocessado)"
                     " from prevenda where prevenda_id = 'H1-PVF'"),
              "003|DOC-H1|DOC-H1|1");

    std::vector<std::string> added;
    for (const std::string& name : Packages(folder))
        if (!before.count(name)) added.push_back(name);
    // One package is written per table: the pre-sale, its items and its payments.
    ASSERT_EQ(added.size(), 3u);
    struct Expected {
        const char* table;
        std::vector<const char*> ids;
    };
    const Expected expected[] = {
        {"prevenda", {"H1-PVF"}}, {"prevendaproduto", {"H1-IF1", "H1-IF2"}}, {"prevendapagamento", {"H1-GF"}}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.table);
        // The underscores on both sides keep tables apart. "_prevenda_" is not found in a name
        // containing "_prevendaproduto_", because "p" follows "_prevenda" there.
        const std::string marker = std::string("_") + e.table + "_";
        auto it = std::find_if(added.begin(), added.end(),
                               [&](const std::string& n) { return n.find(marker) != std::string::npos; });
        ASSERT_NE(it, added.end());
        const std::string text = PackageText(folder + *it);
        for (const char* id : e.ids) EXPECT_NE(text.find(id), std::string::npos) << text;
        // H1-PV1 must be absent from every package, showing that only the invoiced pre-sale is
        // exported.
        EXPECT_EQ(text.find("H1-PV1"), std::string::npos);
    }
}

// An unknown pre-sale is still answered with status 200, carrying the "N|" refusal in the body,
// and the export folder stays as it was.
TEST_F(OnlinePreSalesTest, InvoicingAnUnknownPreSaleAnswersNotFoundAndExportsNothing) {
    const std::string folder = env->Folder() + "Export/Matriz/";
    const std::set<std::string> before = Packages(folder);
    HttpAnswer answer = Post("/zelto/core/faturarprevenda", "prevenda_id=H1-NADA&documentocupom_id=D&numeroserie=1");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "N|Pré-venda não encontrada");
    EXPECT_EQ(Packages(folder), before);
}

// The document is stored before the packages are written: an export that
// fails answers 500 with the pre-sale already invoiced, and the till's retry
// exports it.
TEST_F(OnlinePreSalesTest, AFailingExportAnswers500AfterTheDocumentIsStored) {
    const std::string folder = env->Folder() + "Export/Matriz";
    const std::string kept = env->Folder() + "Export/Matriz-h1";
    // Creating the folder first gives the rename something to move even on a store that has never
    // exported. The plain file then written at the folder's path makes writing the packages fail.
    fs::create_directories(folder);
    fs::rename(folder, kept);
    WriteFileBytes(folder, "not a folder");
    HttpAnswer answer = Post("/zelto/core/faturarprevenda", "prevenda_id=H1-PVX&documentocupom_id=DOC-X&numeroserie=9");
    // The real folder is put back straight after the request and before any check, so later tests
    // export into it as usual.
    fs::remove(folder);
    fs::rename(kept, folder);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(Scalar("select concat_ws('|', documentocupom_id, flagprocessado) from prevenda"
                     " where prevenda_id = 'H1-PVX'"),
              "DOC-X|1");

    // The retry sends the same document and serie as the failed call. It is accepted as the till's
    // retry and writes the three packages that the failure did not.
    const std::set<std::string> before = Packages(folder + "/");
    EXPECT_EQ(Post("/zelto/core/faturarprevenda", "prevenda_id=H1-PVX&documentocupom_id=DOC-X&numeroserie=9").body,
              "Y");
    EXPECT_EQ(Packages(folder + "/").size(), before.size() + 3);
}

// PDV01 reports twice and PDV02 once, all under one company, CNPJ and till. The second PDV01
// report must replace its first, leaving one row per terminal.
TEST_F(OnlinePreSalesTest, ATerminalsSecondReportReplacesItsFirst) {
    const std::string common = "empresa_id=H1-EMP&cnpj=11222333000181&numerocaixa=001&";
    ASSERT_EQ(Post("/zelto/core/statusterminalpdv", common + "terminal=PDV01&versao=1.0&idcarga=10&notaspendentes=2")
                  .body,
              "Y");
    ASSERT_EQ(Post("/zelto/core/statusterminalpdv", common + "terminal=PDV02&versao=1.0").body, "Y");
    ASSERT_EQ(Post("/zelto/core/statusterminalpdv",
                   common + "terminal=PDV01&versao=2.0&idcarga=11&notaspendentes=0&arquivosmatriz=3&arquivosloja=4")
                  .body,
              "Y");
    // CONCAT_WS skips NULL values, so the four empty slots in "PDV02|1.0||||" mean the fields
    // PDV02 left out are stored as empty strings rather than nulls.
    EXPECT_EQ(Scalar("select group_concat(concat_ws('|', terminal, versao, idcarga, notaspendentes, arquivosmatriz,"
                     " arquivosloja) order by terminal) from statusterminalpdv where empresa_id = 'H1-EMP'"),
              "PDV01|2.0|11|0|3|4,PDV02|1.0||||");
    // Each report stamps datahora with the time it arrives, so both rows fall within the last
    // minute.
    EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where empresa_id = 'H1-EMP'"
                     " and datahora >= now() - interval 1 minute"),
              "2");
}

// Twelve first reports of one terminal at once, with nothing stored yet:
// each finds nothing to delete, and still one row is left.
TEST_F(OnlinePreSalesTest, ParallelFirstReportsOfATerminalLeaveOneRow) {
    // A race shows up only sometimes, so the same situation is repeated over five rounds, starting
    // each from an empty table.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Sql("delete from statusterminalpdv where empresa_id = 'H1-EMP'");
        constexpr int kReports = 12;
        // The vector is sized before the threads start, so each thread writes only its own slot
        // and nothing is reallocated while they run.
        std::vector<HttpAnswer> answers(kReports);
        std::vector<std::thread> reports;
        for (int i = 0; i < kReports; ++i) {
            reports.emplace_back([&, i] {
                // All twelve threads send the same keys with a different versao each. Only the
                // number of rows is checked afterwards, not which report won.
                answers[i] = Post("/zelto/core/statusterminalpdv",
                                  "empresa_id=H1-EMP&cnpj=11222333000181&numerocaixa=009&terminal=PDV09&versao=" +
                                      std::to_string(i));
            });
        }
        for (std::thread& report : reports) report.join();
        for (const HttpAnswer& answer : answers) EXPECT_EQ(answer.body, "Y");
        EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where empresa_id = 'H1-EMP'"), "1");
    }
}

// A pre-sale holds one fiscal document: a cancelled or deleted one takes
// none, an invoiced one keeps its own (the same document again is the till's
// retry and answers "Y"). A refusal writes and exports nothing.
TEST_F(OnlinePreSalesTest, ACancelledOrInvoicedPreSaleTakesNoOtherDocument) {
    // H1-PVC is cancelled and H1-PVE is deleted. H1-PVI is already invoiced, with document DOC-I
    // and serie 001.
    Sql("insert into prevenda (prevenda_id, numero, empresa_id, data, datahora, flagquitado, flagprocessado, "
        "flagcancelado, flagexcluido, documentocupom_id, movimentosaida_id, numeroserie) values "
        "('H1-PVC', 'H1NC', 'H1-OUT', CURDATE(), NOW(), '1', '0', '1', '0', null, null, null), "
        "('H1-PVE', 'H1NE', 'H1-OUT', CURDATE(), NOW(), '1', '0', '0', '1', null, null, null), "
        "('H1-PVI', 'H1NI', 'H1-OUT', CURDATE(), NOW(), '1', '1', '0', '0', 'DOC-I', 'DOC-I', '001')");
    struct Case {
        const char* prevenda;
        const char* document;
        const char* serie;
        const char* reply;
    };
    // For an invoiced pre-sale, any change of document or serie is refused. Only the exact stored
    // pair (DOC-I, 001) answers "Y". A deleted pre-sale is answered the same way as an unknown
    // one.
    const Case cases[] = {
        {"H1-PVC", "DOC-C", "001", "N|Pré-venda cancelada"},
        {"H1-PVE", "DOC-E", "001", "N|Pré-venda não encontrada"},
        {"H1-PVI", "DOC-J", "002", "N|Pré-venda já faturada"},
        {"H1-PVI", "DOC-J", "001", "N|Pré-venda já faturada"},
        {"H1-PVI", "DOC-I", "002", "N|Pré-venda já faturada"},
        {"H1-PVI", "DOC-I", "001", "Y"},
    };
    const std::string folder = env->Folder() + "Export/Matriz/";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prevenda) + " " + c.document + " " + c.serie);
        // coalesce turns nulls into '-' because CONCAT_WS would drop them and shift every later
        // field. Each column therefore keeps its place in the compared text.
        const std::string state = "select concat_ws('|', coalesce(numeroserie, '-'), coalesce(documentocupom_id, "
                                  "'-'), coalesce(movimentosaida_id, '-'), flagprocessado, flagcancelado, "
                                  "flagexcluido) from prevenda where prevenda_id = '" + std::string(c.prevenda) + "'";
        const std::string before = Scalar(state);
        const size_t packages = Packages(folder).size();
        const HttpAnswer answer = Post("/zelto/core/faturarprevenda", std::string("prevenda_id=") + c.prevenda +
                                                                          "&documentocupom_id=" + c.document +
                                                                          "&numeroserie=" + c.serie);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.reply);
        // The row stays the same even on the accepted retry, since that retry carries exactly what
        // is already stored.
        EXPECT_EQ(Scalar(state), before);
        // An accepted retry exports the three tables again; a refusal adds no package.
        EXPECT_EQ(Packages(folder).size(), packages + (answer.body == "Y" ? 3 : 0));
    }
}

// Tills invoicing one pre-sale at once, each with its own document: one is
// stored, whole, and the others are refused.
TEST_F(OnlinePreSalesTest, ParallelInvoicingsOfOnePreSaleKeepOneDocument) {
    constexpr int kTills = 8;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The pre-sale is deleted and inserted again in each round, so every round starts from an
        // uninvoiced row.
        Sql("delete from prevenda where prevenda_id = 'H1-PVP'");
        Sql("insert into prevenda (prevenda_id, numero, empresa_id, data, datahora, flagquitado, flagprocessado) "
            "values ('H1-PVP', 'H1NP', 'H1-OUT', CURDATE(), NOW(), '1', '0')");
        std::vector<std::string> replies(kTills);
        std::vector<std::thread> tills;
        for (int i = 0; i < kTills; ++i)
            tills.emplace_back([&replies, i] {
                replies[i] = Post("/zelto/core/faturarprevenda", "prevenda_id=H1-PVP&documentocupom_id=DOC-P" +
                                                                     std::to_string(i) + "&numeroserie=" +
                                                                     std::to_string(100 + i))
                                 .body;
            });
        for (std::thread& till : tills) till.join();
        int stored = -1;
        for (int i = 0; i < kTills; ++i) {
            if (replies[i] == "Y") {
                EXPECT_EQ(stored, -1) << i;
                stored = i;
            } else {
                EXPECT_EQ(replies[i], "N|Pré-venda já faturada") << i;
            }
        }
        ASSERT_NE(stored, -1);
        const std::string document = "DOC-P" + std::to_string(stored);
        // Serie, document and movimentosaida_id must all come from the accepted till. If till 5
        // won, the row reads "105|DOC-P5|DOC-P5|1", with no fields mixed in from another till.
        EXPECT_EQ(Scalar("select concat_ws('|', numeroserie, documentocupom_id, movimentosaida_id, flagprocessado) "
                         "from prevenda where prevenda_id = 'H1-PVP'"),
                  std::to_string(100 + stored) + "|" + document + "|" + document + "|1");
    }
}

// The fiscal document's keys are stored on the pre-sale: wider than their
// columns, they are refused, and the pre-sale stays as it was.
TEST_F(OnlinePreSalesTest, InvoiceKeysPastTheirColumnsAreRefused) {
    // H1-PVX may already have been invoiced by an earlier test, so its state is read first and
    // compared again at the end.
    const std::string before = Scalar("select concat_ws('|', coalesce(documentocupom_id, '-'), coalesce(numeroserie,"
                                      " '-'), flagprocessado) from prevenda where prevenda_id = 'H1-PVX'");
    HttpAnswer refused = Post("/zelto/core/faturarprevenda",
                              "prevenda_id=H1-PVX&documentocupom_id=" + std::string(37, 'D') + "&numeroserie=9");
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("\"documentocupom_id\" tem 37 caracteres; a coluna guarda 36"), std::string::npos);
    // Eleven digits is one more than the 10 the error message gives for numeroserie.
    refused = Post("/zelto/core/faturarprevenda", "prevenda_id=H1-PVX&documentocupom_id=DOC-Y&numeroserie=12345678901");
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("\"numeroserie\" tem 11 caracteres; a coluna guarda 10"), std::string::npos);
    EXPECT_EQ(Scalar("select concat_ws('|', coalesce(documentocupom_id, '-'), coalesce(numeroserie, '-'), "
                     "flagprocessado) from prevenda where prevenda_id = 'H1-PVX'"),
              before);
}

// A key wider than its column is refused with a clear error, never cut (the
// report would delete by the full key and insert the cut one, a row more
// with every report). Blanks after it are not counted.
TEST_F(OnlinePreSalesTest, ATerminalKeyPastItsColumnIsRefused) {
    const struct {
        std::string form;
        std::string error;
    } cases[] = {
        {"empresa_id=H1-EMP&cnpj=11222333000199&numerocaixa=001&terminal=" + std::string(58, 'T') + "&versao=1",
         "\"terminal\" tem 58 caracteres; a coluna guarda 50"},
        {"empresa_id=H1-EMP&cnpj=11222333000199&numerocaixa=00000000001&terminal=PDV01",
         "\"numerocaixa\" tem 11 caracteres; a coluna guarda 10"},
        {"empresa_id=H1-EMP&cnpj=11.222.333/0001-991&numerocaixa=001&terminal=PDV01",
         "\"cnpj\" tem 19 caracteres; a coluna guarda 18"},
        {"empresa_id=H1-EMP&cnpj=11.222.333/0001-991%20&numerocaixa=001&terminal=PDV01",
         "\"cnpj\" tem 19 caracteres; a coluna guarda 18"},
        {"empresa_id=H1-EMP&cnpj=11222333000199&numerocaixa=001&terminal=PDV01&idcarga=0000000000123",
         "\"idcarga\" tem 13 caracteres; a coluna guarda 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        for (int i = 0; i < 2; ++i) {
            const HttpAnswer refused = Post("/zelto/core/statusterminalpdv", c.form);
            EXPECT_EQ(refused.status, 500);
            EXPECT_NE(refused.body.find(c.error), std::string::npos) << refused.body;
        }
    }
    // No refused report may leave a row, whether its CNPJ was sent with or without punctuation.
    EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where cnpj in ('11222333000199', '11.222.333/0001-99')"),
              "0");
}

// The column compares keys padded with blanks, as the terminal's lock does:
// a CNPJ or till number at its width with blanks after it names the same
// terminal, and its report replaces the one sent without them.
TEST_F(OnlinePreSalesTest, BlanksAfterATerminalKeyNameTheSameTerminal) {
    // The table is emptied first, so the only row left afterwards can be this terminal's.
    Sql("delete from statusterminalpdv where empresa_id = 'H1-EMP'");
    const struct {
        std::string keys;
        std::string versao;
    } reports[] = {
        {"cnpj=11.222.333/0001-81&numerocaixa=0000000007", "1"},
        {"cnpj=11.222.333/0001-81%20&numerocaixa=0000000007", "2"},  // 18 characters and a blank
        {"cnpj=11.222.333/0001-81&numerocaixa=0000000007+", "3"},
        {"cnpj=11.222.333/0001-81%20%20&numerocaixa=0000000007%20", "4"},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.keys);
        const HttpAnswer answer =
            Post("/zelto/core/statusterminalpdv", "empresa_id=H1-EMP&" + r.keys + "&terminal=PDV07&versao=" + r.versao);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "Y");
        // After each report there is still a single row for PDV07, and its versao is that of the
        // latest report, so every variant replaced the same row.
        EXPECT_EQ(Scalar("select group_concat(concat_ws('|', cnpj, numerocaixa, terminal, versao)) from"
                         " statusterminalpdv where empresa_id = 'H1-EMP'"),
                  "11.222.333/0001-81|0000000007|PDV07|" + r.versao);
    }
}

}  // namespace
}  // namespace zelto::test
