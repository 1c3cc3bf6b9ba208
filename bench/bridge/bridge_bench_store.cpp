/*
 * Grows a test database to the bench store's size using set-based INSERT ... SELECT statements
 * over a seq_1_to_<n> number table, so every column of a generated row is derived from its number
 * seq by modulo rules. GrowBenchStore counts the demo's own products and people and generates only
 * the difference up to kBenchProducts and kBenchPeople. It then derives the products' dependent
 * rows from the generated products already in the table, so the products must be inserted before
 * ProductRowsSql runs. The product and person statements are written in UTF-8 and converted to
 * Latin-1 before they run. UseDefaultLoadTables only empties cargatabela.
 */
#include "bench/bridge/bridge_bench_store.h"

#include <stdexcept>

#include "util/text.h"

namespace zelto::bench {

namespace {

// The generated rows' ids: the demo's own prefixes with a "b", so they never
// meet a demo id, and the row's number in the last twelve digits.
constexpr const char* kProductId = "CONCAT('00000b04-0000-0000-0000-', LPAD(seq, 12, '0'))";
// People use the same layout under their own prefix: for seq 42 the id ends in 000000000042. LPAD
// to twelve keeps the suffix fixed-width, which kProductSeq relies on when it reads the last
// twelve characters back as a number.
constexpr const char* kPersonId = "CONCAT('00000b02-0000-0000-0000-', LPAD(seq, 12, '0'))";
// A generated product's number, read back from its id.
constexpr const char* kProductSeq = "CAST(RIGHT(p.produto_id, 12) AS UNSIGNED)";

// The table name is pasted straight into the SQL, so it must be a plain table name. std::stoi
// throws if the scalar comes back as something other than a number.
int Count(const test::TestDatabase& db, const std::string& table) {
    return std::stoi(db.Scalar("select count(*) from " + table));
}

// Products like the demo's: accented names (a "|" in one of 50), two units,
// four categories, both tax groups, three NCMs; prices from 1.99 to about
// 370 (every product of the main table priced but one in 500), a product
// in 100 deleted, one in 250 a service, line breaks, quotes and bars in the
// long texts.
std::string ProductsSql(int count) {
    // count is the number of rows to generate; the seq_1_to_<count> table yields seq from 1 to
    // count. GrowBenchStore only calls this with a positive shortfall.
    const std::string n = std::to_string(count);
    // The derived table computes price and weight once per seq, so every column that reuses them
    // agrees. For seq 996 the price is 1.99 + 996 * 0.37 = 370.51; at seq 997 the price wraps back
    // to 1.99. Current cost is 60% of the price, average cost 62%, tpreco02 90%, and stock is seq
    // % 200, so every 200th product has none. For seq 50 the name is "FEIJÃO CARIOCA | PROMO 11UN
    // Nº 50", the code is B000050 and both barcodes are 789 followed by 0000000050.
    return std::string("INSERT INTO produto (produto_id, codigo, eantributavel, eancomercial, nome, flagservico,"
                       " precocustoatual, precocustomedio, fabricante_pessoa_id, marca_id, fornecedor_pessoa_id,"
                       " unidademedida_id, categoria_id, datacadastro, dataalterado, ncm_id, flagativo,"
                       " grupotributarioproduto_id, grupotributarioprodutoipi_id, grupoprodutopiscofins_id,"
                       " flagexcluido, flagtipoproduto, localizacao_id, tpreco01, tpreco02, testoque01, cesticms_id,"
                       " flagdescontinuado, flagvalepresente, aplicacao, observacao, unidadenegocio_id, validade,"
                       " pesoliquido, pesobruto, codigoreferencia, flagprodutokit, origem)"
                       " SELECT ") +
           kProductId +
           ", CONCAT('B', LPAD(seq, 6, '0')), CONCAT('789', LPAD(seq, 10, '0')), CONCAT('789', LPAD(seq, 10, '0')),"
           " CONCAT(ELT(1 + seq % 6, 'AÇÚCAR REFINADO', 'CAFÉ TORRADO', 'FEIJÃO CARIOCA', 'SABÃO EM PÓ',"
           " 'PÃO DE FORMA', 'ÁGUA D''ITÁLIA'), IF(seq % 50 = 0, ' | PROMO', ''), ' ', 1 + seq % 20,"
           " IF(seq % 3 = 0, 'KG', 'UN'), ' Nº ', seq),"
           " IF(seq % 250 = 0, '1', '0'), ROUND(price * 0.6, 4), ROUND(price * 0.62, 4),"
           " '00000002-0000-0000-0000-000000000008',"
           " ELT(1 + seq % 2, '00000011-0000-0000-0000-000000000001', '00000011-0000-0000-0000-000000000002'),"
           " '00000002-0000-0000-0000-000000000008',"
           " IF(seq % 3 = 0, '00000006-0000-0000-0000-000000000002', '00000006-0000-0000-0000-000000000001'),"
           " ELT(1 + seq % 4, '00000005-0000-0000-0000-000000000002', '00000005-0000-0000-0000-000000000003',"
           " '00000005-0000-0000-0000-000000000005', '00000005-0000-0000-0000-000000000006'),"
           " '2024-01-10 10:00:00' + INTERVAL seq MINUTE, NOW() - INTERVAL seq % 90 DAY,"
           " ELT(1 + seq % 3, '00000019-0000-0000-0000-000000000001', '00000019-0000-0000-0000-000000000002',"
           " '00000019-0000-0000-0000-000000000003'), '1',"
           " ELT(1 + seq % 2, '00000021-0000-0000-0000-000000000001', '00000021-0000-0000-0000-000000000002'),"
           " '00000023-0000-0000-0000-000000000001', '00000022-0000-0000-0000-000000000001',"
           " IF(seq % 100 = 0, '1', '0'), '00',"
           " ELT(1 + seq % 2, '00000008-0000-0000-0001-000000000001', '00000008-0000-0000-0001-000000000002'),"
           " price, ROUND(price * 0.9, 4), seq % 200, '00000018-0000-0000-0000-000000000001', '0', '0',"
           " IF(seq % 10 = 0, CONCAT('Conservar em local seco', CHAR(13, 10 USING latin1), 'e arejado'), NULL),"
           " IF(seq % 7 = 0, CONCAT('Embalagem \"econômica\" | lote ', seq), NULL),"
           " '00000006-0000-0000-0001-000000000001', 180, weight, ROUND(weight * 1.05, 4), CONCAT('REF-', seq),"
           " '0', '0'"
           " FROM (SELECT seq, ROUND(1.99 + (seq % 997) * 0.37, 2) price, ROUND(0.1 + (seq % 40) * 0.25, 4) weight"
           " FROM seq_1_to_" +
           n + ") s";
}

// What makes the products sellable and fills the general load's product
// tables: the main table's price (the product's own), the wholesale table's
// for every other product, the cost, a box of 12 for one product in five, the
// company's own price for one in 50, its stock settings and stock, and the
// characteristics ("do not sell" on one product in 200).
std::string ProductRowsSql() {
    // Every statement below selects only products whose id has the generated 00000b04- prefix, so
    // the demo's own products get no extra rows.
    const std::string generated = " FROM produto p WHERE p.produto_id LIKE '00000b04-%'";
    // Each new row's id reuses its product's twelve-digit suffix under a prefix of its own. This
    // keeps the new ids unique per table and tied to the product's number.
    const std::string suffix = "RIGHT(p.produto_id, 12)";
    const std::string seq = kProductSeq;
    // One string holds several statements for a single Execute call, separated by ";\n". Taking
    // product 400 as an example: it gets the main table price (400 % 500 is not 1), the wholesale
    // price (even), a box of 12 (400 % 5 = 0) and a company price at 95% of tpreco01 (400 % 50 =
    // 0). It also gets a characteristic (400 % 10 = 0), and the first of the two characteristic
    // ids because 400 % 200 = 0. Products 1, 501, 1001 and so on get no main table price.
    return "INSERT INTO produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal,"
           " datacadastro, dataalterado, flagexcluido) SELECT CONCAT('00000b26-0000-0000-0001-', " + suffix +
           "), p.produto_id, '00000007-0000-0000-0000-000000000001', p.tpreco01, p.datacadastro,"
           " IF(" + seq + " % 3 = 0, p.dataalterado, NULL), '0'" + generated + " AND " + seq + " % 500 <> 1;\n"
           "INSERT INTO produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal,"
           " datacadastro, dataalterado, flagexcluido) SELECT CONCAT('00000b26-0000-0000-0002-', " + suffix +
           "), p.produto_id, '00000007-0000-0000-0000-000000000002', p.tpreco02, p.datacadastro, NULL, '0'" +
           generated + " AND " + seq + " % 2 = 0;\n"
           "INSERT INTO estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal)"
           " SELECT CONCAT('00000b28-0000-0000-0000-', " + suffix +
           "), '00000009-0000-0000-0000-000000000001', p.produto_id, p.precocustoatual" + generated + ";\n"
           "INSERT INTO produtounidademedida (produtounidademedida_id, produto_id, unidademedida_id, codigo,"
           " eancomercial, complemento, quantidade, aliquotaacrescimodesconto, valoracrescimodesconto, flagexcluido)"
           " SELECT CONCAT('00000b25-0000-0000-0000-', " + suffix +
           "), p.produto_id, '00000006-0000-0000-0000-000000000003', CONCAT('CX', p.codigo),"
           " CONCAT('1', p.eancomercial), 'CX 12 UN', 12, 0, 0, '0'" + generated + " AND " + seq + " % 5 = 0;\n"
           "INSERT INTO produtotabelaprecoempresa (produtotabelaprecoempresa_id, produto_id, tabelapreco_id,"
           " empresa_id, precofinal, datacadastro, flagexcluido) SELECT CONCAT('00000b27-0000-0000-0000-', " +
           suffix + "), p.produto_id, '00000007-0000-0000-0000-000000000001', '" + kBenchEmpresa +
           "', ROUND(p.tpreco01 * 0.95, 2), p.datacadastro, '0'" + generated + " AND " + seq + " % 50 = 0;\n"
           "INSERT INTO produtoempresa (produtoempresa_id, empresa_id, produto_id, dataultimavenda, estoqueinicial,"
           " flagativo, estoqueminimo, estoqueseguranca, classificacaoabc, estoquepontopedido, estoquemaximo,"
           " flagexcluido) SELECT CONCAT('00000b29-0000-0000-0001-', " + suffix + "), '" + kBenchEmpresa +
           "', p.produto_id, NOW() - INTERVAL " + seq + " % 30 DAY, p.testoque01, '1', 5, 2,"
           " ELT(1 + " + seq + " % 3, 'A', 'B', 'C'), 8, 100, '0'" + generated + ";\n"
           "INSERT INTO produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade)"
           " SELECT CONCAT('00000b29-0000-0000-0000-', " + suffix + "), p.produto_id, '" + kBenchEmpresa + "', '" +
           kBenchEstoque + "', p.testoque01" + generated + ";\n"
           "INSERT INTO produtocaracteristicaproduto (produtocaracteristicaproduto_id, produto_id,"
           " caracteristicaproduto_id, flag) SELECT CONCAT('00000b31-0000-0000-0003-', " + suffix +
           "), p.produto_id, IF(" + seq + " % 200 = 0, '00000031-0000-0000-0002-000000000001',"
           " '00000031-0000-0000-0002-000000000002'), '1'" + generated + " AND " + seq + " % 10 IN (0, 5);\n";
}

// People like the demo's: customers with accented names and full addresses,
// one in 50 a company that supplies, one in 100 a seller, an employee and a
// deleted person, one in 250 a carrier.
std::string PeopleSql(int count) {
    // count rows are generated, numbered 1 to count as for the products.
    const std::string n = std::to_string(count);
    // Two sample rows show the rules. Seq 50 is a company: type 'J', legal name "COMÉRCIO 50
    // LTDA", cnpj LPAD(50, 14, '4') = 44444444444450, no cpf, supplier '1', customer '0'. Seq 13
    // is "MARIA D'ÁVILA 13" (the doubled quote is SQL's escaped apostrophe) with cpf 00000000013;
    // it is an employee and not a customer. Seq % 100 = 7 marks sellers and seq % 100 = 99 deleted
    // people. Seq % 250 = 3 sets both carrier flags, and seq % 97 = 0 blocks the person with a
    // reason.
    return std::string("INSERT INTO pessoa (pessoa_id, codigo, nome, flagtipopessoa, razaosocial, cnpj, cpf,"
                       " inscricaoestadual, endereco, endereconumero, enderecocomplemento, enderecocep,"
                       " enderecobairro, uf, nomecontato, emailcontato, telefone, telefonecontato, datacadastro,"
                       " dataalteracao, flagempresa, flagcliente, flagfornecedor, flagfabricante, flagfuncionario,"
                       " flagtransportadora, flagvendedor, flagadministradoraconvenio, cidade_id, tabelapreco_id,"
                       " apelido, flagativo, flagexcluido, flagbloqueado, motivobloqueio, datanascimento, sexo,"
                       " flagdemissao, flagtransportadorpdv, flagmatriz, diasvencimentoboleto) SELECT ") +
           kPersonId +
           ", LPAD(100000 + seq, 7, '0'),"
           " CONCAT(ELT(1 + seq % 6, 'JOÃO', 'MARIA', 'JOSÉ', 'ANTÔNIA', 'LUÍS', 'CONCEIÇÃO'), ' ',"
           " ELT(1 + seq % 5, 'DA SILVA', 'SANTOS', 'OLIVEIRA', 'D''ÁVILA', 'GONÇALVES'), ' ', seq),"
           " IF(seq % 50 = 0, 'J', 'F'), IF(seq % 50 = 0, CONCAT('COMÉRCIO ', seq, ' LTDA'), NULL),"
           " IF(seq % 50 = 0, LPAD(seq, 14, '4'), NULL), IF(seq % 50 = 0, NULL, LPAD(seq, 11, '0')),"
           " IF(seq % 50 = 0, LPAD(seq, 12, '1'), NULL), CONCAT('Rua das Acácias, quadra ', seq % 300),"
           " CAST(1 + seq % 2000 AS CHAR), IF(seq % 4 = 0, CONCAT('Apto ', seq % 150), NULL),"
           " LPAD(1000000 + seq, 8, '0'), ELT(1 + seq % 3, 'Centro', 'Sé', 'Vila Nova'), ELT(1 + seq % 3, 'SP', 'SP', 'RJ'),"
           " IF(seq % 50 = 0, 'COMPRAS', NULL), CONCAT('pessoa', seq, '@exemplo.com.br'), CONCAT('11', LPAD(seq, 8, '3')),"
           " CONCAT('119', LPAD(seq, 8, '5')), '2024-02-01 10:00:00' + INTERVAL seq MINUTE,"
           " NOW() - INTERVAL seq % 60 DAY, '0', IF(seq % 50 = 0 OR seq % 100 = 13, '0', '1'),"
           " IF(seq % 50 = 0, '1', '0'), '0', IF(seq % 100 = 13, '1', '0'), IF(seq % 250 = 3, '1', '0'),"
           " IF(seq % 100 = 7, '1', '0'), '0',"
           " ELT(1 + seq % 3, '00000013-0000-0000-0000-000000000001', '00000013-0000-0000-0000-000000000002',"
           " '00000013-0000-0000-0000-000000000003'),"
           " IF(seq % 10 = 0, '00000007-0000-0000-0000-000000000001', NULL), CONCAT('CLI', seq), '1',"
           " IF(seq % 100 = 99, '1', '0'), IF(seq % 97 = 0, '1', '0'), IF(seq % 97 = 0, 'Cheque devolvido', NULL),"
           " '1970-01-01' + INTERVAL seq % 15000 DAY, IF(seq % 2 = 0, 'F', 'M'), '0', IF(seq % 250 = 3, '1', '0'),"
           " '0', IF(seq % 5 = 0, 30, NULL)"
           " FROM seq_1_to_" +
           n;
}

}  // namespace

// If the demo held 120 products, 49,880 would be generated. A zero or negative shortfall on either
// table throws before any row is written.
void GrowBenchStore(const test::TestDatabase& db) {
    const int products = kBenchProducts - Count(db, "produto");
    const int people = kBenchPeople - Count(db, "pessoa");
    if (products <= 0 || people <= 0) throw std::runtime_error("the demo store is larger than the bench store");
    // The accented literals are converted from UTF-8 to Latin-1 before the statement runs,
    // matching the latin1 CHAR(13, 10) pair built inside the products' text.
    db.Execute(Utf8ToLatin1(ProductsSql(products)));
    // This must follow the products' insert, because it reads the generated products back through
    // their id prefix. It has no accented literals, so it runs unconverted.
    db.Execute(ProductRowsSql());
    db.Execute(Utf8ToLatin1(PeopleSql(people)));
    // Fresh statistics, as a store's server has them after its nightly jobs.
    db.Execute("ANALYZE TABLE produto, produtotabelapreco, produtotabelaprecoempresa, estruturacustoproduto,"
               " produtounidademedida, produtoempresa, produtoestoque, produtocaracteristicaproduto, pessoa");
}

// There is no WHERE clause, so every row goes, the demo's own rows included.
void UseDefaultLoadTables(const test::TestDatabase& db) { db.Execute("delete from cargatabela"); }

}  // namespace zelto::bench
