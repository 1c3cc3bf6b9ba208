// The terminal load against the test database: the package a store's tills
// unpack (entries, columns, chosen lines), its load id, the control rows and
// what the load folder keeps. The rows each test needs carry ids starting
// with "PDVT-" and are removed afterwards.
#include <zip.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/bridge/load_package.h"
#include "services/bridge/loads.h"
#include "tests/services/bridge/bridge_test_support.h"
#include "tests/support/temp_folder.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/zip.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

// The CNPJ of the company's person row in kRowsSql; LoadFolder names the company's load folder
// after it, and the routes in the last two tests take it as the store's key.
constexpr std::string_view kCnpj = "11222333000181";

// Each product, promotion and flash promotion here covers one keep-or-drop case: SEMPRECO has no
// price row, NAOV carries a characteristic with flagnaovender '1', DEL is flagged deleted, and
// SERV is a service without a price. The promotions end today, ended one second before today, are
// switched off for this company, or are switched on. Their dates come from curdate(), so results
// follow the database's clock rather than the test machine's.
const char* const kRowsSql = R"SQL(
insert into cidade (cidade_id, nome, codigoibge, uf_id) values ('PDVT-CID', 'Campinas', '3509502', 'SP');
insert into pessoa (pessoa_id, codigo, nome, razaosocial, cnpj, endereco, endereconumero, inscricaoestadual,
                    enderecocep, enderecobairro, uf, cidade_id, flagcliente, flagvendedor) values
 ('PDVT-PE', 'PDVT01', 'Papelaria Ponto', 'Papelaria Ponto Ltda', '11222333000181', 'Rua A', '10', 'ISENTO',
  '13000000', 'Centro', 'SP', 'PDVT-CID', '0', '0'),
 ('PDVT-VEND', 'PDVT02', 'Vera Vendedora', null, null, null, null, null, null, null, null, null, '0', '1'),
 ('PDVT-CLI', 'PDVT03', 'Carlos Cliente', null, null, null, null, null, null, null, null, null, '1', '0');
insert into empresa (empresa_id, pessoa_id, crt, tabelapreco_id, estoque_id, estruturacusto_id,
                     mensagempromocionalpdv, tipotaxaservico, taxaservico) values
 ('PDVT-E', 'PDVT-PE', '1', 'PDVT-TP', 'PDVT-EST', 'PDVT-EC', 'Volte sempre', 1, 10);
insert into usuario (usuario_id, pessoa_id, codigo, nome, login, senha, descontomaximopermitido, perfil_id,
                     flagprivilegiado, codigologin) values
 ('PDVT-U1', 'PDVT-VEND', 'PDVT01', 'Vera', 'vera', 's3nha', 5, 'PF1', '0', 'L01'),
 ('PDVT-U2', 'PDVT-CLI', 'PDVT02', 'Carlos', 'carlos', 'x', null, null, null, null);
insert into csticms (csticms_id, codigo, descricao) values ('PDVT-CST', '00', 'Tributada');
insert into cfop (cfop_id, codigo, nome) values ('PDVT-CFOP', '5102', 'Venda');
insert into ncm (ncm_id, codigo, nome, carga_trib_nac) values ('PDVT-NCM', '96081000', 'Canetas', 13.45);
insert into grupotributarioproduto (grupotributarioproduto_id, codigo, nome, csticms_id, ecf_cfop_id,
                                    ecf_situacaotributaria, icmsaliquota, aliquotaicmsfecp) values
 ('PDVT-GT', 'PT', 'Papelaria', 'PDVT-CST', 'PDVT-CFOP', '01', 18, 2);
insert into produto (produto_id, codigo, eantributavel, nome, flagservico, flagvalepresente, flagprodutokit,
                     percentualbonus, grupotributarioproduto_id, ncm_id, datacadastro, flagexcluido) values
 ('PDVT-CAN', 'PDVT01', '7891234567895', 'Caneta|Azul', '0', '0', '0', 1.5, 'PDVT-GT', 'PDVT-NCM',
  '2024-03-05 14:07:09', '0'),
 ('PDVT-SEMPRECO', 'PDVT02', null, 'Sem preco', '0', '0', '0', null, null, null, null, '0'),
 ('PDVT-SERV', 'PDVT03', null, 'Entrega', '1', '0', '0', null, null, null, null, '0'),
 ('PDVT-NAOV', 'PDVT04', null, 'Fora de linha', '0', '0', '0', null, null, null, null, '0'),
 ('PDVT-DEL', 'PDVT05', null, 'Excluido', '0', '0', '0', null, null, null, null, '1');
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal) values
 ('PDVT-PT1', 'PDVT-CAN', 'PDVT-TP', 2.5), ('PDVT-PT2', 'PDVT-NAOV', 'PDVT-TP', 3),
 ('PDVT-PT3', 'PDVT-DEL', 'PDVT-TP', 4);
insert into produtotabelaprecoempresa (produtotabelaprecoempresa_id, produto_id, tabelapreco_id, empresa_id,
                                       precofinal) values ('PDVT-PTE1', 'PDVT-CAN', 'PDVT-TP', 'PDVT-E', 2.3);
insert into estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal) values
 ('PDVT-EC1', 'PDVT-EC', 'PDVT-CAN', 1.25);
insert into caracteristicaproduto (caracteristicaproduto_id, codigo, nome, flagnaovender) values
 ('PDVT-CAR', 'NV', 'Nao vender', '1');
insert into produtocaracteristicaproduto (produtocaracteristicaproduto_id, produto_id, caracteristicaproduto_id,
                                          flag) values ('PDVT-PC1', 'PDVT-NAOV', 'PDVT-CAR', '1');
insert into promocao (promocao_id, codigo, nome, datainicio, datafim, flagfidelidade, flagautorizada,
                      flagexcluido) values
 ('PDVT-PHOJE', 'PDVT1', 'Termina hoje', curdate() - interval 1 day, curdate(), '0', '1', '0'),
 ('PDVT-PONTEM', 'PDVT2', 'Terminou ontem', curdate() - interval 5 day, curdate() - interval 1 second, '0', '1',
  '0'),
 ('PDVT-POFF', 'PDVT3', 'Desligada aqui', curdate(), curdate() + interval 10 day, '0', '1', '0'),
 ('PDVT-PON', 'PDVT4', 'Ligada aqui', curdate(), curdate() + interval 10 day, '0', '1', '0');
insert into promocaoempresa (promocaoempresa_id, promocao_id, empresa_id, flagativo) values
 ('PDVT-PEM1', 'PDVT-POFF', 'PDVT-E', '0'), ('PDVT-PEM2', 'PDVT-PON', 'PDVT-E', '1'),
 ('PDVT-PEM3', 'PDVT-PON', 'PDVT-OUTRA', '0');
insert into promocaoitem (promocaoitem_id, promocao_id, produto_id, quantidademinima, precovendadia,
                          precovendanegociado) values
 ('PDVT-IHOJE', 'PDVT-PHOJE', 'PDVT-CAN', null, 2.5, 2), ('PDVT-IONTEM', 'PDVT-PONTEM', 'PDVT-CAN', 1, 2.5, 2),
 ('PDVT-IOFF', 'PDVT-POFF', 'PDVT-CAN', 1, 2.5, 2), ('PDVT-ION', 'PDVT-PON', 'PDVT-CAN', 3, 2.5, 2.2);
insert into promocaorelampago (promocaorelampago_id, codigo, empresa_id, produto_id, descricao, precovenda,
                               precopromocional, flagautorizado, flagprocessado, datacadastro) values
 ('PDVT-R1', 'PDVTR1', 'PDVT-E', 'PDVT-CAN', 'Caneta em oferta', 2.5, 1.99, '1', '0', '2024-03-05 10:00:00'),
 ('PDVT-R2', 'PDVTR2', 'PDVT-OUTRA', 'PDVT-CAN', 'Outra loja', 2.5, 1.99, '1', '0', null),
 ('PDVT-R3', 'PDVTR3', 'PDVT-E', 'PDVT-CAN', 'Nao autorizada', 2.5, 1.99, '0', '0', null),
 ('PDVT-R4', 'PDVTR4', 'PDVT-E', 'PDVT-CAN', 'Ja processada', 2.5, 1.99, '1', '1', null)
)SQL";

// Control rows are matched by empresa_id rather than by their own ids, because the load gives them
// generated ids. SetUp runs this before inserting, so rows left by an interrupted run cannot
// collide with kRowsSql's inserts.
const char* const kCleanupSql = R"SQL(
delete from cidade where cidade_id like 'PDVT-%';
delete from pessoa where pessoa_id like 'PDVT-%';
delete from empresa where empresa_id like 'PDVT-%';
delete from usuario where usuario_id like 'PDVT-%';
delete from csticms where csticms_id like 'PDVT-%';
delete from cfop where cfop_id like 'PDVT-%';
delete from ncm where ncm_id like 'PDVT-%';
delete from grupotributarioproduto where grupotributarioproduto_id like 'PDVT-%';
delete from produto where produto_id like 'PDVT-%';
delete from produtotabelapreco where produtotabelapreco_id like 'PDVT-%';
delete from produtotabelaprecoempresa where produtotabelaprecoempresa_id like 'PDVT-%';
delete from estruturacustoproduto where estruturacustoproduto_id like 'PDVT-%';
delete from caracteristicaproduto where caracteristicaproduto_id like 'PDVT-%';
delete from produtocaracteristicaproduto where produtocaracteristicaproduto_id like 'PDVT-%';
delete from promocao where promocao_id like 'PDVT-%';
delete from promocaoempresa where promocaoempresa_id like 'PDVT-%';
delete from promocaoitem where promocaoitem_id like 'PDVT-%';
delete from promocaorelampago where promocaorelampago_id like 'PDVT-%';
delete from cargahistorico where empresa_id like 'PDVT-%';
delete from cargapdv where empresa_id like 'PDVT-%';
delete from cargapadrao where cargapadrao_id like 'PDVT-%'
)SQL";

// The 24 entry names in the order the archive must list them. Tests compare the whole vector, so
// both the order and the exact set are checked, with cargapdv.pdv last.
const std::vector<std::string> kEntries = {
    "usuario.pdv", "permissao.pdv", "empresa.pdv", "pessoa.pdv", "condicaopagamento.pdv", "caixafinanceiro.pdv",
    "produto.pdv", "produtounidademedida.pdv", "produtokit.pdv", "categoria.pdv", "promocaoitem.pdv",
    "promocaoatacado.pdv", "promocaoquantidadedesconto.pdv", "promocaoquantidade.pdv",
    "promocaoquantidadebrinde.pdv", "promocaoprogressiva.pdv", "promocaodesconto.pdv", "promocaodescontovalor.pdv",
    "promocaorelampago.pdv", "contratoconvenio.pdv", "cupomdesconto.pdv", "integracaocrescevendas.pdv",
    "cupompromocionalpadrao.pdv", "cargapdv.pdv"};

// The package as a till unpacks it: entry names in archive order and each
// entry's lines without their CR LF.
struct Package {
    // Filled by libzip index order, so comparing it with kEntries checks the order as well as the
    // names.
    std::vector<std::string> entries;
    // Keyed by entry name. Element 0 is the "H|" header line and the data lines follow, which is
    // why tests read [0] as the header and [1] as the first data line.
    std::map<std::string, std::vector<std::string>> lines;
};

// Entry names come from libzip, and the contents come from UnzipFile into a TempFolder that is
// removed on return. Throws when the archive cannot be opened or when any entry holds text not
// ended by CR LF.
Package ReadPackage(const std::string& path) {
    Package package;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) throw std::runtime_error("cannot open " + path);
    // With flags 0 this counts every entry in the archive, and zip_get_name returns each name as
    // stored.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        package.entries.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    // Only the names were needed, so the read-only handle is dropped without writing anything
    // back.
    zip_discard(archive);
    TempFolder unpacked;
    UnzipFile(path, unpacked.Path());
    for (const std::string& entry : package.entries) {
        const std::string text = unpacked.Read(entry);
        std::vector<std::string>& lines = package.lines[entry];
        // Worked example: the text "H|a|\r\nD|b|\r\n" gives end=4 and the line "H|a|", then at=6,
        // end=10 and the line "D|b|", then at=12 equals the size and the loop stops. An empty
        // entry yields no lines.
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            // A bare LF, or a last line without its CR LF, fails the read instead of being
            // returned as a line.
            if (end == std::string::npos) throw std::runtime_error(entry + " has a line without CR LF");
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
    }
    return package;
}

// The data line that starts with `prefix`, or "" when there is none.
std::string LineStarting(const std::vector<std::string>& lines, std::string_view prefix) {
    // rfind(prefix, 0) == 0 is a starts-with test, and the first match wins. Callers end prefixes
    // with "|", so "D|PDVT-U1|" cannot match an id such as "PDVT-U10".
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

// The line with field `index` (0 = the "D" mark) replaced by "*": for a
// value the database's clock gives.
std::string MaskField(const std::string& line, size_t index) {
    size_t start = 0;
    // Each step moves start past the next '|'. Example: for "D|a|b|" with index 2, start goes 0,
    // 2, 4, and the result is "D|a|*|". The line must hold field `index` followed by a '|'.
    for (size_t i = 0; i < index; ++i) start = line.find('|', start) + 1;
    return line.substr(0, start) + "*" + line.substr(line.find('|', start));
}

// Every test starts from kRowsSql's rows and an absent company load folder, so the package it
// finds was made by that test.
class PdvLoadTest : public BridgeTest {
protected:
    void SetUp() override {
        // Cleanup comes first so rows left by an earlier run do not break the inserts that follow.
        Sql(kCleanupSql);
        Sql(kRowsSql);
        // Without this, a package from an earlier test would make OnlyPackageId see two files.
        fs::remove_all(LoadFolder());
    }
    void TearDown() override {
        // Removes both the inserted rows and the control rows the load wrote, since kCleanupSql
        // matches those by empresa_id.
        Sql(kCleanupSql);
        fs::remove_all(LoadFolder());
    }

    // Ends with '/' so callers can append a file name directly.
    static std::string LoadFolder() { return Folder() + "FTP/CargaPDV/" + std::string(kCnpj) + "/"; }
    // The ids match the empresa row in kRowsSql. With the default empty folder the package lands
    // in LoadFolder(), where the other tests read it.
    static void Generate(std::string_view folder = "") {
        bridge::GeneratePdvLoad("PDVT-E", "PDVT-TP", "PDVT-EC", "PDVT-EST", folder);
    }
    // The terminal packages in a folder, sorted.
    static std::vector<std::string> Packages(const std::string& folder) { return ListFiles(folder, "PDV*.zip"); }
    // The load id of the single package in the company's folder.
    static std::string OnlyPackageId() {
        // Relies on SetUp having emptied the folder, so more than one package means this test's
        // run wrote more than one.
        const std::vector<std::string> packages = Packages(LoadFolder());
        if (packages.size() != 1)
            throw std::runtime_error("expected one package, found " + std::to_string(packages.size()));
        // Package names are "PDV" + a 12-character id + ".zip". For example, "PDV900315143155.zip"
        // gives "900315143155".
        return packages[0].substr(3, 12);
    }
    // stoi throws if Scalar's text is not a number, which fails the test.
    static int Count(const std::string& sql) { return std::stoi(Scalar(sql)); }
    // The database formats the date with its time zeroed, matching the package's "dd/mm/yyyy
    // 00:00:00" layout and the same clock as curdate() in kRowsSql.
    static std::string DbDate(const std::string& expression) {
        return Scalar("select date_format(" + expression + ", '%d/%m/%Y 00:00:00')");
    }
};

TEST_F(PdvLoadTest, PackageHoldsTheTablesInEntryOrderWithTheirColumnsAndIsRecorded) {
    // Writes to LoadFolder(), which SetUp emptied, so exactly one package should appear.
    Generate();

    const std::string id = OnlyPackageId();
    // The "*" pattern catches any other file the load left beside the package.
    EXPECT_EQ(ListFiles(LoadFolder(), "*"), std::vector<std::string>{"PDV" + id + ".zip"}) << "loose files left";
    const Package package = ReadPackage(LoadFolder() + "PDV" + id + ".zip");
    EXPECT_EQ(package.entries, kEntries);

    // Headers are compared whole, so a column added, dropped or moved fails the test. Entries not
    // listed here are checked only by name, through kEntries.
    const std::map<std::string, std::string> headers = {
        {"usuario.pdv", "H|usuario_id|codigo|nome|login|senha|descontomaximopermitido|pessoa_id|perfil_id|"
                        "flagprivilegiado|codigologin|"},
        {"permissao.pdv", "H|permissao_id|usuario_id|modulo|compname|ukey|formname|flag|"},
        {"empresa.pdv", "H|empresa_id|codigo|nomefantasia|nome|cnpj|endereco|endereconumero|inscricaoestadual|"
                        "nomecidade|codigocidade|crt|enderecocomplemento|enderecocep|enderecobairro|uf|codigouf|"
                        "pessoa_id|tabelapreco_id|mensagempromocionalpdv|nfce_token|nfce_idtoken|flagdetalharpos|"
                        "tefvalorparcelaminima|tefvalorparcelamentoespecial|tefqtdeparcelaminima|"
                        "tefqtdeparcelamentoespecial|estoque_id|naturezaoperacao_id|tipotaxaentrega|taxaentrega|"
                        "tipotaxaservico|taxaservico|flagdeduzirfcppiscofins|flagdeduziricmspiscofins|"
                        "pdv_flagsangriaautomatica|pdv_valormaximocaixa|pdv_valorsaque|pdv_quantidadevendassangria|"},
        {"pessoa.pdv", "H|pessoa_id|codigo|nome|cnpj|cpf|endereco|endereconumero|enderecocomplemento|enderecocep|"
                       "enderecobairro|uf|tabelapreco_id|flagvendedor|telefone|telefonecontato|emailcontato|"
                       "cidade_id|inscricaoestadual|nomecidade|codigocidade|codigouf|flagtransportadorpdv|"},
        {"condicaopagamento.pdv", "H|condicaopagamento_id|codigo|nome|tipopagamento|dias|flagtef|"
                                  "flagfechamentocego|descontopadrao|"},
        {"produto.pdv", "H|produto_id|parent_id|flagprodutokit|codigo|eancomercial|nome|unidade|iat|ippt|"
                        "flagservico|flagvalepresente|percentualbonus|situacaotributaria|cfop_id|cfop|valortabela|"
                        "valorunitario|valorcmv|aliquotaicms|aliquotaicmsfecp|cesticms|cesticms_id|csticms|"
                        "csticms_id|ncm|aliquotaibpt|cstipi_id|cstipi|aliquotaipi|cstpis|cstpis_id|aliquotapis|"
                        "cstcofins_id|cstcofins|aliquotacofins|datahoraestoque|quantidadeestoque|datacadastro|"
                        "dataalterado|"},
        {"produtounidademedida.pdv", "H|produtounidademedida_id|produto_id|unidademedida_id|codigo|eancomercial|"
                                     "complemento|quantidade|aliquotaacrescimodesconto|valoracrescimodesconto|"
                                     "flagexcluido|unidade|"},
        {"categoria.pdv", "H|categoria_id|codigo|nome|parent_id|expedicao_id|"},
        {"promocaoitem.pdv", "H|promocaoitem_id|flagfidelidade|datainicio|datafim|produto_id|quantidadevenda|"
                             "precovendadia|precofinal|"},
        {"promocaoatacado.pdv", "H|promocaoatacado_id|flagfidelidade|datainicio|datafim|produto_id|quantidade|"
                                "precovendadia|precofinal|"},
        {"promocaoquantidadedesconto.pdv", "H|promocaoquantidadedesconto_id|flagfidelidade|datainicio|datafim|"
                                           "produto_id|desconto_produto_id|quantidadevenda|precovendadia|"
                                           "percentualdesconto|precofinal|"},
        {"promocaoquantidade.pdv", "H|promocaoquantidade_id|flagcategoria|flagfidelidade|datainicio|datafim|"
                                   "produto_id|quantidadevenda|quantidadedesconto|"},
        {"promocaoquantidadebrinde.pdv", "H|promocaoquantidadebrinde_id|flagfidelidade|datainicio|datafim|"
                                         "produto_id|brinde_produto_id|quantidadevenda|quantidadebrinde|"},
        {"promocaoprogressiva.pdv", "H|promocaoprogressiva_id|promocao_id|flagfidelidade|datainicio|datafim|"
                                    "produto_id|quantidadevenda|quantidadedesconto|percentualdescontoitem|"},
        {"promocaodesconto.pdv", "H|promocaodesconto_id|promocao_id|flagfidelidade|codigofidelidade|datainicio|"
                                 "datafim|produto_id|valorunitario|"},
        {"promocaodescontovalor.pdv", "H|promocaodescontovalor_id|valorminimo|percentualdesconto|promocao_id|"
                                      "flagfidelidade|cupomdesconto|datainicio|datafim|"},
        {"cargapdv.pdv", "H|cargahistorico_id|cargapdv_id|empresa_id|tabelapreco_id|tipocarga|id|datacadastro|"
                         "dataalterado|"},
    };
    for (const auto& [entry, header] : headers) {
        // ASSERT stops before [0] is read from an empty vector.
        ASSERT_FALSE(package.lines.at(entry).empty()) << entry;
        EXPECT_EQ(package.lines.at(entry)[0], header) << entry;
    }

    // One pair of control rows under one new id, the same one the package's
    // control record names, stamped by the saver.
    const std::string where = " where empresa_id = 'PDVT-E' and tipocarga = 'PDV' and id = '" + id + "'";
    // tipocarga 'PDV' and the package's own id select this run's rows.
    ASSERT_EQ(Count("select count(*) from cargahistorico" + where), 1);
    ASSERT_EQ(Count("select count(*) from cargapdv" + where), 1);
    const std::string guid = Scalar("select cargahistorico_id from cargahistorico" + where);
    // 36 characters is the length of a hyphenated GUID text.
    EXPECT_EQ(guid.size(), 36u);
    // Both rows share one generated id: cargahistorico points at cargapdv through it.
    EXPECT_EQ(Scalar("select cargapdv_id from cargahistorico" + where), guid);
    EXPECT_EQ(Scalar("select concat(cargapdv_id, '/', cargahistorico_id, '/', tabelapreco_id) from cargapdv" + where),
              guid + "/" + guid + "/PDVT-TP");
    // The database row carries a stamp, while the package's copy of the record, checked below,
    // holds fixed date texts.
    EXPECT_NE(Scalar("select datacadastro from cargapdv" + where), "<null>");
    const std::vector<std::string>& control = package.lines.at("cargapdv.pdv");
    // One header and exactly one record.
    ASSERT_EQ(control.size(), 2u);
    // Fields follow the cargapdv.pdv header: the shared GUID twice, company, price table, type,
    // then the package id.
    EXPECT_EQ(control[1], "D|" + guid + "|" + guid + "|PDVT-E|PDVT-TP|PDV|" + id +
                              "|30/12/1899 00:00:00|30/12/1899 00:00:00|");
}

TEST_F(PdvLoadTest, TablesHoldTheRowsTheTillsMaySell) {
    Generate();
    const Package package = ReadPackage(LoadFolder() + "PDV" + OnlyPackageId() + ".zip");
    const auto& products = package.lines.at("produto.pdv");
    const auto& items = package.lines.at("promocaoitem.pdv");
    // Read from the database so it agrees with curdate() in the promotion rows.
    const std::string today = DbDate("curdate()");
    const std::string yesterday = DbDate("curdate() - interval 1 day");

    // The name and code of the city come from cidade through the person's cidade_id. nomefantasia
    // and nome are the person's nome and razaosocial. taxaservico 10 prints as "10,0000", while
    // tipotaxaservico stays "1". Numbers use a comma and four decimals.
    EXPECT_EQ(LineStarting(package.lines.at("empresa.pdv"), "D|PDVT-E|"),
              "D|PDVT-E|PDVT01|Papelaria Ponto|Papelaria Ponto Ltda|11222333000181|Rua A|10|ISENTO|Campinas|3509502|"
              "1||13000000|Centro|SP|SP|PDVT-PE|PDVT-TP|Volte sempre||||0,0000|0,0000|||PDVT-EST|NAT-VENDA||"
              "0,0000|1|10,0000||||0,0000|0,0000||");
    // A user whose person is not a seller reaches the till without a person.
    EXPECT_EQ(LineStarting(package.lines.at("usuario.pdv"), "D|PDVT-U1|"),
              "D|PDVT-U1|PDVT01|Vera|vera|s3nha|5,0000|PDVT-VEND|PF1|0|L01|");
    // Carlos is flagvendedor '0', so pessoa_id is empty. The null descontomaximopermitido prints
    // as "0,0000", and the other null fields print empty.
    EXPECT_EQ(LineStarting(package.lines.at("usuario.pdv"), "D|PDVT-U2|"),
              "D|PDVT-U2|PDVT02|Carlos|carlos|x|0,0000|||||");
    // Prices of the company and of the table, the cost of the structure, the
    // taxes of the product's groups; the "|" gone from the name.
    EXPECT_EQ(MaskField(LineStarting(products, "D|PDVT-CAN|"), 36),
              "D|PDVT-CAN||0|PDVT01|7891234567895|CanetaAzul|UN|A|T|0|0|1,5000|01|PDVT-CFOP|5102|2,5000|2,3000|"
              "1,2500|18,0000|2,0000|||00|PDVT-CST|96081000|13,4500|||0,0000|||0,0000|||0,0000|*|0|"
              "05/03/2024 14:07:09|30/12/1899 00:00:00|");
    // A service is sold at a price given at the till.
    EXPECT_EQ(MaskField(MaskField(LineStarting(products, "D|PDVT-SERV|"), 36), 38),
              "D|PDVT-SERV||0|PDVT03||Entrega|UN|A|T|1|0|0,0000||||0,0000|0,0000|0,0000|0,0000|0,0000||||||0,0000|||"
              "0,0000|||0,0000|||0,0000|*|0|*|30/12/1899 00:00:00|");
    // NAOV and DEL have price rows yet are dropped, so the characteristic flag and the deleted
    // flag exclude them on their own. SEMPRECO is dropped for lacking a price row.
    for (const char* absent : {"D|PDVT-SEMPRECO|", "D|PDVT-NAOV|", "D|PDVT-DEL|"})
        EXPECT_EQ(LineStarting(products, absent), "") << absent;

    // Promotions running until today are written; one that ended yesterday
    // or is switched off for this company is not.
    EXPECT_EQ(LineStarting(items, "D|PDVT-IHOJE|"),
              "D|PDVT-IHOJE|0|" + yesterday + "|" + today + "|PDVT-CAN|1,0000|2,5000|2,0000|");
    // PON is switched off only for another company (PEM3), which does not drop it here.
    EXPECT_NE(LineStarting(items, "D|PDVT-ION|"), "");
    // Its datafim is one second before today's midnight.
    EXPECT_EQ(LineStarting(items, "D|PDVT-IONTEM|"), "");
    // Dropped through its promocaoempresa row with flagativo '0' for this company.
    EXPECT_EQ(LineStarting(items, "D|PDVT-IOFF|"), "");

    // Only this company's authorised, unprocessed flash promotions.
    const auto& flash = package.lines.at("promocaorelampago.pdv");
    // The header plus R1 only: R2 is another company's, R3 is not authorised, and R4 is already
    // processed.
    ASSERT_EQ(flash.size(), 2u);
    EXPECT_EQ(flash[1], "D|PDVT-R1|PDVTR1|PDVT-E|PDVT-CAN|Caneta em oferta|2,5000|1,9900|1|0|30/12/1899 00:00:00|"
                        "05/03/2024 10:00:00|");
}

// The id of a package made while the newest general load has the given id
// (none: no general load at all); "now" when the clock's time is expected.
struct LoadIdCase {
    // nullopt removes every general load. "250310070000" keeps only the rows restored from the
    // snapshot, and any other value adds a PDVT-G general row with that id.
    std::optional<std::string> newest_general;
    // "now" means the id is checked against the clock's bounds instead of by equality.
    std::string expected;
};

TEST_F(PdvLoadTest, LoadIdIsTheLaterOfNowAndAMinuteAfterTheNewestGeneralLoad) {
    // Ids read as year, month, day, hour, minute and second, two digits each. So 90-12-31 23:59:30
    // plus a minute gives 91-01-01 00:00:30. "9X..." sorts above digit ids as text, yet is not a
    // valid id, so the clock's time wins.
    const std::vector<LoadIdCase> cases = {
        {std::nullopt, "now"},
        {"250310070000", "now"},           // the demo's general load, long past
        {"900315143055", "900315143155"},  // a general load ahead of the clock
        {"901231235930", "910101000030"},  // the minute rolls the day, month and year
        {"9X0315143055", "now"},           // the greatest id is no load id
    };
    // Snapshots the database's own general loads so each case can start from them and Restore can
    // put them back.
    Sql("create table pdvt_geral as select * from cargapdv where tipocarga = 'GERAL'");
    // The destructor runs on every exit, including a failed ASSERT or an exception. The catch
    // turns a failed restore into a test failure instead of a throw from a destructor.
    struct Restore {
        ~Restore() {
            try {
                Sql("delete from cargapdv where tipocarga = 'GERAL'; "
                    "insert into cargapdv select * from pdvt_geral; drop table pdvt_geral");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the general loads were not restored: " << e.what();
            }
        }
    } restore;
    for (const LoadIdCase& c : cases) {
        SCOPED_TRACE(c.newest_general.value_or("no general load"));
        // Each case starts from the snapshot, undoing the previous case's changes.
        Sql("delete from cargapdv where tipocarga = 'GERAL'; insert into cargapdv select * from pdvt_geral");
        if (!c.newest_general) {
            Sql("delete from cargapdv where tipocarga = 'GERAL'");
        } else if (*c.newest_general != "250310070000") {
            Sql("insert into cargapdv (cargapdv_id, empresa_id, tipocarga, id) values ('PDVT-G', 'PDVT-E', 'GERAL', '" +
                *c.newest_general + "')");
        }
        fs::remove_all(LoadFolder());
        // Fixed-width digit texts compare in time order, so before <= id <= after brackets the
        // run.
        const std::string before = bridge::LoadIdText(DateTime::Now());
        Generate();
        const std::string after = bridge::LoadIdText(DateTime::Now());
        const std::string id = OnlyPackageId();
        if (c.expected == "now") {
            EXPECT_LE(before, id);
            EXPECT_LE(id, after);
        } else {
            EXPECT_EQ(id, c.expected);
        }
        // One history row per run, under the id the package carries.
        EXPECT_EQ(Count("select count(*) from cargahistorico where empresa_id = 'PDVT-E' and id = '" + id + "'"), 1);
        // Also deletes the PDVT-G general row, whose empresa_id is PDVT-E, so the next case sees
        // only what it sets up.
        Sql("delete from cargapdv where empresa_id like 'PDVT-%'; "
            "delete from cargahistorico where empresa_id like 'PDVT-%'");
    }
}

TEST_F(PdvLoadTest, SecondRunUnderTheSameGeneralLoadReplacesThePackage) {
    // A general load ahead of the clock fixes both runs' id at "900315143155", one minute later.
    Sql("insert into cargapdv (cargapdv_id, empresa_id, tipocarga, id) values ('PDVT-G', 'PDVT-E', 'GERAL', "
        "'900315143055')");
    Generate();
    const std::string where = " where empresa_id = 'PDVT-E' and tipocarga = 'PDV' and id = '900315143155'";
    const std::string first_run = Scalar("select cargahistorico_id from cargahistorico" + where);
    // The name change shows whether the package holds the second run's data, with "|" stripped to
    // give "CanetaVerde".
    Sql("update produto set nome = 'Caneta|Verde' where produto_id = 'PDVT-CAN'");
    Generate();

    // Same id, same file name: the second package replaces the first rather than sitting beside
    // it.
    EXPECT_EQ(Packages(LoadFolder()), std::vector<std::string>{"PDV900315143155.zip"});
    const Package package = ReadPackage(LoadFolder() + "PDV900315143155.zip");
    EXPECT_EQ(package.entries, kEntries);
    const std::string product = LineStarting(package.lines.at("produto.pdv"), "D|PDVT-CAN|");
    EXPECT_NE(product.find("|CanetaVerde|"), std::string::npos) << product;
    // Each run adds its own pair of control rows under the shared id, and the
    // package carries the second run's.
    EXPECT_EQ(Count("select count(distinct cargahistorico_id) from cargahistorico" + where), 2);
    EXPECT_EQ(Count("select count(distinct cargapdv_id) from cargapdv" + where), 2);
    // substr(2, 36) skips "D|" and takes the record's first field, cargahistorico_id.
    const std::string record_guid = package.lines.at("cargapdv.pdv").at(1).substr(2, 36);
    EXPECT_NE(record_guid, first_run);
    // The record names a cargapdv row that exists under the shared id.
    EXPECT_EQ(Count("select count(*) from cargapdv" + where + " and cargapdv_id = '" + record_guid + "'"), 1);
}

TEST_F(PdvLoadTest, OlderTerminalPackagesGoOtherPackagesStay) {
    fs::create_directories(LoadFolder());
    // An older PDV package, a newer one, a PDV name that is not an id, a general package and a
    // JSON package. Only the older PDV package is expected to go.
    for (const char* name : {"PDV200101000000.zip", "PDV991231235959.zip", "PDVnotes.zip", "GERAL200101000000.zip",
                             "cargajson.zip"})
        WriteFileBytes(LoadFolder() + name, "old");
    Generate();
    // After SetUp this run's history row is the company's only one.
    const std::string id = Scalar("select id from cargahistorico where empresa_id = 'PDVT-E'");
    // The package newer than this run stays: the routes may point at it.
    EXPECT_EQ(ListFiles(LoadFolder(), "*"), (std::vector<std::string>{"cargajson.zip", "GERAL200101000000.zip",
                                                                      "PDV" + id + ".zip", "PDV991231235959.zip",
                                                                      "PDVnotes.zip"}));
}

TEST_F(PdvLoadTest, GivenFolderTakesThePackage) {
    TempFolder given;
    // The folder is given without a trailing '/' and does not exist beforehand, yet the package
    // must land inside it.
    Generate(given.Path() + "loja");
    const std::vector<std::string> packages = Packages(given.Path() + "loja/");
    ASSERT_EQ(packages.size(), 1u);
    // The given folder holds only the package, with no loose files.
    EXPECT_EQ(ListFiles(given.Path() + "loja/", "*"), packages);
    EXPECT_EQ(ReadPackage(given.Path() + "loja/" + packages[0]).entries, kEntries);
    // A given folder means the company's default folder is not even created.
    EXPECT_FALSE(fs::exists(LoadFolder()));
}

TEST_F(PdvLoadTest, CompanyWithoutItsPersonIsRefusedBeforeAnythingIsWritten) {
    // The company's pessoa_id points at no person row.
    Sql("insert into empresa (empresa_id, pessoa_id, tabelapreco_id) values ('PDVT-SEMPESSOA', 'PDVT-NADA', "
        "'PDVT-TP')");
    try {
        bridge::GeneratePdvLoad("PDVT-SEMPESSOA", "PDVT-TP", "PDVT-EC", "", "");
        FAIL() << "the load went on";
    } catch (const std::runtime_error& e) {
        // The error must name the company id.
        EXPECT_NE(std::string(e.what()).find("PDVT-SEMPESSOA"), std::string::npos) << e.what();
    }
    // Refused before any control row is written.
    EXPECT_EQ(Count("select count(*) from cargahistorico where empresa_id = 'PDVT-SEMPESSOA'"), 0);
    EXPECT_EQ(Count("select count(*) from cargapdv where empresa_id = 'PDVT-SEMPESSOA'"), 0);
}

TEST_F(PdvLoadTest, FailingQueryLeavesNoPackageAndNoHistoryRows) {
    // One entry's query now fails partway through the load, after earlier entries were read.
    Sql("rename table cupompromocionalpadrao to pdvt_cupompromocionalpadrao");
    struct Restore {
        ~Restore() {
            try {
                // If this rename back fails, later tests lose the table, hence ADD_FAILURE in the
                // catch below.
                Sql("rename table pdvt_cupompromocionalpadrao to cupompromocionalpadrao");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the table was not restored: " << e.what();
            }
        }
    } restore;
    EXPECT_ANY_THROW(Generate());
    // The failed run leaves no PDV package in the company's folder.
    EXPECT_EQ(Packages(LoadFolder()), std::vector<std::string>{});
    EXPECT_EQ(Count("select count(*) from cargahistorico where empresa_id = 'PDVT-E'"), 0);
    EXPECT_EQ(Count("select count(*) from cargapdv where empresa_id = 'PDVT-E'"), 0);
}

// The two control rows are one record: when `cargapdv` cannot take its row,
// `cargahistorico` keeps none either, so the routes do not offer the
// package of a run that answered as failed.
TEST_F(PdvLoadTest, ControlRowsAreWrittenTogetherOrNotAtAll) {
    // Makes the cargapdv write fail after the rest of the load has run.
    Sql("rename table cargapdv to pdvt_cargapdv");
    struct Restore {
        ~Restore() {
            try {
                Sql("rename table pdvt_cargapdv to cargapdv");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the table was not restored: " << e.what();
            }
        }
    } restore;
    EXPECT_ANY_THROW(Generate());
    // The cargahistorico row must be undone along with the failed cargapdv row.
    EXPECT_EQ(Count("select count(*) from cargahistorico where empresa_id = 'PDVT-E'"), 0);
    EXPECT_EQ(Count("select count(*) from pdvt_cargapdv where empresa_id = 'PDVT-E'"), 0);
    // Begins with "N|": the route offers no load for this CNPJ. rfind(..., 0) == 0 is a
    // starts-with test.
    EXPECT_EQ(Get("/zelto/bridge/getidcarga/" + std::string(kCnpj) + "/PDV", "").body.rfind("N|", 0), 0u);
}

TEST_F(PdvLoadTest, LoadDefinitionRunThroughTheRouteIsHandedOut) {
    // A load definition with only flagcargapdv set, run through the gerarcarga route.
    Sql("insert into cargapadrao (cargapadrao_id, codigo, nome, empresa_id, tabelapreco_id, estoque_id, "
        "estruturacusto_id, flagcargapdv, flagcargacompleta, flagcargajson, flagcargatxt) values "
        "('PDVT-CP', 'PDVT1', 'PAPELARIA', 'PDVT-E', 'PDVT-TP', 'PDVT-EST', 'PDVT-EC', '1', '0', '0', '0')");
    const HttpAnswer answer = Get("/zelto/bridge/gerarcarga/PDVT-CP", "");
    // The route's lock file must be gone after it answers. Removing it here keeps it from
    // affecting later tests.
    if (fs::exists(Folder() + "gerarcarga.act")) {
        fs::remove(Folder() + "gerarcarga.act");
        ADD_FAILURE() << "the load lock was left behind";
    }
    ASSERT_EQ(answer.status, 200);
    // The answer begins with "Y|ACAO:", then the definition's codigo and nome, then the success
    // message.
    EXPECT_EQ(answer.body.rfind("Y|ACAO: PDVT1 - PAPELARIA|Carga de PDV gerada com sucesso|", 0), 0u) << answer.body;

    const std::string package = LoadFolder() + "PDV" + OnlyPackageId() + ".zip";
    const Package unpacked = ReadPackage(package);
    EXPECT_EQ(unpacked.entries, kEntries);
    EXPECT_NE(LineStarting(unpacked.lines.at("produto.pdv"), "D|PDVT-CAN|"), "");
    // The store's bridge finds it by the company's CNPJ.
    EXPECT_EQ(Get("/zelto/bridge/getcarga/" + std::string(kCnpj) + "/PDV", "").body, ReadFileBytes(package));
}

}  // namespace
}  // namespace zelto::test
