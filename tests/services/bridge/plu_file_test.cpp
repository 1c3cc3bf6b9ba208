// The scale file "ArquivoPLU/PLU.txt" written from real rows of the test
// database and read back byte by byte: fixed columns, the ANSI code page,
// CR LF, products before their packagings, whole hundredths for prices, and
// a failed run that leaves the earlier file alone.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "services/bridge/loads.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

// Tables that get rows of this suite, each with the column its ids are in.
const std::pair<const char*, const char*> kSceneTables[] = {
    {"produtounidademedida", "produtounidademedida_id"},
    {"produtotabelapreco", "produtotabelapreco_id"},
    {"estruturacustoproduto", "estruturacustoproduto_id"},
    {"produto", "produto_id"},
    {"categoria", "categoria_id"},
    {"unidademedida", "unidademedida_id"},
    {"grupotributarioproduto", "grupotributarioproduto_id"},
    {"csticms", "csticms_id"},
    {"ncm", "ncm_id"},
    {"cesticms", "cesticms_id"},
    {"grupoprodutopiscofins", "grupoprodutopiscofins_id"},
    {"cstpis", "cstpis_id"},
    {"cstcofins", "cstcofins_id"},
    {"cargapadrao", "cargapadrao_id"},
    {"empresa", "empresa_id"},
};

// A cheese counter: one product with three packagings (one deleted), a
// product priced and costed above 100 with one packaging, one without a
// price or cost row in the chosen table and structure, and three that are
// never written (deleted, not a normal product, category without a top).
constexpr const char* kSceneSql = R"SQL(
insert into categoria (categoria_id, codigo, nome, parent_id, hierarquia_parent_id, flagexcluido) values
 ('PLU-TOP', '12', 'Frios', null, null, '0'),
 ('PLU-LEAF', '1201', 'Queijos', 'PLU-TOP', 'PLU-TOP,PLU-LEAF', '0'),
 ('PLU-ORFA', '1299', 'Sem topo', null, 'PLU-NADA,PLU-ORFA', '0');
insert into unidademedida (unidademedida_id, abreviacao, nome) values
 ('PLU-L', 'L', 'Litro'), ('PLU-UNID', 'UNID', 'Unidade');
insert into csticms (csticms_id, codigo) values ('PLU-CST20', '20'), ('PLU-CST60', '60');
insert into grupotributarioproduto (grupotributarioproduto_id, codigo, nome, csticms_id, ecf_situacaotributaria,
                                    icmsaliquota) values
 ('PLU-GT18', 'P18', 'Tributado 18', 'PLU-CST20', 'T', 18), ('PLU-GT0', 'P0', 'Tributado 0', 'PLU-CST60', 'T', 0);
insert into ncm (ncm_id, codigo) values ('PLU-NCM', '04061010');
insert into cesticms (cesticms_id, codigo) values ('PLU-CEST', '1702300');
insert into cstpis (cstpis_id, codigo) values ('PLU-PIS', '01');
insert into cstcofins (cstcofins_id, codigo) values ('PLU-COF', '02');
insert into grupoprodutopiscofins (grupoprodutopiscofins_id, codigo, nome, saida_cstpis_id, saida_cstcofins_id,
                                   saida_aliquotapis, saida_aliquotacofins) values
 ('PLU-PC', 'PC', 'Tributado', 'PLU-PIS', 'PLU-COF', 1.65, 7.6);
insert into produto (produto_id, codigo, eantributavel, nome, unidademedida_id, categoria_id,
                     grupotributarioproduto_id, grupoprodutopiscofins_id, ncm_id, cesticms_id, flagtipoproduto,
                     flagexcluido) values
 ('PLU-P1', '12-345', '7891000100103', 'Requeijão Cremoso Tradicional da Fazenda Boa Vista 200g', 'PLU-L',
  'PLU-LEAF', 'PLU-GT18', 'PLU-PC', 'PLU-NCM', 'PLU-CEST', '00', '0'),
 ('PLU-P2', '200', null, 'Picanha Bovina Maturada', 'PLU-UNID', 'PLU-LEAF', 'PLU-GT0', null, null, null, null,
  null),
 ('PLU-P3', '300', null, 'Sem Preço', null, 'PLU-LEAF', null, null, null, null, '00', '0'),
 ('PLU-DEL', '400', null, 'Excluído', null, 'PLU-LEAF', null, null, null, null, '00', '1'),
 ('PLU-KIT', '500', null, 'Kit', null, 'PLU-LEAF', null, null, null, null, '01', '0'),
 ('PLU-ORF', '600', null, 'Sem seção', null, 'PLU-ORFA', null, null, null, null, '00', '0');
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal) values
 ('PLU-PT1', 'PLU-P1', 'PLU-TP', 12.5), ('PLU-PT2', 'PLU-P2', 'PLU-TP', 125.9), ('PLU-PT3', 'PLU-P3', 'PLU-OUTRA', 7),
 ('PLU-PT4', 'PLU-DEL', 'PLU-TP', 1), ('PLU-PT5', 'PLU-KIT', 'PLU-TP', 1), ('PLU-PT6', 'PLU-ORF', 'PLU-TP', 1);
insert into estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal) values
 ('PLU-EC1', 'PLU-EC', 'PLU-P1', 5), ('PLU-EC2', 'PLU-EC', 'PLU-P2', 100.5), ('PLU-EC3', 'PLU-OUTRA', 'PLU-P3', 3);
insert into produtounidademedida (produtounidademedida_id, produto_id, codigo, eancomercial, complemento,
                                  quantidade, aliquotaacrescimodesconto, flagexcluido) values
 ('PLU-E1', 'PLU-P1', '12-345', '1789100010010', 'Caixa com 12 unidades de 200 gramas', 12, 5, '0'),
 ('PLU-E2', 'PLU-P1', null, null, null, 1, 0, null),
 ('PLU-E3', 'PLU-P1', '12-346', null, 'Pote', 1, -10, '0'),
 ('PLU-E4', 'PLU-P1', '12-347', '1789100010027', 'Excluída', 1, 0, '1'),
 ('PLU-E5', 'PLU-P2', null, null, 'Peça', 1, 10, '0'),
 ('PLU-E6', 'PLU-KIT', '500', null, 'Kit', 1, 0, '0');
)SQL";

// The expected lines, fields split by "|" for reading (UTF-8 here).
const char* const kExpectedLines[] = {
    "0000000000200|0000000000200|Picanha Bovina Maturada                 |Picanha Bovina Maturada |0012|T  |"
    "00000012590|UN|00|00000010050|T|T|N|00000000|00|060|00000|00000|00|00|0000|0000|000000|0000000|0000000",
    "0000000000200|0000000000200|Picanha Bovina Maturada                 |Peça                    |0012|T  |"
    "00000013849|UN|00|00000010050|T|T|N|00000000|00|060|00000|00000|00|00|0000|0000|000000|0000000|0000000",
    "0000000000300|0000000000300|Sem Preço                               |Sem Preço               |0012|   |"
    "00000000000|UN|00|00000000000|T|T|N|00000000|00|000|00000|00000|00|00|0000|0000|000000|0000000|0000000",
    "0000000012345|7891000100103|Requeijão Cremoso Tradicional da Fazenda|Requeijão Cremoso Tradic|0012|T18|"
    "00000001250| L|00|00000000500|T|T|N|04061010|00|020|00165|00760|01|02|0000|0000|000000|0000000|1702300",
    "0000000012345|1789100010010|Requeijão Cremoso Tradicional da Fazenda|Caixa com 12 unidades de|0012|T18|"
    "00000001313| L|00|00000000500|T|T|N|04061010|00|020|00165|00760|01|02|0000|0000|000000|0000000|1702300",
    "0000000012345|7891000100103|Requeijão Cremoso Tradicional da Fazenda|Requeijão Cremoso Tradic|0012|T18|"
    "00000001250| L|00|00000000500|T|T|N|04061010|00|020|00165|00760|01|02|0000|0000|000000|0000000|1702300",
    "0000000012346|0000000012346|Requeijão Cremoso Tradicional da Fazenda|Pote                    |0012|T18|"
    "00000001125| L|00|00000000500|T|T|N|04061010|00|020|00165|00760|01|02|0000|0000|000000|0000000|1702300",
};

std::string WithoutBars(std::string text) {
    std::erase(text, '|');
    return text;
}

class PluFileTest : public BridgeTest {
protected:
    void SetUp() override {
        RemoveScene();
        fs::remove_all(PluFolder());
    }
    void TearDown() override {
        RemoveScene();
        fs::remove_all(PluFolder());
    }

    static void RemoveScene() {
        std::string sql;
        for (const auto& [table, id] : kSceneTables)
            sql += "delete from " + std::string(table) + " where " + id + " like 'PLU-%';\n";
        Sql(sql);
    }

    static std::string PluFolder() { return Folder() + "ArquivoPLU/"; }
    static std::string PluPath() { return PluFolder() + "PLU.txt"; }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // The file's lines without their CR LF; every line must end in CR LF.
    static std::vector<std::string> FileLines() {
        const std::string bytes = ReadBytes(PluPath());
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "the last line does not end in CR LF";
                lines.push_back(bytes.substr(start));
                break;
            }
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // The first line that starts with `prefix` (the internal code and the
    // barcode pick a line); empty when none does.
    static std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const std::string& line : lines)
            if (line.starts_with(prefix)) return line;
        return {};
    }
};

TEST_F(PluFileTest, WritesProductsAndPackagingsInFixedColumnsAndFileOrder) {
    Sql(kSceneSql);

    EXPECT_EQ(bridge::GeneratePluFile("PLU-TP", "PLU-EC"), "");

    const std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), std::size(kExpectedLines));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].size(), 181u);
        EXPECT_EQ(lines[i], Utf8ToAnsi(WithoutBars(kExpectedLines[i])));
    }
    // The accented letter is one byte of the Windows code page, so the
    // columns after it stay in place.
    EXPECT_EQ(lines[3].substr(26, 10), "Requeij\xE3o ");
}

// A product name is stored text the apps write (through "postdata" as any
// other column), so it may hold CR LF or a tab. Through the load route that
// writes the file, each such character is a blank in its field and every
// record stays one line of 181 characters; "|" means nothing to the columns
// and stays.
TEST_F(PluFileTest, LineBreaksInStoredNamesBecomeBlanksThroughTheLoadRoute) {
    Sql(kSceneSql);
    Sql("update produto set nome = concat('GUARANA', char(13), char(10), 'INJETADA|LINHA') "
        "where produto_id = 'PLU-P2';"
        "update produtounidademedida set complemento = concat('Pe', char(9), 'ça', char(10)) "
        "where produtounidademedida_id = 'PLU-E5';"
        "insert into empresa (empresa_id, tabelapreco_id, estruturacusto_id) values ('PLU-EMP', 'PLU-TP', 'PLU-EC');"
        "insert into cargapadrao (cargapadrao_id, codigo, nome, empresa_id, tabelapreco_id, estruturacusto_id, "
        "flagcargapdv, flagcargacompleta, flagcargajson, flagcargatxt) values "
        "('PLU-CP', 'PLU1', 'BALANCA', 'PLU-EMP', 'PLU-TP', 'PLU-EC', '0', '0', '0', '1')");

    const HttpAnswer answer = Get("/zelto/bridge/gerarcarga/PLU-CP", "");
    ASSERT_EQ(answer.body.rfind("Y|ACAO: PLU1 - BALANCA|Carga completa TXT gerada com sucesso|", 0), 0u)
        << answer.body;

    const std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), std::size(kExpectedLines));
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 181u) << line;
    const std::string name = PadRight("GUARANA  INJETADA|LINHA", 40);
    // The product, then its packaging (the same codes lead both lines).
    std::string product = Utf8ToAnsi(WithoutBars(kExpectedLines[0]));
    product.replace(26, 64, name + name.substr(0, 24));
    std::string packaging = Utf8ToAnsi(WithoutBars(kExpectedLines[1]));
    packaging.replace(26, 64, name + Utf8ToAnsi(PadRight("Pe ça ", 24)));
    EXPECT_EQ(lines[0], product);
    EXPECT_EQ(lines[1], packaging);
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], Utf8ToAnsi(WithoutBars(kExpectedLines[i])));
}

TEST_F(PluFileTest, PricesCostsAndRatesAreWholeHundredthsWithoutCuttingDigits) {
    Sql(kSceneSql);
    struct Case {
        const char* price;
        const char* cost;
        const char* pis;
        const char* cofins;
        const char* surcharge;  // of the packaging, in percent
        const char* preco;      // the product's fields
        const char* custo;
        const char* pr_pis;
        const char* pr_cofins;
        const char* packaging_preco;
    };
    const Case cases[] = {
        // Below 100 (rates below 10) these are the digits of the price
        // divided by ten, cut to five characters, without the point.
        {"12.50", "5.00", "1.65", "7.60", "5", "00000001250", "00000000500", "00165", "00760", "00000001313"},
        {"0.05", "0.99", "0.65", "3", "0", "00000000005", "00000000099", "00065", "00300", "00000000005"},
        {"99.99", "10.10", "9.25", "0", "-10", "00000009999", "00000001010", "00925", "00000", "00000008999"},
        // From 100 on (rates from 10) every digit stays.
        {"125.90", "100.50", "10", "12.5", "10", "00000012590", "00000010050", "01000", "01250", "00000013849"},
        {"1234.5678", "99999.99", "0", "0", "-10", "00000123457", "00009999999", "00000", "00000", "00000111111"},
        // A packaging without a surcharge sells at the product's price.
        {"12.50", "5.00", "1.65", "7.60", "null", "00000001250", "00000000500", "00165", "00760", "00000001250"},
        // A third or fourth decimal rounds half away from zero.
        {"9.995", "0.005", "1.655", "0.004", "0", "00000001000", "00000000001", "00166", "00000", "00000001000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("price ") + c.price + ", cost " + c.cost + ", surcharge " + c.surcharge);
        Sql(std::string("update produtotabelapreco set precofinal = ") + c.price +
            " where produtotabelapreco_id = 'PLU-PT1';"
            "update estruturacustoproduto set custofinal = " + c.cost + " where estruturacustoproduto_id = 'PLU-EC1';"
            "update grupoprodutopiscofins set saida_aliquotapis = " + c.pis + ", saida_aliquotacofins = " + c.cofins +
            " where grupoprodutopiscofins_id = 'PLU-PC';"
            "update produtounidademedida set aliquotaacrescimodesconto = " + c.surcharge +
            " where produtounidademedida_id = 'PLU-E1';");

        ASSERT_EQ(bridge::GeneratePluFile("PLU-TP", "PLU-EC"), "");

        const std::vector<std::string> lines = FileLines();
        const std::string product = LineStartingWith(lines, "00000000123457891000100103");
        const std::string packaging = LineStartingWith(lines, "00000000123451789100010010");
        ASSERT_EQ(product.size(), 181u);
        ASSERT_EQ(packaging.size(), 181u);
        EXPECT_EQ(product.substr(97, 11), c.preco);
        EXPECT_EQ(product.substr(112, 11), c.custo);
        EXPECT_EQ(product.substr(139, 5), c.pr_pis);
        EXPECT_EQ(product.substr(144, 5), c.pr_cofins);
        EXPECT_EQ(packaging.substr(97, 11), c.packaging_preco);
        EXPECT_EQ(packaging.substr(112, 11), c.custo);
    }
}

TEST_F(PluFileTest, NoProductReplacesAnEarlierFileWithAnEmptyOne) {
    WriteBytes(PluPath(), "linha antiga\r\n");

    EXPECT_EQ(bridge::GeneratePluFile("PLU-TP", "PLU-EC"), "");

    ASSERT_TRUE(fs::is_regular_file(PluPath()));
    EXPECT_EQ(fs::file_size(PluPath()), 0u);
}

TEST_F(PluFileTest, AFailedRunIsLoggedReturnedAndLeavesTheEarlierFile) {
    const std::string earlier = "conteudo anterior\r\n";
    struct Case {
        const char* what;
        std::string kept;                // the file that must stay as it was
        std::function<void()> break_it;  // after `kept` was written
        std::function<void()> mend_it;
    };
    const Case cases[] = {
        {"unreachable database", PluPath(),
         [] {
             env->WriteConfig("[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\nBANCO=nada\r\nUSER=x\r\nSENHA=\r\n");
         },
         [] { env->RestoreConfig(); }},
        // The folder cannot be created where a file holds its name.
        {"folder name taken by a file", Folder() + "ArquivoPLU", [] {}, [] {}},
    };
    Sql(kSceneSql);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(PluFolder());
        WriteBytes(c.kept, earlier);
        c.break_it();

        const std::string message = bridge::GeneratePluFile("PLU-TP", "PLU-EC");
        c.mend_it();

        EXPECT_FALSE(message.empty());
        EXPECT_EQ(ReadBytes(c.kept), earlier);
        bool logged = false;
        for (const std::string& line : env->LogLines()) logged = logged || line.ends_with(" - " + message);
        EXPECT_TRUE(logged) << "no log line ends with: " << message;
        fs::remove_all(c.kept);
    }
}

}  // namespace
}  // namespace zelto::test
