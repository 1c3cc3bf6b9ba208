// The fiscal-note reports through the core endpoint: documents issued per
// company, day and model (with cancellations and voided numbers) and
// documents received. The rows are the suite's own ("H3R-" ids).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/core/supplier_files_sql.h"
#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using nlohmann::json;

// A company of the suite's own. 2024-06-03: two authorised documents and one
// cancelled of model 55, one of another day, one refused; voided ranges of
// model 65, counted with the deleted flag missing or '0', left out when
// deleted or when the authority's answer never came. 2024-06-04: received
// documents, one processed, one not, one deleted.
constexpr const char* kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, cnpj) values ('H3R-P1', 'H3R1', 'LOJA H3', '55666777000188'),
 ('H3R-P2', 'H3R2', 'FORNECEDOR H3', '55666777000269');
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, flagexcluido) values
 ('H3R-E1', 'H3R-P1', 'H3', 'LOJA H3', '0');
insert into documentonfe (documentonfe_id, empresa_id, chv_nfe, codigoretorno, em_cnpj, cod_mod, serie, num_doc, dt_doc) values
 ('H3R-D1', 'H3R-E1', 'H3R-K1', '100', '55666777000188', '55', '1', '1', '2024-06-03'),
 ('H3R-D2', 'H3R-E1', 'H3R-K2', '150', '55666777000188', '55', '1', '2', '2024-06-03'),
 ('H3R-D3', 'H3R-E1', 'H3R-K3', '101', '55666777000188', '55', '1', '3', '2024-06-03'),
 ('H3R-D4', 'H3R-E1', 'H3R-K4', '100', '55666777000188', '55', '1', '4', '2024-06-04'),
 ('H3R-D5', 'H3R-E1', 'H3R-K5', '204', '55666777000188', '55', '1', '5', '2024-06-03');
insert into documentonfeinutilizacao (documentonfeinutilizacao_id, empresa_id, modelo, serie, numeroinicial,
  numerofinal, datahoraretorno, xmlretorno, flagexcluido) values
 ('H3R-I1', 'H3R-E1', '65', '1', 30, 31, '2024-06-03 09:00:00', '<retInutNFe/>', null),
 ('H3R-I2', 'H3R-E1', '65', '1', 40, 40, '2024-06-03 10:00:00', '<retInutNFe/>', '0'),
 ('H3R-I3', 'H3R-E1', '65', '1', 50, 50, '2024-06-03 11:00:00', '<retInutNFe/>', '1'),
 ('H3R-I4', 'H3R-E1', '65', '1', 60, 60, '2024-06-03 12:00:00', null, '0');
insert into documentonferecebido (documentonferecebido_id, empresa_id, dest_cnpj, pessoa_emitente_id,
  pessoa_destinatario_id, chv_nfe, cod_mod, dt_doc, dt_e_s, datacadastro, flagprocessado, flagexcluido) values
 ('H3R-R1', 'H3R-E1', '55666777000188', 'H3R-P2', 'H3R-P1', 'H3R-CHAVE1', '55', '2024-06-04', '2024-06-05 09:00:00', '2024-06-04 12:00:00', '1', null),
 ('H3R-R2', 'H3R-E1', '55666777000188', 'H3R-P2', 'H3R-P1', 'H3R-CHAVE2', '55', '2024-06-04', null, '2024-06-04 12:00:00', '0', '0'),
 ('H3R-R3', 'H3R-E1', '55666777000188', 'H3R-P2', 'H3R-P1', 'H3R-CHAVE3', '55', '2024-06-04', null, '2024-06-04 12:00:00', '1', '1');
)SQL";

// Deletes every row whose id starts with "H3R-" from each of the five tables that kRows fills. It
// runs at suite teardown, and LoadOwnRows is given it together with kRows at setup.
constexpr const char* kCleanup = R"SQL(
delete from pessoa where pessoa_id like 'H3R-%';
delete from empresa where empresa_id like 'H3R-%';
delete from documentonfe where documentonfe_id like 'H3R-%';
delete from documentonfeinutilizacao where documentonfeinutilizacao_id like 'H3R-%';
delete from documentonferecebido where documentonferecebido_id like 'H3R-%';
)SQL";

// The rows are loaded once for the whole suite, not once per test. The tests only read them; the
// one that renames tables puts them back before it checks anything.
class CoreReportsTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        LoadOwnRows(kCleanup, kRows);
    }
    // Removes the H3R rows once the last test of the suite has run.
    static void TearDownTestSuite() { Sql(kCleanup); }

    // Fetches the route as text and parses it as JSON. It expects success 1 and a metadata entry
    // for the table, then returns data[name]. These are EXPECTs, so a failing reply still reaches
    // the return. There, non-const operator[] turns a missing key into null, whose size() is 0, so
    // the caller's size check is what fails.
    static json Rows(const std::string& path, const char* name) {
        const std::string body = GetText(path);
        json reply = json::parse(body);
        EXPECT_EQ(reply["success"], 1) << body;
        EXPECT_TRUE(reply["metadata"].contains(name)) << body;
        return reply["data"][name];
    }

    // Renames a table for the scope, so the report's SQL fails.
    class HiddenTable {
    public:
        // Renames the table to "h3_hidden_" plus its name. The destructor renames it back, also
        // when the scope ends by an exception, so later tests find the table again.
        explicit HiddenTable(std::string table) : table_(std::move(table)) {
            Sql("rename table " + table_ + " to h3_hidden_" + table_);
        }
        ~HiddenTable() { Sql("rename table h3_hidden_" + table_ + " to " + table_); }

    private:
        // The original table name, used in both renames.
        std::string table_;
    };
};

// The range runs from 2024-06-03 to 2024-06-03, so only that day counts. D4 falls on 06-04, which
// leaves two rows: model 55 and model 65, expected in that order.
TEST_F(CoreReportsTest, IssuedReportCountsEachModelOfTheDayOnItsOwnRow) {
    json rows = Rows("/zelto/core/relatorionfe/20240603/20240603", "tmp_relatorio_notas");
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    // Two authorised documents and one cancelled: three issued, four keys used.
    EXPECT_EQ(rows[0]["empresa_nome"], "LOJA H3");
    EXPECT_EQ(rows[0]["em_cnpj"], "55666777000188");
    EXPECT_EQ(rows[0]["modelo"], "55");
    // Only the first ten characters are compared, because the value may carry a time after the
    // date.
    EXPECT_EQ(rows[0]["data_documento"].get<std::string>().substr(0, 10), "2024-06-03");
    EXPECT_EQ(rows[0]["total_emitido"], 3);
    EXPECT_EQ(rows[0]["total_cancelado"], 1);
    EXPECT_EQ(rows[0]["total_inutilizadas"], 0);
    // D1, D2 and D3 are issued, and D3 (101) is the cancelled one. The fourth key is D5: the
    // refused document uses a key but is not counted as issued.
    EXPECT_EQ(rows[0]["total_chaves_emitidas"], 4);
    // Voided ranges name the company by its person's CNPJ; a missing deleted
    // flag counts as not deleted.
    EXPECT_EQ(rows[1]["modelo"], "65");
    EXPECT_EQ(rows[1]["em_cnpj"], "55666777000188");
    EXPECT_EQ(rows[1]["total_emitido"], 0);
    // Of the four voided ranges, I3 (deleted) and I4 (no reply XML) are left out. I1 (null flag)
    // and I2 ('0') stay. The expected 2 counts two ranges, not the three numbers 30, 31 and 40.
    EXPECT_EQ(rows[1]["total_inutilizadas"], 2);
    EXPECT_EQ(rows[1]["total_chaves_emitidas"], 2);

    // Over two days, each day has its rows.
    EXPECT_EQ(Rows("/zelto/core/relatorionfe/20240603/20240604", "tmp_relatorio_notas").size(), 3u);
}

// Of R1 to R3, only R1 is both processed and not deleted. R2 has flagprocessada '0' and R3 is
// deleted.
TEST_F(CoreReportsTest, ReceivedReportListsProcessedDocumentsOfThePeriod) {
    json rows = Rows("/zelto/core/relatorionferecebidos/20240601/20240630", "tmp_relatorio_notas_recebidas");
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["chave"], "H3R-CHAVE1");
    EXPECT_EQ(rows[0]["empresa_nome"], "LOJA H3");
    EXPECT_EQ(rows[0]["cnpj_empresa"], "55666777000188");
    EXPECT_EQ(rows[0]["modelo_xml"], "55");
    // The issuer's and receiver's names come from the person rows P2 and P1.
    EXPECT_EQ(rows[0]["nome_emitente"], "FORNECEDOR H3");
    EXPECT_EQ(rows[0]["nome_destinatario"], "LOJA H3");
    // The bookkeeping date comes from dt_e_s (06-05), and the download date from datacadastro
    // (06-04).
    EXPECT_EQ(rows[0]["data_escrituracao"].get<std::string>().substr(0, 10), "2024-06-05");
    EXPECT_EQ(rows[0]["data_download_documento"].get<std::string>().substr(0, 10), "2024-06-04");
}

// 2020 has no H3R rows. Both routes answer success 0 with this message instead of an empty list.
TEST_F(CoreReportsTest, PeriodWithoutDocumentsAnswersNoData) {
    for (const char* path : {"/zelto/core/relatorionfe/20200101/20200131",
                             "/zelto/core/relatorionferecebidos/20200101/20200131"}) {
        json reply = json::parse(GetText(path));
        EXPECT_EQ(reply["success"], 0) << path;
        EXPECT_EQ(reply["message"], "Nenhum dado encontrado") << path;
    }
}

// Each pair has exactly one bad value: seven digits, nine digits, dashes, a letter, a hex form, or
// a leading "%27". The answer is plain text, not JSON.
TEST_F(CoreReportsTest, DatesThatAreNotEightDigitsAreRefused) {
    const std::vector<std::pair<std::string, std::string>> periods = {
        {"2025031", "20250310"},  {"20250310", "202503100"}, {"2025-03-10", "20250310"},
        {"20250310", "2025031a"}, {"0x1F2E3D", "20250310"},  {"20250310", "%2720250310"},
    };
    for (const char* route : {"relatorionfe", "relatorionferecebidos"})
        for (const auto& [first, last] : periods)
            EXPECT_EQ(GetText(std::string("/zelto/core/") + route + "/" + first + "/" + last), "Erro: Data inválida")
                << route << " " << first << " " << last;
}

// For each route, the table its query reads is hidden, so the SQL fails. The body must start with
// "Erro: " and include the database's message, which names that table.
TEST_F(CoreReportsTest, FailingQueryAnswersErrorWithTheDatabaseMessage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"documentonfeinutilizacao", "/zelto/core/relatorionfe/20240603/20240603"},
        {"documentonferecebido", "/zelto/core/relatorionferecebidos/20240601/20240630"},
    };
    for (const auto& [table, path] : cases) {
        // Declared outside the block so the reply survives after HiddenTable has restored the
        // table.
        std::string body;
        {
            HiddenTable hidden(table);
            body = GetText(path);
        }
        // rfind with start 0 only matches at position 0, so this is a prefix test.
        EXPECT_EQ(body.rfind("Erro: ", 0), 0u) << body;
        EXPECT_NE(body.find(table), std::string::npos) << body;
    }
}

// Store servers may run with ONLY_FULL_GROUP_BY; the reports must still run there.
TEST_F(CoreReportsTest, ReportsRunUnderOnlyFullGroupBy) {
    // The mode is appended to the session's current one. It is sent in the same Sql call as the
    // query, so the query runs under it.
    const std::string strict = "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ONLY_FULL_GROUP_BY'); ";
    // The queries are built directly from the yyyymmdd strings the routes take. Only that they run
    // without an error is checked, not their rows.
    EXPECT_NO_THROW(Sql(strict + core::IssuedInvoicesSql("20240603", "20240604")));
    EXPECT_NO_THROW(Sql(strict + core::ReceivedInvoicesSql("20240601", "20240630")));
}

}  // namespace
}  // namespace zelto::test
