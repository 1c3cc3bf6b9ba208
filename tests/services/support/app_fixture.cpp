// The rows the app-service tests rely on. Written as UTF-8 here; the test
// database client speaks Latin-1, so AppTestEnv converts before sending.
#include <string>
#include <vector>

#include "tests/services/support/app_test_env.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {

// ResetFixture empties each of these tables before running the inserts, so every table the fixture
// inserts into must be listed; otherwise a reload would add the fixture's rows a second time next
// to the old ones.
const std::vector<std::string>& FixtureTables() {
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program; the same holds for the SQL text below.
    static const std::vector<std::string> tables = {
        "pessoa", "empresa", "imagem", "usuario", "usuariosessaotoken", "usuariosessao", "usuariosessaoregistro",
        "categoria", "marca", "unidademedida", "grupotributarioproduto", "produto", "produtotabelapreco",
        "produtotabelaprecoempresa", "estruturacustoproduto", "produtopessoa", "produtoestoque", "produtoresumo",
        "configuracao", "condicaopagamento", "pedido", "pedidoproduto", "pedidopagamento", "prevenda",
        "prevendaproduto", "prevendapagamento", "filaimpressaodocumento", "sequencia"};
    return tables;
}

// ResetFixture runs the statements as one text in a single Execute call. The rows cover each state
// of a flag: companies, products and payment conditions have flagexcluido '0', null and '1'
// (E1/E3/E4, PR-COCA/PR-XBUR/PR-VELHO, CP1-DIN/CP3-DEB/CP6-OLD). Categories nest three levels
// (C-BEB, C-REF, C-LAT) with one deleted child and one deleted top level. U-OBR's name, login and
// password hold quotes doubled as SQL needs, and P-EMP2's name holds <, > and &.
const std::string& FixtureSql() {
    // Joined from three pieces: the SQL up to the users, the rows SessionTokenRowsSql returns, and
    // the SQL from the categories on. The first piece ends in a semicolon, so the token rows start
    // a new statement. TOK-ONTEM is given two more fields, the last being the SQL text curdate() -
    // interval 1 day. TOK-SEMUSUARIO points at U-NADA, which has no usuario row. TOK-DEL points at
    // a user flagged deleted. TOK-OBR's user belongs to company E9, which has no empresa row.
    static const std::string sql = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, emailcontato, imagem_id) values
 ('P-EMP', '000001', 'Restaurante Bom Sabor', 'contato@bomsabor.com.br', null),
 ('P-EMP2', '000004', 'Filial <Centro> & Cia', null, null),
 ('P-EMP3', '000005', 'Filial sem flag', null, null),
 ('P-EMP4', '000006', 'Filial fechada', null, null),
 ('P-ANA', '000002', 'Ana Garçonete', 'ana.pessoa@bomsabor.com.br', 'IMG-ANA'),
 ('P-BRU', '000003', 'Bruno Caixa', 'bruno@bomsabor.com.br', 'IMG-VAZIA'),
 ('P-CAI', '000007', 'Caio', null, 'IMG-NENHUMA');
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, estoque_id, tabelapreco_id,
                     estruturacusto_id, tipotaxaservico, taxaservico, flagexcluido) values
 ('E1', 'P-EMP', '01', 'BOM SABOR LTDA', 'EST1', 'TP1', 'EC1', 1, 10, '0'),
 ('E2', 'P-EMP2', '02', 'FILIAL CENTRO', 'EST2', 'TP1', 'EC1', 2, 5, '0'),
 ('E3', 'P-EMP3', '03', 'FILIAL SEM FLAG', 'EST3', 'TP1', 'EC1', 1, 0, null),
 ('E4', 'P-EMP4', '04', 'FILIAL FECHADA', 'EST4', 'TP1', 'EC1', 1, 0, '1');
insert into imagem (imagem_id, imagem, descricao) values
 ('IMG-ANA', X'FFD8FFE000104A464946FFD9', 'foto da Ana'),
 ('IMG-VAZIA', null, 'sem bytes');
insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, email, flagexcluido) values
 ('U-ANA', 'P-ANA', 'E1', 'Ana', 'ana', 'segredo', null, '0'),
 ('U-BRU', 'P-BRU', 'E2', 'Bruno', 'bruno', '900150983cd24fb0d6963f7d28e17f72', 'bruno@usuario.com', null),
 ('U-OBR', 'P-CAI', 'E9', 'Caio O''Brien', 'o''brien', 'it''s', null, '0'),
 ('U-DEL', 'P-ANA', 'E1', 'Antigo', 'antigo', 'segredo', null, '1');
)SQL" +
                                   SessionTokenRowsSql({{"TOK-ANA", "U-ANA", "Ana"},
                                                        {"TOK-BRU", "U-BRU", "Bruno"},
                                                        {"TOK-ONTEM", "U-ANA", "Ana", "ZeltoWebToken",
                                                         "curdate() - interval 1 day"},
                                                        {"TOK-DEL", "U-DEL", "Antigo"},
                                                        {"TOK-SEMUSUARIO", "U-NADA", "Nada"},
                                                        {"TOK-OBR", "U-OBR", "Caio"}}) +
                                   R"SQL(
insert into categoria (categoria_id, codigo, nome, parent_id, hierarquia_codigo, hierarquia_nivel, hierarquia_nome,
                       flagexcluido) values
 ('C-BEB', '01', 'Bebidas', null, '01', 1, 'Bebidas', '0'),
 ('C-REF', '0101', 'Refrigerantes', 'C-BEB', '01.01', 2, 'Bebidas > Refrigerantes', '0'),
 ('C-LAT', '0111', 'Latas', 'C-REF', '01.01.01', 3, 'Bebidas > Refrigerantes > Latas', '0'),
 ('C-SUC', '0102', 'Sucos', 'C-BEB', '01.02', 2, 'Bebidas > Sucos', '0'),
 ('C-VEL', '0103', 'Velhas', 'C-BEB', '01.03', 2, 'Bebidas > Velhas', '1'),
 ('C-LAN', '02', 'Lanches', null, '02', 1, 'Lanches', '0'),
 ('C-ANT', '03', 'Antigos', null, '03', 1, 'Antigos', '1');
insert into marca (marca_id, codigo, nome) values ('M-COCA', '01', 'Coca-Cola'), ('M-CASA', '02', 'Da Casa');
insert into unidademedida (unidademedida_id, abreviacao, nome) values ('UN', 'UN', 'Unidade');
insert into grupotributarioproduto (grupotributarioproduto_id, codigo, nome, csticms_id, ecf_cfop_id) values
 ('GT1', '01', 'Tributado', 'CST-00', 'CFOP-5102');
insert into produto (produto_id, codigo, nome, imagem_id, unidademedida_id, categoria_id, marca_id, tpreco01,
                     testoque01, precocustomedio, eancomercial, flagexcluido, grupotributarioproduto_id,
                     grupotributarioprodutoipi_id, grupoprodutopiscofins_id, flagtipoproduto, datacadastro,
                     dataalterado) values
 ('PR-COCA', '1001', 'Coca-Cola Lata 350ml', 'IMG-COCA', 'UN', 'C-LAT', 'M-COCA', 6.5, 10, 3.2, '7894900011517',
  '0', 'GT1', 'IPI-1', 'PIS-1', '00', '2024-03-05 14:07:09', '2024-03-06 08:00:00'),
 ('PR-GUAR', '1002', 'Guaraná Lata', null, 'UN', 'C-LAT', null, 6, 0, 3, null, '0', 'GT1', null, null, '00',
  '2024-03-05 14:07:09', null),
 ('PR-SUCO', '1003', 'Suco de Laranja', null, 'UN', 'C-SUC', 'M-CASA', 8, 4, 2.5, null, '0', 'GT1', null, null,
  '00', '2024-03-05 14:07:09', null),
 ('PR-XBUR', '2001', 'X-Burguer', null, 'UN', 'C-LAN', 'M-CASA', 10.5, 5, 4, null, null, 'GT1', null, null, null,
  '2024-03-05 14:07:09', null),
 ('PR-VELHO', '9001', 'Produto Velho', null, 'UN', 'C-LAN', null, 1, 1, 1, null, '1', null, null, null, '00',
  '2024-03-05 14:07:09', null),
 ('PR-SEMCAT', '9002', 'Água Mineral', null, 'UN', null, null, 3, 2, 1, null, '0', null, null, null, '01',
  '2024-03-05 14:07:09', null);
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro) values
 ('PT1', 'PR-COCA', 'TP1', 6.5, '2024-01-01'),
 ('PT2', 'PR-XBUR', 'TP1', 10.5, '2024-01-01'),
 ('PT3', 'PR-SUCO', 'TP1', 8, '2024-01-01');
insert into estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal) values
 ('ECP1', 'EC1', 'PR-XBUR', 4.25);
insert into produtopessoa (produtopessoa_id, produto_id, pessoa_id, codigo, nome) values
 ('PP1', 'PR-COCA', 'P-EMP', 'C1', 'Coca'), ('PP2', 'PR-GUAR', 'P-EMP', 'G1', 'Guaraná'),
 ('PP3', 'PR-XBUR', 'P-EMP', 'X1', 'X'), ('PP4', 'PR-SUCO', 'P-EMP', 'S1', 'Suco');
insert into produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade) values
 ('PE1', 'PR-COCA', 'E1', 'EST1', 10), ('PE2', 'PR-GUAR', 'E1', 'EST1', 0), ('PE3', 'PR-XBUR', 'E1', 'EST1', 5),
 ('PE4', 'PR-SUCO', 'E1', 'EST1', 4);
insert into produtoresumo (produtoresumo_id, produto_id, codigo, nome) values
 ('R1', 'PR-COCA', '1001', 'Coca-Cola Lata'), ('R2', 'PR-XBUR', '2001', 'X-Burguer'),
 ('R3', 'PR-SEMCAT', '9002', 'Água');
insert into configuracao (configuracao_id, nome, valor) values ('CFG1', 'EST_OPERACAOVENDA', 'NAT-VENDA');
insert into condicaopagamento (condicaopagamento_id, codigo, nome, tipopagamento, flagexcluido) values
 ('CP1-DIN', '01', 'DINHEIRO', 1, '0'),
 ('CP2-CRE', '02', 'CARTAO CREDITO', 3, '0'),
 ('CP3-DEB', '03', 'CARTÃO DÉBITO', 4, null),
 ('CP4-PIX', '04', 'PIX', 5, '0'),
 ('CP5-TEF', '05', 'TEF', 2, '0'),
 ('CP6-OLD', '06', 'CREDITO ANTIGO', 3, '1')
)SQL";
    // Some references have no row behind them: P-CAI points at IMG-NENHUMA and PR-COCA at
    // IMG-COCA, neither of which the imagem insert creates. IMG-VAZIA exists but its bytes are
    // null. PR-SEMCAT has no category, PR-GUAR has no brand, and PR-XBUR's structure cost (4.25)
    // differs from its precocustomedio (4).
    return sql;
}

}  // namespace zelto::test
