// Supplier prices, pictures, partner lists, Base64 uploads and the employee
// app's web bundle through the core endpoint. The rows are the suite's own
// ("H3S-" ids).
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"
#include "tests/support/log_lines.h"
#include "util/zip.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// CNPJ of the store person H3S-PC. The price query takes it as the asking company, and the notices
// that query writes carry this same text as their sender, which is why the cleanup and the notice
// counts filter notificacao by it rather than by an H3S id.
constexpr const char* kCompanyCnpj = "55666777000350";
// CNPJ of the supplier person H3S-PF, the second path segment of the price query; its products are
// the ones the price list returns.
constexpr const char* kSupplierCnpj = "55666777000431";

// A store company, a supplier, a carrier, a customer and a deleted supplier;
// privileged users (one deleted) and a plain one; the supplier's products in
// the default price table (one deleted, one without tax EAN, one
// discontinued) and a price in another table; stock settings of the company.
constexpr const char* kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, cnpj, flagempresa, flagfornecedor, flagtransportadora, flagcliente, flagexcluido) values
 ('H3S-PC', 'H3S1', 'LOJA H3S', '55666777000350', '1', '0', '0', '0', '0'),
 ('H3S-PF', 'H3S2', 'FORNECEDOR H3S', '55666777000431', '0', '1', '0', '0', null),
 ('H3S-PT', 'H3S3', 'TRANSPORTES H3S', null, null, null, '1', null, '0'),
 ('H3S-PK', 'H3S4', 'CLIENTE H3S', null, '0', '0', '0', '1', '0'),
 ('H3S-PD', 'H3S5', 'FORNECEDOR APAGADO H3S', '55666777000512', '0', '1', '0', '0', '1');
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, flagexcluido) values
 ('H3S-E1', 'H3S-PC', 'H3S', 'LOJA H3S', '0');
insert into imagem (imagem_id, imagem, descricao) values
 ('H3S-IMG1', X'FFD8FFE0000D0A1A00FF7F80FFD9', 'foto'), ('H3S-IMG2', null, 'sem bytes');
insert into usuario (usuario_id, pessoa_id, nome, login, senha, flagprivilegiado, flagexcluido) values
 ('H3S-U1', 'H3S-PC', 'Gerente H3S', 'h3s1', 'x', 1, '0'),
 ('H3S-U2', 'H3S-PC', 'Apagado H3S', 'h3s2', 'x', 1, '1'),
 ('H3S-U3', 'H3S-PC', 'Caixa H3S', 'h3s3', 'x', 0, '0'),
 ('H3S-U4', 'H3S-PC', 'Dono H3S', 'h3s4', 'x', 1, null);
insert into configuracao (configuracao_id, nome, valor) values ('H3S-CFG', 'EST_TABPRECOPADRAO', 'H3S-T1');
insert into produto (produto_id, codigo, nome, eantributavel, fornecedor_pessoa_id, flagdescontinuado, flagexcluido) values
 ('H3S-PR1', 'H3S1', 'GUARANA H3S', '7890000000024', 'H3S-PF', '0', '0'),
 ('H3S-PR2', 'H3S2', 'COLA H3S', '7890000000017', 'H3S-PF', null, null),
 ('H3S-PR3', 'H3S3', 'APAGADO H3S', '7890000000031', 'H3S-PF', '0', '1'),
 ('H3S-PR4', 'H3S4', 'SEM EAN H3S', null, 'H3S-PF', '0', '0'),
 ('H3S-PR5', 'H3S5', 'DESCONTINUADO H3S', '7890000000055', 'H3S-PK', '1', '0');
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro, dataalterado) values
 ('H3S-TP1', 'H3S-PR1', 'H3S-T1', 8.5, '2024-01-10 10:00:00', '2025-03-01 10:00:00'),
 ('H3S-TP2', 'H3S-PR2', 'H3S-T1', 10, '2024-01-10 10:00:00', null),
 ('H3S-TP3', 'H3S-PR3', 'H3S-T1', 3, '2024-01-10 10:00:00', null),
 ('H3S-TP4', 'H3S-PR4', 'H3S-T1', 4, '2024-01-10 10:00:00', null),
 ('H3S-TP5', 'H3S-PR1', 'H3S-T2', 9, '2024-01-10 10:00:00', null);
insert into produtoempresa (produtoempresa_id, empresa_id, produto_id, estoqueinicial, flagativo, flagexcluido) values
 ('H3S-PE1', 'H3S-E1', 'H3S-PR1', 50, '1', '0'),
 ('H3S-PE2', 'H3S-E1', 'H3S-PR2', null, '1', null),
 ('H3S-PE3', 'H3S-E1', 'H3S-PR3', 5, '1', '0'),
 ('H3S-PE4', 'H3S-E1', 'H3S-PR5', 0, '1', '0'),
 ('H3S-PE5', 'H3S-E1', 'H3S-PR4', 7, '1', '1');
)SQL";

// Handed to LoadOwnRows together with the rows, and run again at teardown. The last statement is
// needed because notices written by the price query have generated ids, so only their sender CNPJ
// ties them to this suite.
constexpr const char* kCleanup = R"SQL(
delete from pessoa where pessoa_id like 'H3S-%';
delete from empresa where empresa_id like 'H3S-%';
delete from imagem where imagem_id like 'H3S-%';
delete from usuario where usuario_id like 'H3S-%';
delete from configuracao where configuracao_id like 'H3S-%';
delete from produto where produto_id like 'H3S-%';
delete from produtotabelapreco where produtotabelapreco_id like 'H3S-%';
delete from produtoempresa where produtoempresa_id like 'H3S-%';
delete from notificacao where remetente_usuario_id = '55666777000350';
)SQL";

// Upper-case hex, two digits per byte, high nibble first. For example, byte 216 gives digits[13]
// then digits[8], "D8". Comparing bodies as hex keeps a failure message readable when the bytes
// hold zeros or line breaks.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes above 127 in 128..255, so the shift gives 8..15
    // instead of a negative index.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Percent-encodes text for a URL path segment or a form body. Letters, digits, '-', '_' and '.'
// pass, and every other byte becomes %XX. A space becomes "%20", and Base64's '+', '/' and '='
// become %2B, %2F and %3D, so the server's form decoding cannot turn '+' into a space or split a
// value at '='.
std::string FormValue(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The argument is already an unsigned char value, which std::isalnum requires. Bytes of
        // 128 and above are encoded in the default C locale.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// OpenSSL's EVP_EncodeBlock writes four characters for every started three-byte group plus a
// closing NUL, and returns the count without the NUL. For 14 bytes the buffer is 4 * ((14 + 2) /
// 3) + 1 = 21. n comes back as 20, and the resize drops the NUL.
std::string Base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Reads the whole file as bytes. When the file is missing, nothing is inserted and the result is
// "", so tests that must tell a missing file from an empty one use fs::exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next request reads it. trunc drops any longer earlier content.
void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CoreSupplierFilesTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        LoadOwnRows(kCleanup, kRows);
    }
    // Removes the suite's rows and the notices it caused, so later suites do not see them.
    static void TearDownTestSuite() { Sql(kCleanup); }

    // Marks every person deleted for the scope and puts the flags back after.
    class AllPeopleDeleted {
    public:
        // Copies every person's flagexcluido into a scratch table, then marks everyone deleted.
        // The table is dropped first so that one left behind by an interrupted run does not make
        // the create fail.
        AllPeopleDeleted() {
            Sql("drop table if exists h3_pessoa_flags; "
                          "create table h3_pessoa_flags as select pessoa_id, flagexcluido from pessoa; "
                          "update pessoa set flagexcluido = '1';");
        }
        // The restore joins by pessoa_id, so null flags come back as null. The scratch table is
        // dropped once the flags are back.
        ~AllPeopleDeleted() {
            Sql("update pessoa p inner join h3_pessoa_flags f on (f.pessoa_id = p.pessoa_id) "
                          "set p.flagexcluido = f.flagexcluido; drop table h3_pessoa_flags;");
        }
    };
};

// ---------------------------------------------------------------- stored picture

TEST_F(CoreSupplierFilesTest, StoredPictureAnswersItsBytes) {
    // The blob goes out byte for byte, with no text conversion.
    const std::string jpeg = GetText("/zelto/core/getimageserver/H3S-IMG1");
    EXPECT_EQ(Hex(jpeg), "FFD8FFE0000D0A1A00FF7F80FFD9") << "the bytes as stored, not re-encoded";
    // A row with a null blob, an id with no row, and an id holding quotes and spaces all answer an
    // empty body. FormValue keeps the quoted id a single path segment.
    for (const char* id : {"H3S-IMG2", "NAO-EXISTE", "x' or '1'='1"})
        EXPECT_EQ(GetText(std::string("/zelto/core/getimageserver/") + FormValue(id)), "") << id;
}

// ---------------------------------------------------------------- partner people, company products

TEST_F(CoreSupplierFilesTest, PartnerPeopleAreCompaniesSuppliersSellersEmployeesAndCarriers) {
    // This reply has no "success" member, unlike most other lists of the endpoint.
    json reply = json::parse(GetText("/zelto/core/pessoas"));
    EXPECT_FALSE(reply.contains("success"));
    const json& fields = reply["metadata"]["Pessoa"];
    // 80 field definitions, keyed "Pessoa" with a capital letter. The first and the last two are
    // pinned so that a change to the column list shows up here.
    ASSERT_EQ(fields.size(), 80u);
    EXPECT_EQ(fields[0]["name"], "pessoa_id");
    EXPECT_EQ(fields[78]["name"], "flagdemissao");
    EXPECT_EQ(fields[79]["name"], "flagtransportadorpdv");
    const std::vector<std::string> ids = Column(reply, "Pessoa", "pessoa_id");
    // Linear search over the returned ids; the lists are small enough for that.
    auto has = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    EXPECT_TRUE(has("H3S-PC")) << "the company";
    // A null flagexcluido counts as not deleted, which is what H3S-PF checks.
    EXPECT_TRUE(has("H3S-PF")) << "the supplier, deleted flag missing";
    EXPECT_TRUE(has("H3S-PT")) << "the carrier";
    EXPECT_FALSE(has("H3S-PK")) << "a customer only";
    EXPECT_FALSE(has("H3S-PD")) << "deleted";
}

TEST_F(CoreSupplierFilesTest, NoPartnerPeopleAnswersTheStatusReply) {
    // Kept alive for the whole test. With every person marked deleted, no partner rows remain.
    AllPeopleDeleted deleted;
    // The exact body pins the member order, the message text and the absence of metadata.
    EXPECT_EQ(GetText("/zelto/core/pessoas"), R"({"success":0,"message":"Nenhum usuario encontrado"})");
}

TEST_F(CoreSupplierFilesTest, CompanyProductsLeaveOutDiscontinuedWithoutStock) {
    const std::string path = "/zelto/core/produtoempresa/H3S-E1";
    json reply = json::parse(GetText(path));
    EXPECT_EQ(reply["success"], 1);
    // 11 field definitions, whatever the rows.
    EXPECT_EQ(reply["metadata"]["produtoempresa"].size(), 11u);
    std::vector<std::string> ids = Column(reply, "produtoempresa", "produtoempresa_id");
    std::sort(ids.begin(), ids.end());
    // H3S-PE3's product is deleted and H3S-PE5's row is deleted. H3S-PE4's product is discontinued
    // with estoqueinicial 0. H3S-PE2 stays although its stock is null, because its product is not
    // discontinued.
    EXPECT_EQ(ids, (std::vector<std::string>{"H3S-PE1", "H3S-PE2"})) << "deleted rows and products left out";

    // The discontinued product comes back once it has stock of its own.
    Sql("update produtoempresa set estoqueinicial = 3 where produtoempresa_id = 'H3S-PE4'");
    // Read between the change and the reset. The reset on the next line comes before any
    // assertion, so a failing check cannot leave H3S-PE4 changed for other tests.
    const std::vector<std::string> with_stock = Column(json::parse(GetText(path)), "produtoempresa", "produtoempresa_id");
    Sql("update produtoempresa set estoqueinicial = 0 where produtoempresa_id = 'H3S-PE4'");
    // Three rows: H3S-PE1, H3S-PE2 and, now that it has stock 3, H3S-PE4.
    EXPECT_EQ(with_stock.size(), 3u);

    // An unknown company gets the no-data status reply rather than an empty list.
    json other = json::parse(GetText("/zelto/core/produtoempresa/NAO-EXISTE"));
    EXPECT_EQ(other["success"], 0);
    EXPECT_EQ(other["message"], "Nenhum dado encontrado");
}

// ---------------------------------------------------------------- supplier price list

constexpr const char* kNoticeCountSql = "select count(*) from notificacao where remetente_usuario_id = '55666777000350'";

// An asking CNPJ that belongs to no company is refused. Both the sender's count and the table's
// total must stay as they were.
TEST_F(CoreSupplierFilesTest, PriceQueryOfAnUnknownCompanyIsRefusedAndWritesNothing) {
    const std::string before = Scalar(kNoticeCountSql);
    const std::string total = Scalar("select count(*) from notificacao");
    EXPECT_EQ(GetText(std::string("/zelto/core/produto/preco/externo/99999999000199/") + kSupplierCnpj),
              R"({"success":0,"message":"Empresa não autorizada a realizar este tipo de consulta"})");
    EXPECT_EQ(Scalar("select count(*) from notificacao"), total);
    EXPECT_EQ(Scalar(kNoticeCountSql), before);
}

TEST_F(CoreSupplierFilesTest, PriceQueryNotifiesPrivilegedUsersAndListsBySupplierEan) {
    // Starts from no notices, so the counts and lists below see only this request's notices.
    Sql("delete from notificacao where remetente_usuario_id = '55666777000350'");
    json reply = json::parse(GetText(std::string("/zelto/core/produto/preco/externo/") + kCompanyCnpj + "/" + kSupplierCnpj));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_FALSE(reply.contains("metadata"));
    // Sorted by tax EAN, COLA before GUARANA. The deleted H3S-PR3, the EAN-less H3S-PR4 and
    // H3S-PR5 of another supplier are left out.
    EXPECT_EQ(Column(reply, "produto", "ean_tributavel"), (std::vector<std::string>{"7890000000017", "7890000000024"}));
    EXPECT_EQ(reply["data"]["produto"][0]["nome_fornecedor"], "FORNECEDOR H3S");
    EXPECT_EQ(reply["data"]["produto"][0]["nome_produto"], "COLA H3S");
    // COLA's null discontinued flag stays JSON null.
    EXPECT_TRUE(reply["data"]["produto"][0]["flag_descontinuado"].is_null());
    // GUARANA's price comes from H3S-T1, the table named by EST_TABPRECOPADRAO, not the 9 of
    // H3S-T2.
    EXPECT_EQ(reply["data"]["produto"][1]["preco_final"], 8.5);

    // Every privileged user not deleted: here H3S-U1 and H3S-U4.
    EXPECT_EQ(Scalar("select group_concat(destinatario_usuario_id order by destinatario_usuario_id) from notificacao "
                     "where remetente_usuario_id = '55666777000350' and flaglida = 0 and flagexcluido = 0 "
                     "and datamensagem = datacadastro and length(notificacao_id) = 36"),
              Scalar("select group_concat(usuario_id order by usuario_id) from usuario "
                     "where flagprivilegiado = 1 and coalesce(flagexcluido, 0) = 0"));
    // The comparison above runs over the whole database, with coalesce counting H3S-U4's null flag
    // as not deleted. This line pins the two suite users: H3S-U2 is deleted and H3S-U3 is not
    // privileged.
    EXPECT_EQ(Scalar("select count(*) from notificacao where remetente_usuario_id = '55666777000350' "
                     "and destinatario_usuario_id in ('H3S-U1', 'H3S-U4')"),
              "2");
    // Every notice of the request carries the same text, with the asking company's name and the
    // supplier's name.
    EXPECT_EQ(Scalar("select min(mensagem) from notificacao where remetente_usuario_id = '55666777000350'"),
              "Foi feita uma consulta de preço da empresa: LOJA H3S para atualizar os preços do fornecedor: "
              "FORNECEDOR H3S");

    // A supplier without products: no data, still notified.
    const std::string notices = Scalar(kNoticeCountSql);
    // H3S-PD has no products, so the answer is no data. The notices are still written, one more
    // round for the same users.
    json none = json::parse(GetText(std::string("/zelto/core/produto/preco/externo/") + kCompanyCnpj + "/55666777000512"));
    EXPECT_EQ(none["success"], 0);
    EXPECT_EQ(none["message"], "Nenhum dado encontrado");
    // The count doubles because both requests notify the same set of privileged users.
    EXPECT_EQ(Scalar(kNoticeCountSql), std::to_string(2 * std::stoi(notices)));
    Sql("delete from notificacao where remetente_usuario_id = '55666777000350'");
}

TEST_F(CoreSupplierFilesTest, FailedNoticeWriteKeepsNoNoticeLogsAndStillAnswersPrices) {
    // The trigger refuses only H3S-U4's notice, so H3S-U1's insert succeeds on its own and the
    // test can tell all-or-nothing writing from row-by-row writing.
    Sql("delete from notificacao where remetente_usuario_id = '55666777000350'; "
        "drop trigger if exists h3_notice_fails; "
        "create trigger h3_notice_fails before insert on notificacao for each row begin "
        "if new.destinatario_usuario_id = 'H3S-U4' then "
        "signal sqlstate '45000' set message_text = 'h3 notice refused'; end if; end");
    // Request made while the trigger is in place. The trigger is dropped right after, before any
    // assertion can stop the test.
    const std::string body = GetText(std::string("/zelto/core/produto/preco/externo/") + kCompanyCnpj + "/" + kSupplierCnpj);
    Sql("drop trigger h3_notice_fails");
    // The notice failure must not cost the price list.
    EXPECT_EQ(Column(json::parse(body), "produto", "ean_tributavel").size(), 2u) << body;
    // H3S-U1's notice must be gone as well, so the notices are written as one unit.
    EXPECT_EQ(Scalar(kNoticeCountSql), "0") << "all notices or none";
    bool logged = false;
    // The search text stops before the accented letters, so it does not depend on how the log
    // encodes them.
    for (const std::string& line : env->LogLines())
        logged = logged || line.find("Ocorreu uma falha ao gravar o log de notifica") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------- Base64 upload

std::string UploadForm(std::string_view bytes_base64, std::string_view name, std::string_view table) {
    // Builds the form fields arquivo (Base64 text), nomearquivo and tabela, each percent-encoded.
    return "arquivo=" + FormValue(bytes_base64) + "&nomearquivo=" + FormValue(name) + "&tabela=" + FormValue(table);
}

TEST_F(CoreSupplierFilesTest, UploadWritesTheDecodedFileReplacingAnOlderOne) {
    const std::string folder = env->Folder() + "upload/produto/";
    fs::create_directories(folder);
    // The older file is longer than the upload, so a write that did not truncate would leave a
    // tail and fail the hex comparison.
    WriteFile(folder + "a.jpg", "older and longer content");
    // The length is given because the literal holds a zero byte, which would otherwise end the
    // string early.
    const std::string bytes("\xFF\xD8\x00\x01 binary\r\n\xFF\xD9", 14);
    HttpAnswer answer = Post("/zelto/core/upload64file", UploadForm(Base64(bytes), "a.jpg", "produto"));
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(Hex(ReadFile(folder + "a.jpg")), Hex(bytes));
    size_t files = 0;
    // Counts every entry other than a.jpg, so a temporary or backup file left beside it fails.
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.path().filename() != "a.jpg" ? 1 : 0;
    EXPECT_EQ(files, 0u) << "no temporary file left beside it";

    // A table folder that does not exist yet is created.
    answer = Post("/zelto/core/upload64file", UploadForm(Base64("ok"), "nota.txt", "H3_pessoa9"));
    // A mixed-case name with a digit is an accepted table name, and its folder is created on the
    // way.
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(ReadFile(env->Folder() + "upload/H3_pessoa9/nota.txt"), "ok");
}

TEST_F(CoreSupplierFilesTest, UploadRefusesNamesThatLeaveTheFolderAndTextThatIsNotBase64) {
    const std::string outside = env->Folder() + "h3_outside.txt";
    fs::create_directories(env->Folder() + "upload/produto");
    // Removes a link left by an earlier run, because create_symlink throws when the path exists.
    fs::remove(env->Folder() + "upload/produto/link.txt");
    WriteFile(outside, "outside");
    // A link inside the table folder that points outside it. Writing through link.txt would change
    // the outside file.
    fs::create_symlink(outside, env->Folder() + "upload/produto/link.txt");
    struct Case {
        std::string arquivo, nome, tabela;
    };
    const std::string good = Base64("planted");
    // Names with parent steps, separators, a drive colon or a control byte; empty and dot names;
    // the link; tables with parent steps, separators, nothing, a leading digit or ';'; and text
    // that is not Base64.
    const std::vector<Case> cases = {
        {good, "../h3_outside.txt", "produto"}, {good, "..", "produto"},       {good, "a/b.txt", "produto"},
        {good, "a\\b.txt", "produto"},          {good, "c:b.txt", "produto"},  {good, "a\x01.txt", "produto"},
        {good, "", "produto"},                  {good, ".", "produto"},        {good, "link.txt", "produto"},
        {good, "b.txt", "../upload"},           {good, "b.txt", "pro/duto"},   {good, "b.txt", ""},
        {good, "b.txt", "1produto"},            {good, "b.txt", "produto;x"},  {"@@ not base64 @@", "b.txt", "produto"},
    };
    for (const Case& c : cases) {
        HttpAnswer answer = Post("/zelto/core/upload64file", UploadForm(c.arquivo, c.nome, c.tabela));
        // Every case must be answered with 500.
        EXPECT_EQ(answer.status, 500) << c.nome << " in " << c.tabela;
    }
    // The outside file is untouched, so neither "../" nor the link reached it.
    EXPECT_EQ(ReadFile(outside), "outside");
    EXPECT_FALSE(fs::exists(env->Folder() + "upload/produto/b.txt"));
    EXPECT_FALSE(fs::exists(env->Folder() + "upload/b.txt"));
    fs::remove(env->Folder() + "upload/produto/link.txt");
    fs::remove(outside);
}

// A refused name reaches the log as one entry on one line: its line breaks
// and terminal commands shown, never written.
TEST_F(CoreSupplierFilesTest, UploadRefusalsAreLoggedAsOneLineEach) {
    // Counted before the requests, so only the two refusals are checked.
    const size_t before = LoggedLines(env->Folder()).size();
    const std::string good = Base64("x");
    EXPECT_EQ(Post("/zelto/core/upload64file",
                   UploadForm(good, "a.jpg", "produto\r\n2001-01-01 00:00:00 - any text")).status, 500);
    EXPECT_EQ(Post("/zelto/core/upload64file", UploadForm(good, "\x1B[31mx.jpg", "produto")).status, 500);
    const std::vector<std::string> lines = LoggedLines(env->Folder());
    // Exactly two new lines, so the line break did not split the first refusal into a second
    // entry.
    ASSERT_EQ(lines.size(), before + 2);
    // substr(19) skips the leading "YYYY-MM-DD HH:MM:SS" timestamp. The CR and LF appear as the
    // literal text \r\n.
    EXPECT_EQ(lines[before].substr(19), " - Tabela inv\xE1lida: produto\\r\\n2001-01-01 00:00:00 - any text");
    EXPECT_EQ(lines[before + 1].substr(19), " - Nome de arquivo inv\xE1lido: \\x1B[31mx.jpg");
    // No log line holds a raw escape byte.
    for (const std::string& line : lines) EXPECT_EQ(line.find('\x1B'), std::string::npos) << line;
}

// Only the Base64 alphabet, its padding and blanks between groups: any other
// character refuses the upload instead of storing a cut or garbled file.
TEST_F(CoreSupplierFilesTest, UploadTakesOnlyBase64Text) {
    const std::string path = env->Folder() + "upload/produto/b64.txt";
    const struct {
        const char* text;
        const char* stored;  // null: refused
    } cases[] = {
        {"aGVsbG8=", "hello"},
        {"aGVs\r\nbG8=\n", "hello"},
        {"aGVs bG8=", "hello"},
        {"aGVs\tbG8=", "hello"},
        {"aGVs-bG8=", nullptr},
        {"-abc", nullptr},
        {"aGVsbG8=!!!", nullptr},
        {"aGVs_bG8=", nullptr},
        {"aGVs.bG8=", nullptr},
        {"aGVs\vbG8=", nullptr},
        {"aGVsbG8=\x01", nullptr},
        // An accented letter (UTF-8 "\xC3\xA9") between the groups; the literal is split so
        // that "b" does not join the last hex escape.
        {"aGVs\xC3\xA9" "bG8=", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Removed before each case, so a file from an earlier case cannot satisfy a refused case's
        // fs::exists check.
        fs::remove(path);
        HttpAnswer answer = Post("/zelto/core/upload64file", UploadForm(c.text, "b64.txt", "produto"));
        if (c.stored) {
            EXPECT_EQ(answer.status, 200) << answer.body;
            EXPECT_EQ(ReadFile(path), c.stored);
            continue;
        }
        // Refused for the alphabet: the whole answer, so that any other refusal fails the case.
        EXPECT_EQ(answer.status, 500);
        // The whole body is compared, so a refusal for any other reason fails the case.
        EXPECT_EQ(answer.body,
                  "<html><body><h1>500 Internal Server Error</h1><p>Exception: Arquivo n\xE3o est\xE1 em Base64</p>"
                  "</body></html>");
        EXPECT_FALSE(fs::exists(path));
    }
}

// ---------------------------------------------------------------- web bundle

// The core test server stands in for the update server: it serves the bundle
// from its own static folder public/.
class CoreJobBundleTest : public CoreTest {
protected:
    void SetUp() override {
        root_ = env->Folder() + "webapps/zelto/";
        // The last argument, 1, overwrites any value already set. The install then downloads from
        // this test server's own port.
        setenv("ZELTO_UPDATE_SERVER", ("127.0.0.1:" + std::to_string(env->Port())).c_str(), 1);
        fs::create_directories(root_ + "public/img");
        // A file in a subfolder, checked later to show that installs keep subfolders.
        WriteFile(root_ + "public/img/keep.jpg", "picture cache");
        // A leftover root file that a successful install must delete.
        WriteFile(root_ + "old.js", "old");
    }
    void TearDown() override {
        // Clears the variable so later suites do not use this server as the update server.
        unsetenv("ZELTO_UPDATE_SERVER");
        for (const char* name : {"old.js", "app.js", "public/zeltojob.zip", "public/img/keep.jpg"})
            fs::remove(root_ + name);
        // Puts back the index.html that ExpectRootUntouched expects, because a successful install
        // replaces it.
        WriteFile(root_ + "index.html", "<html></html>");
    }
    // A bundle of index.html and app.js at the update server's path.
    void PublishBundle() {
        // A scratch folder for the two files. It is removed after zipping, so only the archive
        // under public/ is left.
        const std::string source = env->Folder() + "h3_bundle/";
        fs::create_directories(source);
        WriteFile(source + "index.html", "<html>job</html>");
        WriteFile(source + "app.js", "start()");
        fs::remove(root_ + "public/zeltojob.zip");
        ZipFiles({source + "index.html", source + "app.js"}, root_ + "public/zeltojob.zip");
        fs::remove_all(source);
    }
    void ExpectRootUntouched() {
        // After a failed install the root keeps its index.html and old.js and gains no app.js.
        EXPECT_EQ(ReadFile(root_ + "index.html"), "<html></html>");
        EXPECT_EQ(ReadFile(root_ + "old.js"), "old");
        EXPECT_FALSE(fs::exists(root_ + "app.js"));
    }
    std::string root_;
};

TEST_F(CoreJobBundleTest, InstallReplacesTheWebRootFilesAndRedirectsToTheStorePage) {
    PublishBundle();
    HttpAnswer answer = Get("/zelto/core/zeltojobinstall");
    // A successful install answers a redirect, not a page.
    ASSERT_EQ(answer.status, 302) << answer.body;
    EXPECT_EQ(answer.Header("Location"), "https://play.google.com/store/apps/details?id=br.com.zelto.job&hl=pt_BR");
    EXPECT_EQ(ReadFile(root_ + "index.html"), "<html>job</html>");
    EXPECT_EQ(ReadFile(root_ + "app.js"), "start()");
    // Root files that are not in the bundle are deleted.
    EXPECT_FALSE(fs::exists(root_ + "old.js")) << "the old bundle's files go";
    EXPECT_EQ(ReadFile(root_ + "public/img/keep.jpg"), "picture cache") << "subfolders stay";
    size_t downloads = 0;
    // No downloaded file may remain anywhere under tmp.
    for (const auto& entry : fs::recursive_directory_iterator(root_ + "tmp")) downloads += entry.is_regular_file();
    EXPECT_EQ(downloads, 0u);
}

TEST_F(CoreJobBundleTest, BrokenOrMissingBundleLeavesTheWebRoot) {
    // An archive that is cut short. Nothing may change in the root, and the check's scratch folder
    // must not remain.
    WriteFile(root_ + "public/zeltojob.zip", "PK\x03\x04 cut short");
    EXPECT_EQ(Get("/zelto/core/zeltojobinstall").status, 500);
    ExpectRootUntouched();
    EXPECT_FALSE(fs::exists(root_ + "tmp/check")) << "nothing left from the check";

    fs::remove(root_ + "public/zeltojob.zip");
    // Without the archive the static route answers 404, and the install reports 500.
    EXPECT_EQ(Get("/zelto/core/zeltojobinstall").status, 500) << "the update server answers 404";
    ExpectRootUntouched();
}

}  // namespace
}  // namespace zelto::test
