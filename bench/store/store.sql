-- Grows a copy of the demo store into a mid-size store after two years of
-- use. Run by bench/store/generate.sh on a database freshly loaded with
-- db/schema.sql, db/functions.sql and db/demo.sql, after it set @scale
-- (1 the full store, 0.5 half the catalogue and one year of history).
--
-- Every row made here has an id whose fourth group is 5000 (or 5001, 5002 for
-- a second or third kind of row in one table):
-- 00000004-0000-0000-5000-000000000123 is store product 123. Rows point at
-- the demo's companies, stocks, price tables, operations, payment conditions
-- and fiscal groups, so every route finds what it joins. The history ends
-- today (CURDATE() when the script runs). Numbers come from MariaDB's
-- SEQUENCE engine (seq_1_to_N) and "random" choices from multiplicative
-- hashes, so a run gives the same store on every server (up to today's date).

SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION';
SET SESSION unique_checks = 0;
SET SESSION foreign_key_checks = 0;
SET NAMES latin1;

SET @scale := COALESCE(@scale, 1.0);
SET @np := CAST(ROUND(100000 * @scale) AS SIGNED);          -- products
SET @nbox := CAST(ROUND(@np / 5) AS SIGNED);                -- boxes with barcodes (every 5th product)
SET @nc := CAST(ROUND(50000 * @scale) AS SIGNED);           -- customers
SET @nsup := CAST(ROUND(500 * @scale) AS SIGNED);           -- suppliers
SET @nstaff := 200;                         -- staff (sellers, cashiers, waiters)
SET @nusers := 50;                          -- staff with a user (the first 50)
SET @days := CAST(ROUND(730 * @scale) AS SIGNED);           -- days of history, the last one today
SET @ns := CAST(ROUND(300000 * @scale) AS SIGNED);          -- sales
SET @lines := 5;                            -- lines per sale
SET @npv := CAST(ROUND(20000 * @scale) AS SIGNED);          -- pre-sales
SET @npvopen := CAST(ROUND(235 * @scale) AS SIGNED);        -- of them open (the newest)
SET @nped := CAST(ROUND(5000 * @scale) AS SIGNED);          -- waiter orders
SET @npedopen := 50;                        -- of them open (the newest)
SET @ndev := CAST(ROUND(200000 * @scale) AS SIGNED);        -- device position reports
SET @ncount := CAST(ROUND(24 * @scale) AS SIGNED);          -- monthly stock counts
SET @ncountitems := 5000;                   -- items per stock count
SET @nload := CAST(ROUND(3000 * @scale) AS SIGNED);         -- load history rows
SET @ntok := CAST(ROUND(30000 * @scale) AS SIGNED);         -- session tokens
SET @nhist := CAST(ROUND(200000 * @scale) AS SIGNED);       -- price history rows

SET @e1 := '9093BBCA-39BC-40D2-859F-17E1FC18B726';   -- LOJA CENTRO
SET @e2 := '00000001-0000-0000-0000-000000000002';   -- LOJA BAIRRO
SET @st1 := '00000008-0000-0000-0000-000000000001';  -- its main stock
SET @st2 := '00000008-0000-0000-0000-000000000002';
SET @tp1 := '00000007-0000-0000-0000-000000000001';  -- price table 01
SET @tp2 := '00000007-0000-0000-0000-000000000002';  -- price table 02
SET @cs1 := '00000009-0000-0000-0000-000000000001';  -- cost structure
SET @nat_sale := '00000024-0000-0000-0000-000000000001';
SET @nat_return := '00000024-0000-0000-0000-000000000002';
SET @nat_purchase := '00000024-0000-0000-0000-000000000003';
SET @admin := '00000003-0000-0000-0000-000000000001';
SET @bruno := '00000003-0000-0000-0000-000000000002';
SET @bruno_person := '00000002-0000-0000-0000-000000000004';
SET @demo_product := '00000004-0000-0000-0000-000000000001';

-- ---------------------------------------------------------------- categories
-- 10 departments with 10 sections each; products sit in the sections.

INSERT INTO categoria (categoria_id, codigo, nome, parent_id, hierarquia_codigo, hierarquia_nivel, hierarquia_nome,
  hierarquia_parent_id, flagexcluido)
SELECT CONCAT('00000005-0000-0000-5000-', LPAD(seq, 12, '0')), LPAD(20 + seq, 2, '0'),
  ELT(seq, 'MERCEARIA', 'LATICINIOS', 'HIGIENE', 'LIMPEZA', 'PADARIA', 'ACOUGUE', 'HORTIFRUTI', 'PET',
      'UTILIDADES', 'CONGELADOS'),
  NULL, LPAD(20 + seq, 2, '0'), 1,
  ELT(seq, 'MERCEARIA', 'LATICINIOS', 'HIGIENE', 'LIMPEZA', 'PADARIA', 'ACOUGUE', 'HORTIFRUTI', 'PET',
      'UTILIDADES', 'CONGELADOS'),
  CONCAT('00000005-0000-0000-5000-', LPAD(seq, 12, '0')), '0'
FROM seq_1_to_10;

INSERT INTO categoria (categoria_id, codigo, nome, parent_id, hierarquia_codigo, hierarquia_nivel, hierarquia_nome,
  hierarquia_parent_id, flagexcluido)
SELECT CONCAT('00000005-0000-0000-5001-', LPAD(s.seq, 12, '0')), LPAD(s.seq, 4, '0'),
  CONCAT('SECAO ', d.nome, ' ', (s.seq - 1) % 10 + 1),
  d.categoria_id, CONCAT(d.codigo, '.', LPAD(s.seq, 4, '0')), 2,
  CONCAT(d.nome, ' > SECAO ', d.nome, ' ', (s.seq - 1) % 10 + 1),
  CONCAT(d.categoria_id, ',', CONCAT('00000005-0000-0000-5001-', LPAD(s.seq, 12, '0'))), '0'
FROM seq_1_to_100 s
JOIN categoria d ON d.categoria_id = CONCAT('00000005-0000-0000-5000-', LPAD((s.seq - 1) DIV 10 + 1, 12, '0'));

INSERT INTO marca (marca_id, codigo, nome, flagexcluido)
SELECT CONCAT('00000011-0000-0000-5000-', LPAD(seq, 12, '0')), LPAD(seq, 4, '0'), CONCAT('MARCA ', seq), '0'
FROM seq_1_to_300;

-- ---------------------------------------------------------------- people

-- Suppliers (with CNPJ), then staff (sellers of both companies), then customers.
INSERT INTO pessoa (pessoa_id, codigo, nome, flagtipopessoa, razaosocial, cnpj, inscricaoestadual, endereco,
  endereconumero, enderecocep, enderecobairro, uf, telefone, telefonecontato, datacadastro, dataalteracao,
  flagempresa, flagcliente, flagfornecedor, flagfabricante, flagfuncionario, flagtransportadora, flagvendedor,
  cidade_id, flagativo, flagexcluido)
SELECT CONCAT('00000002-0000-0000-5001-', LPAD(seq, 12, '0')), CONCAT('F', LPAD(seq, 6, '0')),
  CONCAT('FORNECEDOR ', seq, ' LTDA'), 'J', CONCAT('FORNECEDOR ', seq, ' COMERCIO LTDA'),
  CONCAT('4', LPAD(seq, 7, '0'), '000199'), LPAD(seq, 12, '0'), CONCAT('RUA DAS INDUSTRIAS ', seq), '100',
  '01000-000', 'DISTRITO', 'SP', CONCAT('11', LPAD(seq, 8, '0')), CONCAT('1130', LPAD(seq, 6, '0')),
  NOW() - INTERVAL @days DAY, NOW() - INTERVAL (seq % @days) DAY,
  '0', '0', '1', IF(seq % 3 = 0, '1', '0'), '0', '0', '0', '00000012-0000-0000-0000-000000000001', '1', '0'
FROM seq_1_to_1000 WHERE seq <= @nsup;

INSERT INTO pessoa (pessoa_id, codigo, nome, flagtipopessoa, cpf, endereco, endereconumero, enderecocep,
  enderecobairro, uf, telefone, telefonecontato, datacadastro, dataalteracao, flagempresa, flagcliente,
  flagfornecedor, flagfuncionario, flagvendedor, cidade_id, apelido, flagativo, flagexcluido, flagdemissao,
  colaboradorempresa_id, datanascimento, sexo)
SELECT CONCAT('00000002-0000-0000-5002-', LPAD(seq, 12, '0')), CONCAT('C', LPAD(seq, 6, '0')),
  CONCAT(ELT(1 + seq % 12, 'ANDRE', 'BEATRIZ', 'CAIO', 'DENISE', 'EDUARDO', 'FERNANDA', 'GUSTAVO', 'HELOISA',
             'IGOR', 'JULIANA', 'LUCAS', 'MARIANA'), ' COLABORADOR ', seq),
  'F', CONCAT('3', LPAD(seq, 10, '0')), CONCAT('RUA DO TRABALHO ', seq), '10', '01000-000', 'CENTRO', 'SP',
  CONCAT('119', LPAD(seq, 8, '0')), CONCAT('119', LPAD(seq, 8, '0')),
  NOW() - INTERVAL @days DAY, NOW() - INTERVAL (seq % 90) DAY, '0', '0', '0', '1', '1',
  '00000012-0000-0000-0000-000000000001', CONCAT('COLAB', seq), '1', '0', IF(seq % 20 = 0, '1', '0'),
  IF(seq % 3 = 0, @e2, @e1), DATE('1980-01-01') + INTERVAL (seq * 97 % 9000) DAY, IF(seq % 2 = 0, 'F', 'M')
FROM seq_1_to_200 WHERE seq <= @nstaff;

INSERT INTO pessoa (pessoa_id, codigo, nome, flagtipopessoa, cpf, endereco, endereconumero, enderecocep,
  enderecobairro, uf, nomecontato, emailcontato, telefone, telefonecontato, datacadastro, dataalteracao,
  flagempresa, flagcliente, flagfornecedor, flagfuncionario, flagvendedor, cidade_id, tabelapreco_id, flagativo,
  flagexcluido, flagbloqueado, datanascimento, sexo)
SELECT CONCAT('00000002-0000-0000-5000-', LPAD(seq, 12, '0')), LPAD(100000 + seq, 7, '0'),
  CONCAT(ELT(1 + seq % 20, 'ANA', 'BRUNA', 'CARLA', 'DANIEL', 'ELIAS', 'FABIO', 'GISELE', 'HUGO', 'ISABEL',
             'JOAO', 'KARINA', 'LEONARDO', 'MARCOS', 'NATALIA', 'OTAVIO', 'PAULA', 'RAFAEL', 'SILVIA',
             'TIAGO', 'VANESSA'), ' ',
         ELT(1 + (seq DIV 20) % 15, 'SILVA', 'SANTOS', 'OLIVEIRA', 'SOUZA', 'RODRIGUES', 'FERREIRA', 'ALVES',
             'PEREIRA', 'LIMA', 'GOMES', 'COSTA', 'RIBEIRO', 'MARTINS', 'CARVALHO', 'ALMEIDA'), ' ',
         ELT(1 + (seq DIV 300) % 10, 'ARAUJO', 'MELO', 'BARBOSA', 'CARDOSO', 'ROCHA', 'DIAS', 'NUNES',
             'MOREIRA', 'TEIXEIRA', 'MENDES')),
  'F', CONCAT('5', LPAD(seq, 10, '0')), CONCAT('RUA ', seq % 700 + 1), CAST(seq % 2000 AS CHAR), '02000-000',
  ELT(1 + seq % 6, 'CENTRO', 'JARDIM', 'VILA NOVA', 'BELA VISTA', 'PARQUE', 'SAO JOSE'), 'SP',
  NULL, CONCAT('cliente', seq, '@mail.example'), CONCAT('118', LPAD(seq, 8, '0')), CONCAT('118', LPAD(seq, 8, '0')),
  NOW() - INTERVAL (@days - FLOOR((seq - 1) * @days / @nc)) DAY, NOW() - INTERVAL (seq * 7 % @days) DAY,
  '0', '1', '0', '0', '0', '00000012-0000-0000-0000-000000000001', NULL, '1',
  IF(seq % 100 = 0, '1', '0'), IF(seq % 250 = 0, '1', '0'),
  DATE('1950-01-01') + INTERVAL (seq * 131 % 20000) DAY, IF(seq % 2 = 0, 'F', 'M')
FROM seq_1_to_100000 WHERE seq <= @nc;

-- Credit at LOJA CENTRO for every fifth customer.
INSERT INTO pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, flagpermitesaquepdv, limitecredito, flagexcluido)
SELECT CONCAT('00000036-0000-0000-5000-', LPAD(seq, 12, '0')), CONCAT('00000002-0000-0000-5000-', LPAD(seq * 5, 12, '0')),
  @e1, '0', 100 * (1 + seq % 20), '0'
FROM seq_1_to_20000 WHERE seq * 5 <= @nc;

-- Users of the first staff members (password "1234").
INSERT INTO usuario (usuario_id, pessoa_id, empresa_id, perfil_id, codigo, nome, login, senha, codigologin,
  descontomaximopermitido, flagprivilegiado, datacadastro, dataalterado, flagexcluido)
SELECT CONCAT('00000003-0000-0000-5000-', LPAD(p.seq, 12, '0')), CONCAT('00000002-0000-0000-5002-', LPAD(p.seq, 12, '0')),
  IF(p.seq % 3 = 0, @e2, @e1), NULL, LPAD(1000 + p.seq, 4, '0'), CONCAT('OPERADOR ', p.seq), CONCAT('op', LPAD(p.seq, 3, '0')),
  '81dc9bdb52d04dc20036dbd8313ed055', LPAD(1000 + p.seq, 4, '0'), 10.0000, IF(p.seq % 10 = 0, '1', '0'),
  NOW() - INTERVAL @days DAY, NOW() - INTERVAL 10 DAY, '0'
FROM seq_1_to_200 p WHERE p.seq <= @nusers;

-- ---------------------------------------------------------------- catalogue

-- A product's price: 1.99 to 199.99, fixed by its number. Names combine a
-- kind, a flavour, a brand and a size; one product in 20,000 is a rare
-- "ZIMBRO" (searched as a rare word).
INSERT INTO produto (produto_id, codigo, eantributavel, eancomercial, nome, flagservico, precocustoatual,
  precocustomedio, fabricante_pessoa_id, marca_id, fornecedor_pessoa_id, unidademedida_id, categoria_id,
  datacadastro, dataalterado, ncm_id, flagativo, grupotributarioproduto_id, grupotributarioprodutoipi_id,
  grupoprodutopiscofins_id, flagexcluido, flagtipoproduto, tpreco01, tpreco02, testoque01, cesticms_id,
  flagdescontinuado, flagvalepresente, unidadenegocio_id, validade, pesoliquido, pesobruto, codigoreferencia,
  flagprodutokit, origem, flagembalagem, flagnaopermitirmovimentar, flagvalidaestoque)
SELECT CONCAT('00000004-0000-0000-5000-', LPAD(s.seq, 12, '0')), LPAD(100000 + s.seq, 7, '0'),
  @ean := CONCAT(@e12 := CONCAT('78950', LPAD(s.seq, 7, '0')),
    (10 - (SUBSTR(@e12, 1, 1) + 3 * SUBSTR(@e12, 2, 1) + SUBSTR(@e12, 3, 1) + 3 * SUBSTR(@e12, 4, 1) +
           SUBSTR(@e12, 5, 1) + 3 * SUBSTR(@e12, 6, 1) + SUBSTR(@e12, 7, 1) + 3 * SUBSTR(@e12, 8, 1) +
           SUBSTR(@e12, 9, 1) + 3 * SUBSTR(@e12, 10, 1) + SUBSTR(@e12, 11, 1) + 3 * SUBSTR(@e12, 12, 1)) % 10) % 10),
  @ean,
  IF(s.seq % 20000 = 7, CONCAT('LICOR DE ZIMBRO ARTESANAL ', s.seq DIV 20000 + 1),
  CONCAT(ELT(1 + s.seq % 40, 'REFRIGERANTE', 'SUCO', 'BISCOITO', 'ARROZ', 'FEIJAO', 'MACARRAO', 'AZEITE',
             'CAFE', 'LEITE', 'IOGURTE', 'QUEIJO', 'SABONETE', 'SHAMPOO', 'CREME DENTAL', 'DETERGENTE',
             'AMACIANTE', 'DESINFETANTE', 'PAO', 'BOLO', 'TORRADA', 'CARNE', 'FRANGO', 'LINGUICA', 'BANANA',
             'TOMATE', 'BATATA', 'RACAO', 'AREIA', 'COPO', 'PRATO', 'PIZZA', 'SORVETE', 'HAMBURGUER', 'CHA',
             'ACHOCOLATADO', 'MOLHO', 'TEMPERO', 'CERVEJA', 'AGUA', 'ENERGETICO'), ' ',
         ELT(1 + (s.seq DIV 40) % 25, 'COLA', 'LARANJA', 'UVA', 'LIMAO', 'MORANGO', 'CHOCOLATE', 'BAUNILHA',
             'NATURAL', 'INTEGRAL', 'LIGHT', 'ZERO', 'TRADICIONAL', 'PICANTE', 'SUAVE', 'EXTRA', 'PREMIUM',
             'COCO', 'MARACUJA', 'ABACAXI', 'MENTA', 'ERVAS', 'QUEIJO', 'CEBOLA', 'ALHO', 'MEL'), ' ',
         'MARCA', (s.seq * 7) % 300 + 1, ' ',
         ELT(1 + (s.seq DIV 1000) % 12, '200ML', '350ML', '500ML', '1L', '2L', '100G', '250G', '500G', '1KG',
             '5KG', 'UN', 'PCT 6'))),
  '0', ROUND((1.99 + (s.seq * 7919) % 19800 / 100) * 0.6, 2), ROUND((1.99 + (s.seq * 7919) % 19800 / 100) * 0.6, 2),
  CONCAT('00000002-0000-0000-5001-', LPAD(1 + s.seq % @nsup, 12, '0')),
  CONCAT('00000011-0000-0000-5000-', LPAD(1 + (s.seq * 7) % 300, 12, '0')),
  CONCAT('00000002-0000-0000-5001-', LPAD(1 + s.seq % @nsup, 12, '0')),
  p.unidademedida_id, CONCAT('00000005-0000-0000-5001-', LPAD(1 + (s.seq * 13) % 100, 12, '0')),
  NOW() - INTERVAL (@days + 30 - FLOOR((s.seq - 1) * @days / @np)) DAY,
  NOW() - INTERVAL ((s.seq * 2654435761) % (@days * 1440)) MINUTE,
  p.ncm_id, IF(s.seq % 50 = 0, '0', '1'), p.grupotributarioproduto_id, p.grupotributarioprodutoipi_id,
  p.grupoprodutopiscofins_id, IF(s.seq % 100 = 0, '1', '0'), '00',
  1.99 + (s.seq * 7919) % 19800 / 100, ROUND((1.99 + (s.seq * 7919) % 19800 / 100) * 0.9, 2),
  (s.seq * 31) % 500, p.cesticms_id, IF(s.seq % 70 = 0, '1', '0'), '0', p.unidadenegocio_id, 180, 1.0000,
  1.1000, CONCAT('REF-', s.seq), '0', '0', '0', '0', '0'
FROM seq_1_to_200000 s JOIN produto p ON p.produto_id = @demo_product
WHERE s.seq <= @np;

-- Boxes of 12 of every fifth product, with their own barcode (DUN-14).
INSERT INTO produtounidademedida (produtounidademedida_id, produto_id, unidademedida_id, codigo, eancomercial,
  complemento, quantidade, aliquotaacrescimodesconto, valoracrescimodesconto, flagexcluido)
SELECT CONCAT('00000025-0000-0000-5000-', LPAD(s.seq, 12, '0')), p.produto_id,
  '00000006-0000-0000-0000-000000000003', CONCAT(p.codigo, '12'), CONCAT('1', p.eantributavel), 'CX 12 UN', 12.0000,
  -5.0000, 0.0000, '0'
FROM seq_1_to_100000 s JOIN produto p ON p.produto_id = CONCAT('00000004-0000-0000-5000-', LPAD(s.seq * 5, 12, '0'))
WHERE s.seq <= @nbox;

-- Price table 01 for every product, table 02 for every other one.
INSERT INTO produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro,
  dataalterado, flagexcluido)
SELECT CONCAT('00000026-0000-0000-5000-', LPAD(p.seq, 12, '0')), CONCAT('00000004-0000-0000-5000-', LPAD(p.seq, 12, '0')),
  @tp1, 1.99 + (p.seq * 7919) % 19800 / 100, NOW() - INTERVAL @days DAY,
  NOW() - INTERVAL ((p.seq * 2654435761) % (@days * 1440)) MINUTE, '0'
FROM seq_1_to_200000 p WHERE p.seq <= @np;

INSERT INTO produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro,
  dataalterado, flagexcluido)
SELECT CONCAT('00000026-0000-0000-5001-', LPAD(p.seq, 12, '0')), CONCAT('00000004-0000-0000-5000-', LPAD(p.seq * 2, 12, '0')),
  @tp2, ROUND((1.99 + (p.seq * 2 * 7919) % 19800 / 100) * 0.9, 2), NOW() - INTERVAL @days DAY, NULL, '0'
FROM seq_1_to_100000 p WHERE p.seq * 2 <= @np;

-- LOJA BAIRRO's own price of every tenth product.
INSERT INTO produtotabelaprecoempresa (produtotabelaprecoempresa_id, produto_id, tabelapreco_id, empresa_id,
  precofinal, datacadastro, flagexcluido)
SELECT CONCAT('00000027-0000-0000-5000-', LPAD(p.seq, 12, '0')), CONCAT('00000004-0000-0000-5000-', LPAD(p.seq * 10, 12, '0')),
  @tp1, @e2, ROUND((1.99 + (p.seq * 10 * 7919) % 19800 / 100) * 0.95, 2), NOW() - INTERVAL 100 DAY, '0'
FROM seq_1_to_20000 p WHERE p.seq * 10 <= @np;

INSERT INTO estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal)
SELECT CONCAT('00000028-0000-0000-5000-', LPAD(p.seq, 12, '0')), @cs1, CONCAT('00000004-0000-0000-5000-', LPAD(p.seq, 12, '0')),
  ROUND((1.99 + (p.seq * 7919) % 19800 / 100) * 0.62, 2)
FROM seq_1_to_200000 p WHERE p.seq <= @np;

-- Price changes spread over the whole history, the newest now.
INSERT INTO historicoprecoproduto (historicoprecoproduto_id, produto_id, tabelapreco_id, usuario_id, datahora, preco)
SELECT CONCAT('00000026-0000-0000-5002-', LPAD(h.seq, 12, '0')),
  CONCAT('00000004-0000-0000-5000-', LPAD(1 + (h.seq * 2654435761) % @np, 12, '0')), @tp1, @admin,
  NOW() - INTERVAL ROUND((@nhist - h.seq) * @days * 1440 / @nhist) MINUTE,
  1.99 + ((1 + (h.seq * 2654435761) % @np) * 7919) % 19800 / 100
FROM seq_1_to_400000 h WHERE h.seq <= @nhist;

-- Stock and stock settings: every product at LOJA CENTRO, 60 % at LOJA BAIRRO.
INSERT INTO produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade)
SELECT CONCAT('00000029-0000-0000-5000-', LPAD(p.seq, 12, '0')), CONCAT('00000004-0000-0000-5000-', LPAD(p.seq, 12, '0')),
  @e1, @st1, (p.seq * 31) % 500
FROM seq_1_to_200000 p WHERE p.seq <= @np;

INSERT INTO produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade)
SELECT CONCAT('00000029-0000-0000-5001-', LPAD(p.seq, 12, '0')), CONCAT('00000004-0000-0000-5000-', LPAD(p.seq, 12, '0')),
  @e2, @st2, (p.seq * 17) % 200
FROM seq_1_to_200000 p WHERE p.seq <= @np AND p.seq % 5 < 3;

INSERT INTO produtoempresa (produtoempresa_id, empresa_id, produto_id, dataultimavenda, estoqueinicial, flagativo,
  estoqueminimo, estoqueseguranca, classificacaoabc, estoquepontopedido, estoquemaximo, flagexcluido)
SELECT CONCAT('00000029-0000-0000-5002-', LPAD(p.seq, 12, '0')), @e1, CONCAT('00000004-0000-0000-5000-', LPAD(p.seq, 12, '0')),
  NOW() - INTERVAL (p.seq % 60) DAY, (p.seq * 31) % 500, '1', 10, 5, ELT(1 + p.seq % 3, 'A', 'B', 'C'), 15, 600, '0'
FROM seq_1_to_200000 p WHERE p.seq <= @np;

INSERT INTO produtoempresa (produtoempresa_id, empresa_id, produto_id, dataultimavenda, estoqueinicial, flagativo,
  estoqueminimo, estoqueseguranca, classificacaoabc, estoquepontopedido, estoquemaximo, flagexcluido)
SELECT CONCAT('00000029-0000-0000-5003-', LPAD(p.seq, 12, '0')), @e2, CONCAT('00000004-0000-0000-5000-', LPAD(p.seq, 12, '0')),
  NOW() - INTERVAL (p.seq % 90) DAY, (p.seq * 17) % 200, '1', 5, 2, ELT(1 + p.seq % 3, 'A', 'B', 'C'), 6, 250, '0'
FROM seq_1_to_200000 p WHERE p.seq <= @np AND p.seq % 5 < 3;

-- The supplier's code of every product.
INSERT INTO produtopessoa (produtopessoa_id, produto_id, pessoa_id, codigo, nome)
SELECT CONCAT('00000031-0000-0000-5000-', SUBSTR(p.produto_id, 25)), p.produto_id, p.fornecedor_pessoa_id,
  CONCAT('FC-', p.codigo), p.nome
FROM produto p WHERE p.produto_id LIKE '00000004-0000-0000-5000-%';

-- The product summary the general load rebuilds: one row per product and
-- one per box.
INSERT INTO produtoresumo (produtoresumo_id, produto_id, produtounidademedida_id, codigo, codigoean, nome,
  nomecomplemento, nomecompleto, categoria_id, fabricante_pessoa_id, marca_id, aliquotaacrescimodesconto,
  valoracrescimodesconto, precotabela, precopromocional, unidademedida_id, unidade, flagunidadefracionada,
  quantidadeunidade)
SELECT CONCAT('00000032-0000-0000-5000-', SUBSTR(p.produto_id, 25)), p.produto_id, NULL, p.codigo, p.eantributavel,
  p.nome, NULL, p.nome, p.categoria_id, p.fabricante_pessoa_id, p.marca_id, 0, 0, p.tpreco01, p.tpreco01,
  p.unidademedida_id, 'UN', '0', 1
FROM produto p WHERE p.produto_id LIKE '00000004-0000-0000-5000-%' AND p.flagexcluido = '0';

INSERT INTO produtoresumo (produtoresumo_id, produto_id, produtounidademedida_id, codigo, codigoean, nome,
  nomecomplemento, nomecompleto, categoria_id, fabricante_pessoa_id, marca_id, aliquotaacrescimodesconto,
  valoracrescimodesconto, precotabela, precopromocional, unidademedida_id, unidade, flagunidadefracionada,
  quantidadeunidade)
SELECT CONCAT('00000032-0000-0000-5001-', SUBSTR(u.produtounidademedida_id, 25)), p.produto_id,
  u.produtounidademedida_id, u.codigo, u.eancomercial, p.nome, u.complemento, CONCAT(p.nome, ' - ', u.complemento),
  p.categoria_id, p.fabricante_pessoa_id, p.marca_id, u.aliquotaacrescimodesconto, 0, p.tpreco01 * 12,
  p.tpreco01 * 12, u.unidademedida_id, 'CX', '0', 12
FROM produtounidademedida u JOIN produto p ON p.produto_id = u.produto_id
WHERE u.produtounidademedida_id LIKE '00000025-0000-0000-5000-%' AND p.flagexcluido = '0';

-- ---------------------------------------------------------------- sales

-- Sale i of @ns falls on day FLOOR((i-1) * @days / @ns) of the history (the
-- last day today), two in three at LOJA CENTRO. Products are drawn with a
-- bias to the low numbers (a few products sell much more than the rest).
INSERT INTO movimentosaidaproduto (movimentosaidaproduto_id, movimentosaida_id, produto_id, numeroitem,
  quantidadecomercial, valorunitario, valortotal, flagcancelado)
SELECT CONCAT('00000061-0000-0000-5000-', LPAD(l.seq, 12, '0')),
  CONCAT('00000060-0000-0000-5000-', LPAD((l.seq - 1) DIV @lines + 1, 12, '0')),
  CONCAT('00000004-0000-0000-5000-', LPAD(@k := 1 + FLOOR(@np * POW(((l.seq * 2654435761) % 1000003) / 1000003, 2)), 12, '0')),
  (l.seq - 1) % @lines + 1, 1 + l.seq % 3, @pr := 1.99 + (@k * 7919) % 19800 / 100, (1 + l.seq % 3) * @pr,
  IF(l.seq % 97 = 0, '1', '0')
FROM seq_1_to_3000000 l WHERE l.seq <= @ns * @lines;

INSERT INTO movimentosaida (movimentosaida_id, empresa_id, pessoa_id, vendedor_pessoa_id, usuario_id,
  naturezaoperacao_id, numeromovimento, data, datacadastro, valordesconto, valortotal, valortotalcmv,
  flagtipooperacao, flagservico, flagentrega, flagcancelado, flagexcluido)
SELECT CONCAT('00000060-0000-0000-5000-', LPAD(t.i, 12, '0')), IF(t.i % 3 = 0, @e2, @e1),
  IF(t.i % 5 < 3, CONCAT('00000002-0000-0000-5000-', LPAD(1 + (t.i * 2654435761) % @nc, 12, '0')), NULL),
  CONCAT('00000002-0000-0000-5002-', LPAD(1 + t.i % @nstaff, 12, '0')),
  CONCAT('00000003-0000-0000-5000-', LPAD(1 + t.i % @nusers, 12, '0')),
  @nat_sale, CAST(100000 + t.i AS CHAR), @d := CURDATE() - INTERVAL (@days - 1 - FLOOR((t.i - 1) * @days / @ns)) DAY,
  @d + INTERVAL 480 + (t.i * 37) % 720 MINUTE, IF(t.i % 25 = 0, ROUND(t.total * 0.05, 2), 0), t.total,
  ROUND(t.total * 0.6, 2), '1', IF(t.i % 60 = 0, '1', '0'), IF(t.i % 40 = 0, '1', '0'), IF(t.i % 50 = 0, '1', '0'), '0'
FROM (SELECT (l.seq - 1) DIV @lines + 1 i,
        SUM(IF(l.seq % 97 = 0, 0, (1 + l.seq % 3) * (1.99 + ((1 + FLOOR(@np * POW(((l.seq * 2654435761) % 1000003) / 1000003, 2))) * 7919) % 19800 / 100))) total
      FROM seq_1_to_3000000 l WHERE l.seq <= @ns * @lines GROUP BY 1) t;

-- One payment per sale, and a second one for every fifth sale: returned
-- goods ('TROCA', kind 6) for every tenth, a credit card for the others.
INSERT INTO movimentosaidapagamento (movimentosaidapagamento_id, movimentosaida_id, condicaopagamento_id,
  nomecondicaopagamento, tipopagamento, valor)
SELECT CONCAT('00000062-0000-0000-5000-', LPAD(SUBSTR(m.movimentosaida_id, 25) + 0, 12, '0')), m.movimentosaida_id,
  CONCAT('00000033-0000-0000-0000-00000000000', @c := 1 + (SUBSTR(m.movimentosaida_id, 25) + 0) % 4),
  ELT(@c, 'DINHEIRO', 'CARTAO CREDITO', 'CARTAO DEBITO', 'PIX'), IF(@c = 1, 1, 2),
  IF((SUBSTR(m.movimentosaida_id, 25) + 0) % 5 = 0, ROUND(m.valortotal * 0.8, 2), m.valortotal)
FROM movimentosaida m WHERE m.movimentosaida_id LIKE '00000060-0000-0000-5000-%';

INSERT INTO movimentosaidapagamento (movimentosaidapagamento_id, movimentosaida_id, condicaopagamento_id,
  nomecondicaopagamento, tipopagamento, valor)
SELECT CONCAT('00000062-0000-0000-5001-', SUBSTR(m.movimentosaida_id, 25)), m.movimentosaida_id,
  IF(@t := (SUBSTR(m.movimentosaida_id, 25) + 0) % 10 = 0, '00000033-0000-0000-0000-000000000005',
     '00000033-0000-0000-0000-000000000002'),
  IF(@t, 'TROCA', 'CARTAO CREDITO'), IF(@t, 6, 2), m.valortotal - ROUND(m.valortotal * 0.8, 2)
FROM movimentosaida m WHERE m.movimentosaida_id LIKE '00000060-0000-0000-5000-%'
  AND (SUBSTR(m.movimentosaida_id, 25) + 0) % 5 = 0;

-- An invoice (NFC-e, model 65) per sale.
INSERT INTO documentonfe (documentonfe_id, empresa_id, chv_nfe, codigoretorno, em_cnpj, cod_mod, serie, num_doc,
  dt_doc, vl_doc, datacadastro, flagexcluido)
SELECT CONCAT('00000075-0000-0000-5000-', SUBSTR(m.movimentosaida_id, 25)), m.empresa_id,
  CONCAT('35', DATE_FORMAT(m.data, '%y%m'), IF(m.empresa_id = @e1, '11222333000181', '11222333000262'), '65001',
         LPAD(m.numeromovimento, 9, '0'), '1', LPAD(m.numeromovimento, 8, '0'), '0'),
  IF(m.flagcancelado = '1', '101', '100'), IF(m.empresa_id = @e1, '11222333000181', '11222333000262'), '65', '1',
  m.numeromovimento, m.data, m.valortotal, m.datacadastro, '0'
FROM movimentosaida m WHERE m.movimentosaida_id LIKE '00000060-0000-0000-5000-%';

INSERT INTO documentonfemovimento (documentonfemovimento_id, documentonfe_id, movimentosaida_id)
SELECT CONCAT('00000075-0000-0000-5001-', SUBSTR(m.movimentosaida_id, 25)),
  CONCAT('00000075-0000-0000-5000-', SUBSTR(m.movimentosaida_id, 25)), m.movimentosaida_id
FROM movimentosaida m WHERE m.movimentosaida_id LIKE '00000060-0000-0000-5000-%';

-- The ERP's daily summary (read by the sales monitor) and the daily goals,
-- 5 % above the day's sales, up to the end of the current month.
INSERT INTO movimentosaida_resumo_dia (movimentosaida_resumo_dia_id, empresa_id, data, valortotal,
  valortotal_canceladas, quantidadevendas, quantidadevendas_canceladas, valortotalcmv, meta)
SELECT CONCAT('00000063-0000-0000-', IF(m.empresa_id = @e1, '5000', '5001'), '-', LPAD(DATEDIFF(m.data, '2000-01-01'), 12, '0')),
  m.empresa_id, m.data, SUM(IF(m.flagcancelado = '0', m.valortotal, 0)), SUM(IF(m.flagcancelado = '1', m.valortotal, 0)),
  SUM(m.flagcancelado = '0'), SUM(m.flagcancelado = '1'), SUM(IF(m.flagcancelado = '0', m.valortotalcmv, 0)),
  ROUND(SUM(m.valortotal) * 1.05, 2)
FROM movimentosaida m WHERE m.movimentosaida_id LIKE '00000060-0000-0000-5000-%'
GROUP BY m.empresa_id, m.data;

INSERT INTO metavenda (metavenda_id, empresa_id, data, valor, valor_realizado, valor_realizado_troca)
SELECT CONCAT('00000064-0000-0000-', IF(r.empresa_id = @e1, '5000', '5001'), '-', LPAD(DATEDIFF(r.data, '2000-01-01'), 12, '0')),
  r.empresa_id, r.data, r.meta, r.valortotal, ROUND(r.valortotal * 0.02, 2)
FROM movimentosaida_resumo_dia r WHERE r.movimentosaida_resumo_dia_id LIKE '00000063-0000-0000-500%';

INSERT INTO metavenda (metavenda_id, empresa_id, data, valor, valor_realizado, valor_realizado_troca)
SELECT CONCAT('00000064-0000-0000-', IF(e.empresa_id = @e1, '5000', '5001'), '-',
         LPAD(DATEDIFF(CURDATE() + INTERVAL d.seq DAY, '2000-01-01'), 12, '0')),
  e.empresa_id, CURDATE() + INTERVAL d.seq DAY, e.meta, 0, 0
FROM seq_1_to_31 d
JOIN (SELECT r.empresa_id, ROUND(AVG(r.meta), 2) meta FROM movimentosaida_resumo_dia r
      WHERE r.movimentosaida_resumo_dia_id LIKE '00000063-0000-0000-500%' AND r.data > CURDATE() - INTERVAL 30 DAY
      GROUP BY r.empresa_id) e
WHERE CURDATE() + INTERVAL d.seq DAY <= LAST_DAY(CURDATE());

-- Registers: two a day at each company, closed in the evening (today's open).
INSERT INTO aberturacaixa (aberturacaixa_id, empresa_id, usuario_id, datahora, valorabertura, flagexcluido)
SELECT CONCAT('00000065-0000-0000-5000-', LPAD(r.seq, 12, '0')), IF(r.seq % 4 < 2, @e1, @e2),
  CONCAT('00000003-0000-0000-5000-', LPAD(1 + r.seq % @nusers, 12, '0')),
  CURDATE() - INTERVAL (@days - 1 - (r.seq - 1) DIV 4) DAY + INTERVAL 470 + r.seq % 4 MINUTE, 200, '0'
FROM seq_1_to_4000 r WHERE r.seq <= 4 * @days;

INSERT INTO fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id, usuario_id, malote_usuario_id,
  numerolacre, numerocaixa, datahora, saldo, vendabruta, vendaliquida, vendacancelada, sangria)
SELECT CONCAT('00000066-0000-0000-5000-', SUBSTR(a.aberturacaixa_id, 25)), a.aberturacaixa_id, a.empresa_id,
  a.usuario_id, @admin, CONCAT('L', SUBSTR(a.aberturacaixa_id, 27)), LPAD(1 + (SUBSTR(a.aberturacaixa_id, 25) + 0) % 2, 3, '0'),
  a.datahora + INTERVAL 12 HOUR, 1500, 9000, 8800, 200, 500
FROM aberturacaixa a WHERE a.aberturacaixa_id LIKE '00000065-0000-0000-5000-%' AND a.datahora < CURDATE();

-- Purchases (one a day) and customer returns (one a week).
INSERT INTO movimentoentrada (movimentoentrada_id, empresa_id, pessoa_id, naturezaoperacao_id, numero, data,
  valortotal, flagcancelado, flagexcluido)
SELECT CONCAT('00000067-0000-0000-5000-', LPAD(d.seq, 12, '0')), IF(d.seq % 3 = 0, @e2, @e1),
  IF(d.seq % 7 = 0, CONCAT('00000002-0000-0000-5000-', LPAD(1 + (d.seq * 2654435761) % @nc, 12, '0')),
     CONCAT('00000002-0000-0000-5001-', LPAD(1 + d.seq % @nsup, 12, '0'))),
  IF(d.seq % 7 = 0, @nat_return, @nat_purchase), CAST(50000 + d.seq AS CHAR),
  CURDATE() - INTERVAL (@days - 1 - (d.seq - 1) DIV 2) DAY, IF(d.seq % 7 = 0, 80, 5000), '0', '0'
FROM seq_1_to_2000 d WHERE d.seq <= 2 * @days;

-- ---------------------------------------------------------------- pre-sales and waiter orders

-- Pre-sales over the history; the newest @npvopen are open (closed and
-- released, waiting at the checkout), one in five of them bruno's.
INSERT INTO prevenda (prevenda_id, numero, data, datahora, empresa_id, estoque_id, tabelapreco_id, pessoa_id,
  status_id, usuario_id, vendedor_pessoa_id, cpf, nomepessoa, telefone, valorsubtotal, valoracrescimo,
  valordesconto, aliquotaacrescimo, aliquotadesconto, valortotal, flagentrega, flagretira, flagservico,
  flagconferido, flagquitado, flagpermitefaturar, flagprocessado, flagcancelado, flagexcluido, datacadastro,
  dataalterado)
SELECT CONCAT('00000050-0000-0000-5000-', LPAD(v.seq, 12, '0')), CONCAT('B', LPAD(v.seq, 7, '0')),
  DATE(@dh := IF(v.seq > @npv - @npvopen, NOW() - INTERVAL (@npv - v.seq) * 7 MINUTE,
                 CURDATE() - INTERVAL (@days - 1 - FLOOR((v.seq - 1) * @days / @npv)) DAY + INTERVAL 540 + v.seq % 600 MINUTE)),
  @dh, IF(v.seq % 3 = 0, @e2, @e1), IF(v.seq % 3 = 0, @st2, @st1), @tp1,
  @cli := CONCAT('00000002-0000-0000-5000-', LPAD(1 + (v.seq * 2654435761) % @nc, 12, '0')),
  '00000032-0000-0000-0000-000000000001',
  IF(v.seq > @npv - @npvopen AND v.seq % 5 = 0, @bruno, CONCAT('00000003-0000-0000-5000-', LPAD(1 + v.seq % @nusers, 12, '0'))),
  IF(v.seq > @npv - @npvopen AND v.seq % 5 = 0, @bruno_person, CONCAT('00000002-0000-0000-5002-', LPAD(1 + v.seq % @nusers, 12, '0'))),
  NULL, NULL, NULL, 0, 0, 0, 0, 0, 0, '0', '1', '0', '1', '0', '1',
  IF(v.seq > @npv - @npvopen, '0', '1'), IF(v.seq % 80 = 0 AND v.seq <= @npv - @npvopen, '1', '0'), '0', @dh, @dh
FROM seq_1_to_40000 v WHERE v.seq <= @npv;

INSERT INTO prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, numeroitem, codigoproduto, nomeproduto,
  quantidade, valorunitario, valorunitariotabela, valoracrescimo, valordesconto, aliquotaacrescimo,
  aliquotadesconto, valortotal, vendedor_pessoa_id, flagcancelado)
SELECT CONCAT('00000051-0000-0000-5000-', LPAD(l.seq, 12, '0')), CONCAT('00000050-0000-0000-5000-', LPAD((l.seq - 1) DIV 4 + 1, 12, '0')),
  p.produto_id, (l.seq - 1) % 4 + 1, p.codigo, p.nome, 1 + l.seq % 2, p.tpreco01, p.tpreco01, 0, 0, 0, 0,
  (1 + l.seq % 2) * p.tpreco01, NULL, '0'
FROM seq_1_to_200000 l
JOIN produto p ON p.produto_id = CONCAT('00000004-0000-0000-5000-', LPAD(1 + FLOOR(@np * POW(((l.seq * 2654435761) % 1000003) / 1000003, 2)), 12, '0'))
WHERE l.seq <= 4 * @npv;

UPDATE prevenda v JOIN (SELECT prevenda_id, SUM(valortotal) total FROM prevendaproduto
                        WHERE prevendaproduto_id LIKE '00000051-0000-0000-5000-%' GROUP BY prevenda_id) t
    ON t.prevenda_id = v.prevenda_id
SET v.valorsubtotal = t.total, v.valortotal = t.total;

-- Waiter orders: the newest @npedopen are open tables 101 and up, the others
-- closed and invoiced over the history.
INSERT INTO pedido (pedido_id, numero, numeromesa, numerocomanda, flagmesafechada, empresa_id, pessoa_id,
  vendedor_pessoa_id, usuario_id, estoque_id, tabelapreco_id, estruturacusto_id, naturezaoperacao_id, nomepessoa,
  data, datacadastro, dataalterado, valortotalprodutos, valoroutrasdespesas, valortotal, flagtipooperacao,
  flagmovimentaestoque, flagtaxaservico, flagcancelado, flagexcluido, flagfaturado)
SELECT CONCAT('00000055-0000-0000-5000-', LPAD(o.seq, 12, '0')), CAST(200000 + o.seq AS CHAR),
  IF(@open := o.seq > @nped - @npedopen, CAST(100 + @nped - o.seq + 1 AS CHAR), CAST(1 + o.seq % 60 AS CHAR)), NULL,
  IF(@open, '0', '1'), @e1, NULL, @bruno_person, @bruno, @st1, @tp1, @cs1, @nat_sale, NULL,
  DATE(@dh := IF(@open, NOW() - INTERVAL (@nped - o.seq) MINUTE,
                 CURDATE() - INTERVAL (@days - 1 - FLOOR((o.seq - 1) * @days / @nped)) DAY + INTERVAL 690 + o.seq % 600 MINUTE)),
  @dh, @dh, 0, 0, 0, '1', '1', '1', '0', '0', IF(@open, '0', '1')
FROM seq_1_to_10000 o WHERE o.seq <= @nped;

INSERT INTO pedidoproduto (pedidoproduto_id, pedido_id, produto_id, numeroitem, codigoproduto, nomeproduto,
  tributaria_unidademedida_id, comercial_unidademedida_id, quantidadecomercial, quantidadetributaria,
  valorunitariocmv, valortotalcmv, valorunitariofinal, valorunitariocomercial, valorunitariotributario,
  valortabelapreco, valortabelaoriginal, valortotalproduto, valoroutrasdespesas, valortotal, vendedor_pessoa_id,
  grupotributarioproduto_id, grupoprodutopiscofins_id, grupotributarioprodutoipi_id, flagcancelado)
SELECT CONCAT('00000056-0000-0000-5000-', LPAD(l.seq, 12, '0')), CONCAT('00000055-0000-0000-5000-', LPAD((l.seq - 1) DIV 6 + 1, 12, '0')),
  p.produto_id, (l.seq - 1) % 6 + 1, p.codigo, p.nome, p.unidademedida_id, p.unidademedida_id, 1 + l.seq % 2,
  1 + l.seq % 2, p.precocustomedio, (1 + l.seq % 2) * p.precocustomedio, p.tpreco01, p.tpreco01, p.tpreco01,
  p.tpreco01, p.tpreco01, (1 + l.seq % 2) * p.tpreco01, 0, (1 + l.seq % 2) * p.tpreco01, @bruno_person,
  p.grupotributarioproduto_id, p.grupoprodutopiscofins_id, p.grupotributarioprodutoipi_id, '0'
FROM seq_1_to_60000 l
JOIN produto p ON p.produto_id = CONCAT('00000004-0000-0000-5000-', LPAD(1 + (l.seq * 2654435761) % 2000, 12, '0'))
WHERE l.seq <= 6 * @nped;

UPDATE pedido o JOIN (SELECT pedido_id, SUM(valortotal) total FROM pedidoproduto
                      WHERE pedidoproduto_id LIKE '00000056-0000-0000-5000-%' GROUP BY pedido_id) t
    ON t.pedido_id = o.pedido_id
SET o.valortotalprodutos = t.total, o.valortotal = t.total;

-- ---------------------------------------------------------------- devices, stock counts, loads, sessions

-- A phone for each of the first 50 staff members, reporting its position
-- over the whole history (the newest reports now).
INSERT INTO aparelho (aparelho_id, imei, nome, pessoa_id, empresa_id, datacadastro, flagexcluido)
SELECT CONCAT('00000080-0000-0000-5000-', LPAD(a.seq, 12, '0')), CONCAT('3569380', LPAD(a.seq, 8, '0')),
  CONCAT('CELULAR COLAB ', a.seq), CONCAT('00000002-0000-0000-5002-', LPAD(a.seq, 12, '0')),
  IF(a.seq % 3 = 0, @e2, @e1), NOW() - INTERVAL @days DAY, '0'
FROM seq_1_to_50 a;

INSERT INTO deviceextrainfo (deviceextrainfo_id, aparelho_id, pessoa_id, usuario_id, imei, datacadastro,
  batteryischarging, batterypercent, databaseversion, devicetime, gpsprovideron, locationaccuracy, locationlatitude,
  locationlongitude, locationprovider, locationtime, origem, serverloadtime)
SELECT CONCAT('00000081-0000-0000-5000-', LPAD(r.seq, 12, '0')), CONCAT('00000080-0000-0000-5000-', LPAD(@a := 1 + r.seq % 50, 12, '0')),
  CONCAT('00000002-0000-0000-5002-', LPAD(@a, 12, '0')), CONCAT('00000003-0000-0000-5000-', LPAD(@a, 12, '0')),
  CONCAT('3569380', LPAD(@a, 8, '0')), @t := NOW() - INTERVAL ROUND((@ndev - r.seq) * @days * 1440 / @ndev) MINUTE,
  IF(r.seq % 4 = 0, '1', '0'), 10 + r.seq % 90, '12', @t, '1', '10',
  CAST(-23.55 + (r.seq % 1000) / 10000 AS CHAR), CAST(-46.63 - (r.seq % 777) / 10000 AS CHAR), 'gps', @t, 'gps', @t
FROM seq_1_to_400000 r WHERE r.seq <= @ndev;

-- Monthly stock counts of LOJA CENTRO, finished and processed, 5,000 items each.
INSERT INTO ocorrenciaproduto (ocorrenciaproduto_id, codigo, numero, nome, empresa_id, pessoa_id, usuario_id,
  flagfinalidade, flagfinalizada, datafinalizada, finalizada_usuario_id, flagprocessada, dataprocessada,
  processada_usuario_id, obs, datacadastro, dataalterado, flagexcluido)
SELECT CONCAT('00000072-0000-0000-5000-', LPAD(c.seq, 12, '0')), CONCAT('CONT-M', LPAD(c.seq, 4, '0')),
  CAST(1000 + c.seq AS CHAR), 'Contagem mensal', @e1, '00000002-0000-0000-0000-000000000003', @admin, '4', '1',
  @dc := LAST_DAY(CURDATE() - INTERVAL (@ncount - c.seq + 1) MONTH) + INTERVAL 18 HOUR, @admin, '1',
  @dc + INTERVAL 2 HOUR, @admin, 'Contagem mensal', @dc - INTERVAL 10 HOUR, @dc + INTERVAL 2 HOUR, '0'
FROM seq_1_to_48 c WHERE c.seq <= @ncount;

INSERT INTO ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, codigo, nome,
  flagcoletor, numero_item, quantidadeestoque, quantidade, quantidadeinformada)
SELECT CONCAT('00000073-0000-0000-5000-', LPAD((c.seq - 1) * @ncountitems + i.seq, 12, '0')),
  CONCAT('00000072-0000-0000-5000-', LPAD(c.seq, 12, '0')), p.produto_id, p.codigo, p.nome, '1', i.seq,
  p.testoque01, p.testoque01, p.testoque01 - (i.seq % 7 = 0)
FROM seq_1_to_48 c JOIN seq_1_to_5000 i
JOIN produto p ON p.produto_id = CONCAT('00000004-0000-0000-5000-', LPAD(1 + ((c.seq * 7 + i.seq) * 2654435761) % @np, 12, '0'))
WHERE c.seq <= @ncount AND i.seq <= @ncountitems;

-- Load history of both companies: terminal, general and JSON loads.
INSERT INTO cargahistorico (cargahistorico_id, cargapdv_id, empresa_id, tabelapreco_id, tipocarga, id, datacadastro)
SELECT CONCAT('00000085-0000-0000-5000-', LPAD(h.seq, 12, '0')), CONCAT('00000085-0000-0000-5000-', LPAD(h.seq, 12, '0')),
  IF(h.seq % 2 = 0, @e1, @e2), @tp1, ELT(1 + h.seq % 3, 'PDV', 'GERAL', 'JSON'),
  DATE_FORMAT(@t := NOW() - INTERVAL 1 DAY - INTERVAL ROUND((@nload - h.seq) * @days * 1440 / @nload) MINUTE, '%y%m%d%H%i%s'), @t
FROM seq_1_to_6000 h WHERE h.seq <= @nload;

INSERT INTO cargapdv (cargapdv_id, cargahistorico_id, empresa_id, tabelapreco_id, tipocarga, id, datacadastro)
SELECT h.cargapdv_id, h.cargahistorico_id, h.empresa_id, h.tabelapreco_id, h.tipocarga, h.id, h.datacadastro
FROM cargahistorico h WHERE h.cargahistorico_id LIKE '00000085-0000-0000-5000-%' AND h.tipocarga = 'PDV';

-- App logins of the staff users over the history.
INSERT INTO usuariosessaotoken (usuariosessaotoken_id, usuario_id, aplicativo, versao, login, maquina, conn_id,
  datahoralogin, flagwebservice, flagpersistente)
SELECT CONCAT('00000040-0000-0000-5000-', LPAD(k.seq, 12, '0')), CONCAT('00000003-0000-0000-5000-', LPAD(1 + k.seq % @nusers, 12, '0')),
  ELT(1 + k.seq % 3, 'ZeltoWebToken', 'ZeltoWeb', 'ZeltoPreVenda'), '0', CONCAT('OPERADOR ', 1 + k.seq % @nusers), '',
  0, NOW() - INTERVAL ROUND((@ntok - k.seq) * @days * 1440 / @ntok) MINUTE, '1', '1'
FROM seq_1_to_60000 k WHERE k.seq <= @ntok;
