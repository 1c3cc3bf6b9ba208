// The general load against a copy of the demo store: which tables go into
// "GERAL<id>.zip" and in what order, the product and person files' own
// layouts, the default table list, the product summary and the refusal of
// table names that are not plain names. Each test brings its own company,
// definition and rows (ids "GL-...") and puts `cargatabela` and
// `produtoresumo` back as it found them.
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "services/bridge/load_tables.h"
#include "services/bridge/loads.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/zip_entries.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using bridge::GenerateGeneralLoad;

// The company row GL-P-EMP in kRows carries this same CNPJ, and the generator names the company's
// load folder after it, so `LoadFolder()` finds the packages only while the two agree.
constexpr char kCnpj[] = "55666777000199";

// Four people cover the partial person file: a company, a plain client, a client who is also a
// supplier with a 25-character address number, and a deleted employee. Two products cover the
// product file: one with a 300-character `aplicacao`, one deleted. GL01 is a full load on table
// GL-TP, where product GL-PR1 costs 9.9 against its own 7.25.
constexpr char kRows[] = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, cnpj, endereconumero, flagempresa, flagcliente, flagfornecedor,
                    flagfuncionario, flagexcluido) values
 ('GL-P-EMP', 'GL0001', 'Loja GL', '55666777000199', null, '1', '0', '0', '0', '0'),
 ('GL-P-CLI', 'GL0002', 'Cliente GL', null, null, '0', '1', '0', '0', '0'),
 ('GL-P-FOR', 'GL0003', 'Fornecedor GL', null, '1234567890ABCDEFGHIJKLMNO', '0', '1', '1', '0', '0'),
 ('GL-P-DEL', 'GL0004', 'Funcionario GL', null, null, '0', '0', '0', '1', '1');
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, tabelapreco_id, flagexcluido) values
 ('GL-E', 'GL-P-EMP', 'GL', 'LOJA GL', 'GL-TP', '0');
insert into tabelapreco (tabelapreco_id, codigo, nome, flagexcluido) values ('GL-TP', 'GL', 'TABELA GL', '0');
insert into cargapadrao (cargapadrao_id, codigo, nome, empresa_id, tabelapreco_id, flagcargacompleta,
                         flaggerarprodutoresumo, flagexcluido) values
 ('GL-DEF', 'GL01', 'CARGA GL', 'GL-E', 'GL-TP', '1', '0', '0');
insert into produto (produto_id, codigo, nome, tpreco01, unidademedida_id, flagexcluido, flagtipoproduto,
                     eantributavel, aplicacao) values
 ('GL-PR1', 'GL1', 'Produto GL', 7.25, 'UN', '0', '00', '7890000000001', repeat('a', 300)),
 ('GL-PR2', 'GL2', 'Produto GL excluido', 3, 'UN', '1', '00', null, null);
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro,
                                flagexcluido) values
 ('GL-PT1', 'GL-PR1', 'GL-TP', 9.9, '2024-01-01', '0');
insert into marca (marca_id, codigo, nome) values ('GL-M1', 'GL', 'Marca GL');
)SQL";

// Runs before and after every test, so each test starts with no GL- rows. The trigger goes first
// so that one left by an aborted failure test cannot refuse later summary inserts. History and
// terminal rows carry generated ids, so they are found by the company instead.
constexpr char kCleanup[] = R"SQL(
drop trigger if exists gl_falha_resumo;
delete from pessoa where pessoa_id like 'GL-%';
delete from empresa where empresa_id like 'GL-%';
delete from tabelapreco where tabelapreco_id like 'GL-%';
delete from cargapadrao where cargapadrao_id like 'GL-%';
delete from produto where produto_id like 'GL-%';
delete from produtotabelapreco where produtotabelapreco_id like 'GL-%';
delete from produtounidademedida where produtounidademedida_id like 'GL-%';
delete from marca where marca_id like 'GL-%';
delete from cargahistorico where empresa_id like 'GL-%';
delete from cargapdv where empresa_id like 'GL-%';
)SQL";

// A load file split into its header names and its rows' values.
struct PdvTable {
    // Names from the line that starts with "H".
    std::vector<std::string> header;
    // One entry per line that does not start with "H", values in header order.
    std::vector<std::vector<std::string>> rows;

    // Returns the first matching index, so a repeated header name resolves to its first column. An
    // unknown name throws, which fails the test with the name instead of reading past the row.
    size_t Column(const std::string& name) const {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return i;
        throw std::runtime_error("no column " + name);
    }
    // The value of `column` in the row whose `key_column` holds `key`; throws when absent.
    std::string Value(const std::string& key_column, const std::string& key, const std::string& column) const {
        // Both columns are resolved before any row is read, so a wrong column name throws even
        // when the table has no rows.
        const size_t k = Column(key_column), c = Column(column);
        // The first row with the key wins; `at` throws when a row has fewer values than the header
        // reaches.
        for (const auto& row : rows)
            if (row.at(k) == key) return row.at(c);
        throw std::runtime_error("no row " + key);
    }
    // Same lookup as `Value`, but an absent row gives false; an unknown column still throws.
    bool Has(const std::string& key_column, const std::string& key) const {
        const size_t k = Column(key_column);
        for (const auto& row : rows)
            if (row.at(k) == key) return true;
        return false;
    }
};

// Splits a load file into lines at CR LF, skips each line's two-character marker, and keeps the
// text before each "|". For example, "H|a|b|\r\n" gives header {"a", "b"}. Text after the last bar
// of a line is dropped, and empty input gives an empty table.
PdvTable ParsePdv(const std::string& text) {
    PdvTable table;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without CR LF, or lines ended by a bare LF, throw, so the test also checks
        // the file's line endings.
        if (end == std::string::npos) throw std::runtime_error("a line without CR LF");
        std::string line = text.substr(start, end - start);
        start = end + 2;
        std::vector<std::string> values;
        size_t from = 2;  // after "H|" or "D|"
        // "D|x||y|" gives {"x", "", "y"}: empty fields survive because each value runs from just
        // after one bar to the next.
        for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
            values.push_back(line.substr(from, bar - from));
        (line[0] == 'H' ? table.header : table.rows.emplace_back()) = std::move(values);
    }
    return table;
}

// Each test may overwrite `cargatabela` and `produtoresumo`. SetUp copies both into gl_salva_*
// tables, and TearDown writes them back and drops the copies.
class GeneralLoadTest : public BridgeTest {
protected:
    // The copies are taken before the fixture rows go in. "drop table if exists" clears a copy
    // left by a run that never reached TearDown.
    void SetUp() override {
        Sql("drop table if exists gl_salva_cargatabela; create table gl_salva_cargatabela as select * from cargatabela;"
            "drop table if exists gl_salva_resumo; create table gl_salva_resumo as select * from produtoresumo;");
        Sql(kCleanup);
        Sql(kRows);
        // Removes packages and temp files from earlier tests, so names and counts in the zip
        // checks come only from this test's run.
        fs::remove_all(LoadFolder());
    }
    // The GL- rows are deleted before the tables are restored, because the saved copies hold the
    // state from before SetUp's inserts.
    void TearDown() override {
        Sql(kCleanup);
        Sql("delete from cargatabela; insert into cargatabela select * from gl_salva_cargatabela;"
            "drop table gl_salva_cargatabela;"
            "delete from produtoresumo; insert into produtoresumo select * from gl_salva_resumo;"
            "drop table gl_salva_resumo;");
        fs::remove_all(LoadFolder());
    }

    // Ends with "/", so callers append file names directly.
    static std::string LoadFolder() { return Folder() + "FTP/CargaPDV/" + kCnpj + "/"; }

    // Replaces `cargatabela` with the rows given as SQL value tuples.
    static void SetLoadTables(const std::string& values) {
        // Deleting first means the ids in `values` never meet an existing row.
        Sql("delete from cargatabela; insert into cargatabela (cargatabela_id, nometabela, flagexporta, "
            "flagcargaparcial, modulo, strsqljson) values " +
            values);
    }

    // Creates the parent folders, then writes a single byte, truncating any file already there.
    static void Touch(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "x";
    }

    // The id of the definition's newest general load ("<null>" when none).
    static std::string LoadId() {
        // `max` compares the ids as text, which orders them like numbers only while they have
        // equal length, as the 12-character check below expects.
        return Scalar("select max(id) from cargahistorico where empresa_id = 'GL-E' and tipocarga = 'GERAL'");
    }
};

// The listing mixes partial flags '0', '1' and null, lists the price table twice (ids 4 and 5),
// and includes a table that is not exported ('categoria'), which must leave no entry.
TEST_F(GeneralLoadTest, PackagesTheExportedTablesOfThisRunInTheirOwnLayouts) {
    SetLoadTables(
        "(1, 'produto', '1', '0', 'produto', null), (2, 'pessoa', '1', '1', 'pessoa', null),"
        "(4, 'produtotabelapreco', '1', '0', 'produto', null),"
        "(5, 'produtotabelapreco', '1', null, 'produto', null), (6, 'marca', '1', '1', 'produto', null),"
        "(7, 'categoria', '0', '0', 'produto', null)");
    // Left over by an earlier run that failed, and packages of earlier loads.
    Touch(LoadFolder() + "temp/velha.pdv");
    // Loose files from a failed run; after generation the temp folder must be empty.
    Touch(LoadFolder() + "temp/velha.delta");
    // The test expects the first package to be removed and the second to stay. The PDV, JSON and
    // short-named files must be left alone.
    for (const char* name : {"GERAL240101000000.zip", "GERAL991231235959.zip", "PDV240101000000.zip",
                             "cargajson.zip", "GERAL2401.zip"})
        Touch(LoadFolder() + name);

    GenerateGeneralLoad("GL01", "");

    const std::string id = LoadId();
    // Twelve characters, and the same text names the package "GERAL<id>.zip".
    ASSERT_EQ(id.size(), 12u);
    // A general load leaves no terminal-load row for the company.
    EXPECT_EQ(Scalar("select count(*) from cargapdv where empresa_id = 'GL-E'"), "0");
    // Entries come back in stored order, so the indexes 0 to 4 used below depend on the order
    // checked next.
    auto entries = ZipEntries(LoadFolder() + "GERAL" + id + ".zip");
    std::vector<std::string> names;
    for (const auto& [name, content] : entries) names.push_back(name);
    // ".pdv" files first, then ".delta" ones, each group in listing order;
    // the price table listed twice is stored once.
    EXPECT_EQ(names, (std::vector<std::string>{"cargapdv.pdv", "produto.pdv", "produtotabelapreco.pdv", "marca.delta",
                                               "pessoa.delta"}));
    // The temp folder still exists, but the run leaves nothing in it.
    EXPECT_TRUE(fs::is_empty(LoadFolder() + "temp"));

    // Older general packages go; a newer one, the terminal and JSON packages
    // and files that only look alike stay.
    EXPECT_FALSE(fs::exists(LoadFolder() + "GERAL240101000000.zip"));
    for (const char* name : {"GERAL991231235959.zip", "PDV240101000000.zip", "cargajson.zip", "GERAL2401.zip"})
        EXPECT_TRUE(fs::exists(LoadFolder() + name)) << name;

    // Entry 1 is produto.pdv. Its columns start with the prices and the id, not the table's own
    // column order.
    const PdvTable product = ParsePdv(entries[1].second);
    ASSERT_GE(product.header.size(), 4u);
    EXPECT_EQ(product.header[0], "tpreco01");
    EXPECT_EQ(product.header[1], "produto_id");
    EXPECT_EQ(product.header.back(), "observacao");
    // The price of the definition's table first, the product's own later.
    EXPECT_EQ(product.Value("produto_id", "GL-PR1", "tpreco01"), "9,9000");
    // The product's own 7.25 becomes "7,2500": comma decimal point, four places. The table price
    // 9.9 likewise becomes "9,9000".
    EXPECT_EQ(product.Value("produto_id", "GL-PR1", "tpreco01_1"), "7,2500");
    // The 300-character `aplicacao` is cut to its first 255 characters.
    EXPECT_EQ(product.Value("produto_id", "GL-PR1", "aplicacao"), std::string(255, 'a'));
    EXPECT_FALSE(product.Has("produto_id", "GL-PR2"));

    const PdvTable prices = ParsePdv(entries[2].second);
    EXPECT_TRUE(prices.Has("produtotabelapreco_id", "GL-PT1"));

    // A table with no layout of its own carries exactly its columns, even in a ".delta" file.
    const PdvTable brands = ParsePdv(entries[3].second);
    EXPECT_EQ(brands.header, (std::vector<std::string>{"marca_id", "codigo", "nome"}));
    EXPECT_EQ(brands.Value("marca_id", "GL-M1", "nome"), "Marca GL");

    // The partial person file keeps companies, suppliers, sellers, employees
    // and carriers that are not deleted; plain clients stay out.
    const PdvTable people = ParsePdv(entries[4].second);
    EXPECT_TRUE(people.Has("pessoa_id", "GL-P-EMP"));
    // The 25-character address number is cut to its first 20 characters.
    EXPECT_EQ(people.Value("pessoa_id", "GL-P-FOR", "endereconumero"), "1234567890ABCDEFGHIJ");
    // GL-P-FOR is also a client but stays in as a supplier. GL-P-EMP stays as a company. GL-P-DEL
    // is an employee but deleted.
    EXPECT_FALSE(people.Has("pessoa_id", "GL-P-CLI"));
    EXPECT_FALSE(people.Has("pessoa_id", "GL-P-DEL"));

    const PdvTable control = ParsePdv(entries[0].second);
    // The control file, cargapdv.pdv, holds a single row describing this load.
    ASSERT_EQ(control.rows.size(), 1u);
    EXPECT_EQ(control.header[0], "myflagoperacao");
    EXPECT_EQ(control.rows[0][0], "");
    // The history row's generated key. The control row repeats it as both its history id and its
    // own terminal-load id.
    const std::string guid = Scalar("select cargahistorico_id from cargahistorico where id = '" + id +
                                    "' and empresa_id = 'GL-E'");
    EXPECT_EQ(control.Value("tipocarga", "GERAL", "cargahistorico_id"), guid);
    EXPECT_EQ(control.Value("tipocarga", "GERAL", "cargapdv_id"), guid);
    EXPECT_EQ(control.Value("tipocarga", "GERAL", "empresa_id"), "GL-E");
    EXPECT_EQ(control.Value("tipocarga", "GERAL", "tabelapreco_id"), "GL-TP");
    EXPECT_EQ(control.Value("tipocarga", "GERAL", "id"), id);
}

TEST_F(GeneralLoadTest, SeedsTheDefaultTablesWhenTheListIsEmpty) {
    // An empty listing makes generation write the default tables before it packages them.
    Sql("delete from cargatabela");

    GenerateGeneralLoad("GL-DEF", "");

    // Exactly ids 1 to 78, each once.
    EXPECT_EQ(Scalar("select count(*) from cargatabela"), "78");
    EXPECT_EQ(Scalar("select count(distinct cargatabela_id) from cargatabela where cargatabela_id between 1 and 78"),
              "78");
    // The price table is seeded twice, as ids 15 and 77.
    EXPECT_EQ(Scalar("select group_concat(cargatabela_id order by cargatabela_id) from cargatabela "
                     "where nometabela = 'produtotabelapreco'"),
              "15,77");
    // Only these five defaults are not exported, leaving 73 exported rows.
    EXPECT_EQ(Scalar("select group_concat(nometabela order by cargatabela_id) from cargatabela "
                     "where coalesce(flagexporta, '') <> '1'"),
              "bandeiraconvenio,contabancaria,contratocobranca,contratoconvenio,contratoconvenioparcela");
    // The entry "Configuracao.pdv" checked below shows that the seeded name keeps its capital C.
    EXPECT_EQ(Scalar("select concat_ws(',', (select nometabela from cargatabela where cargatabela_id = 1),"
                     "(select nometabela from cargatabela where cargatabela_id = 29),"
                     "(select nometabela from cargatabela where cargatabela_id = 30),"
                     "(select binary nometabela from cargatabela where cargatabela_id = 48),"
                     "(select nometabela from cargatabela where cargatabela_id = 75),"
                     "(select nometabela from cargatabela where cargatabela_id = 76),"
                     "(select nometabela from cargatabela where cargatabela_id = 78))"),
              "categoria,tabelaprecoempresa,cfop,Configuracao,produto,pessoa,cupomdesconto");
    // 11 + 10 + 7 + 35 + 15 = 78, so every seeded row has one of these five modules.
    EXPECT_EQ(Scalar("select group_concat(concat(modulo, ':', n) order by modulo) from "
                     "(select modulo, count(*) n from cargatabela group by modulo) g"),
              "configuracao:11,financeiro:10,pessoa:7,produto:35,tributario:15");
    // No seeded row is partial, so every exported default becomes a ".pdv" file.
    EXPECT_EQ(Scalar("select count(*) from cargatabela "
                     "where coalesce(flagcargaparcial, '') <> '' or coalesce(strsqljson, '') <> ''"),
              "0");

    // 73 exported rows, one name twice, and the control record.
    auto entries = ZipEntries(LoadFolder() + "GERAL" + LoadId() + ".zip");
    std::set<std::string> names;
    for (const auto& [name, content] : entries) names.insert(name);
    EXPECT_EQ(entries.size(), 73u);
    // A set as large as the list means no entry name repeats, so the second price-table row added
    // no entry.
    EXPECT_EQ(names.size(), 73u);
    EXPECT_TRUE(names.count("Configuracao.pdv"));
    EXPECT_FALSE(names.count("bandeiraconvenio.pdv"));
}

// The product and person layouts belong to those exact names; any other
// spelling is exported whole, the partial flag choosing only the extension.
TEST_F(GeneralLoadTest, TheNameChoosesTheQueryCaseIncluded) {
    // `entry` is the expected zip entry name, `first_column` the file's first header, and
    // `present` whether the row keyed by `key` appears in it.
    struct Case {
        const char* name;
        bool partial;
        const char* entry;
        const char* first_column;
        const char* key_column;
        const char* key;
        bool present;
    };
    // "Produto" and "Pessoa" are exported whole: the deleted product and the plain client appear,
    // and the product file starts with produto_id. "estrutura" gets the product layout and drops
    // deleted products. Only the exact partial "pessoa" leaves the plain client out.
    const Case cases[] = {
        {"Produto", false, "Produto.pdv", "produto_id", "produto_id", "GL-PR2", true},
        {"estrutura", false, "estrutura.pdv", "tpreco01", "produto_id", "GL-PR2", false},
        {"Pessoa", true, "Pessoa.delta", "pessoa_id", "pessoa_id", "GL-P-CLI", true},
        {"pessoa", false, "pessoa.pdv", "pessoa_id", "pessoa_id", "GL-P-CLI", true},
        {"pessoa", true, "pessoa.delta", "pessoa_id", "pessoa_id", "GL-P-CLI", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLoadTables(std::string("(1, '") + c.name + "', '1', '" + (c.partial ? "1" : "0") + "', 'produto', null)");
        GenerateGeneralLoad("GL01", "");
        auto entries = ZipEntries(LoadFolder() + "GERAL" + LoadId() + ".zip");
        // The control file plus the single listed table.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[1].first, c.entry);
        const PdvTable table = ParsePdv(entries[1].second);
        EXPECT_EQ(table.header.at(0), c.first_column);
        EXPECT_EQ(table.Has(c.key_column, c.key), c.present);
        // Clearing the history and the folder between cases means the next `LoadId()` and package
        // belong to that case alone.
        Sql("delete from cargahistorico where empresa_id = 'GL-E'");
        fs::remove_all(LoadFolder());
    }
}

TEST_F(GeneralLoadTest, RebuildsTheProductSummaryWhenTheDefinitionAsks) {
    // One small exported table keeps the package short; the summary rebuild is what this test
    // checks.
    SetLoadTables("(1, 'marca', '1', '0', 'produto', null)");
    Sql("update cargapadrao set flaggerarprodutoresumo = '1' where cargapadrao_id = 'GL-DEF';"
        "insert into produtounidademedida (produtounidademedida_id, produto_id, unidademedida_id, codigo,"
        " eancomercial, complemento, quantidade, aliquotaacrescimodesconto, valoracrescimodesconto) values"
        " ('GL-PM1', 'GL-PR1', 'UN', 'GL1-CX', '7890000000012', 'Caixa com 6', 6, 1.5, 0.25);"
        // The main price table (code '01') of the demo store.
        "insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal,"
        " datacadastro, flagexcluido) select 'GL-PT2', 'GL-PR1', tabelapreco_id, 6.99, '2024-01-01', '0'"
        " from tabelapreco where codigo = '01'");

    // The definition now asks for the summary, so this run rebuilds `produtoresumo` as well.
    GenerateGeneralLoad("GL01", "");

    // The fixture's old rows are gone; sellable products (not deleted, type
    // '00' or none) and the packagings of sellable products are there.
    EXPECT_EQ(Scalar("select count(*) from produtoresumo where produtoresumo_id in ('R1', 'R2', 'R3')"), "0");
    // The demo store's PR- products join GL-PR1. The deleted GL-PR2 is absent.
    EXPECT_EQ(Scalar("select group_concat(produto_id order by produto_id) from produtoresumo "
                     "where produtounidademedida_id is null"),
              "GL-PR1,PR-COCA,PR-GUAR,PR-SUCO,PR-XBUR");
    // The list price is the product's own 7.25, and the promotional price is the 6.99 from the
    // code-'01' table, not GL-TP's 9.9. The id is 36 characters long.
    EXPECT_EQ(Scalar("select concat_ws('|', codigo, codigoean, nome, nomecompleto, precotabela, precopromocional,"
                     " unidade, flagunidadefracionada, quantidadeunidade, aliquotaacrescimodesconto,"
                     " length(produtoresumo_id)) from produtoresumo where produto_id = 'GL-PR1'"
                     " and produtounidademedida_id is null"),
              "GL1|7890000000001|Produto GL|Produto GL|7.2500|6.9900|UN|1|1.0000|0.0000|36");
    // The packaging's list price is 7.25 × 6 = 43.50, its full name is "<name> - <complemento>",
    // and its EAN and code come from the packaging row.
    EXPECT_EQ(Scalar("select concat_ws('|', codigo, codigoean, nome, nomecomplemento, nomecompleto, precotabela,"
                     " precopromocional, quantidadeunidade, aliquotaacrescimodesconto, valoracrescimodesconto)"
                     " from produtoresumo where produtounidademedida_id = 'GL-PM1'"),
              "GL1-CX|7890000000012|Produto GL|Caixa com 6|Produto GL - Caixa com 6|43.5000|6.9900|6.0000|1.5000|"
              "0.2500");
    // Five product rows plus one packaging row.
    EXPECT_EQ(Scalar("select count(*) from produtoresumo"), "6");
}

TEST_F(GeneralLoadTest, AFailedSummaryKeepsItsRowsAndFailsTheLoad) {
    // The trigger refuses only the GL-FALHA row, so the summary rebuild fails partway while other
    // products insert normally.
    SetLoadTables("(1, 'marca', '1', '0', 'produto', null)");
    Sql("update cargapadrao set flaggerarprodutoresumo = '1' where cargapadrao_id = 'GL-DEF';"
        "insert into produto (produto_id, codigo, nome, tpreco01, flagexcluido) values"
        " ('GL-FALHA', 'GLF', 'Produto que falha', 1, '0');"
        "create trigger gl_falha_resumo before insert on produtoresumo for each row"
        " if new.produto_id = 'GL-FALHA' then signal sqlstate '45000' set message_text = 'resumo recusado'; end if");
    // Read before the run, so any change to the old summary rows is caught.
    const std::string before =
        Scalar("select group_concat(produtoresumo_id order by produtoresumo_id) from produtoresumo");

    try {
        // The call must throw; returning normally fails the test.
        GenerateGeneralLoad("GL01", "");
        ADD_FAILURE() << "the load ran";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("resumo recusado"), std::string::npos) << error.what();
    }

    EXPECT_EQ(Scalar("select group_concat(produtoresumo_id order by produtoresumo_id) from produtoresumo"), before);
    // The fixture's three old rows, so the equality above compares a non-empty summary.
    EXPECT_EQ(before, "R1,R2,R3");
    // A failed summary records no history row.
    EXPECT_EQ(LoadId(), "<null>");
    // `directory_iterator` throws on a missing folder, so this loop also needs the run to have
    // created the load folder before it failed.
    for (const auto& entry : fs::directory_iterator(LoadFolder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("GERAL")) << entry.path();
}

TEST_F(GeneralLoadTest, ATableNameThatIsNotAPlainNameFailsTheLoadNamingIt) {
    for (const std::string& name : {std::string("produto;drop"), std::string("1marca"), std::string("pro duto"),
                                    std::string("marca`x"), std::string("../marca"), std::string("produção"),
                                    std::string()}) {
        SCOPED_TRACE(name);
        // The valid 'marca' is listed first, so checking names one table at a time would already
        // have written marca.pdv.
        SetLoadTables("(1, 'marca', '1', '0', 'produto', null), (2, '" + name + "', '1', '0', 'produto', null)");
        try {
            GenerateGeneralLoad("GL01", "");
            ADD_FAILURE() << "the load ran";
        } catch (const std::runtime_error& error) {
            // The message quotes the refused name, the empty name included as "".
            EXPECT_NE(std::string(error.what()).find("\"" + name + "\""), std::string::npos) << error.what();
        }
        // Refused before a single file was written or a row recorded.
        EXPECT_FALSE(fs::exists(LoadFolder() + "temp/marca.pdv"));
        // No history row for any refused listing.
        EXPECT_EQ(LoadId(), "<null>");
    }
    // MySQL's longest table name, and one more character.
    EXPECT_TRUE(bridge::IsPlainTableName(std::string(64, 'a')));
    EXPECT_FALSE(bridge::IsPlainTableName(std::string(65, 'a')));
    EXPECT_TRUE(bridge::IsPlainTableName("_tabela_2"));
    EXPECT_FALSE(bridge::IsPlainTableName("tabela-2"));
}

}  // namespace
}  // namespace zelto::test
