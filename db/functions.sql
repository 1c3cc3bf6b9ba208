-- Stored functions of the ERP database that the service calls inside its SQL.
--
-- Each function is one statement without BEGIN/END, so that this file loads
-- through the mariadb client without DELIMITER and through a loader that
-- splits on ";" at line ends. Parameters carry a "p" prefix so that they never
-- shadow a column of the same name inside the subqueries.
--
-- Prices and costs are decimal(15,4). A price that the tables do not give is
-- null (the terminal load leaves such products out); a cost that they do not
-- give falls back to the product's average cost, then to 0.

-- The text value of an ERP variable (table variavel), null when unknown.
CREATE FUNCTION getVariavel(pNome varchar(60))
  RETURNS varchar(255)
  READS SQL DATA
  RETURN (SELECT v.valor FROM variavel v WHERE v.nome = pNome LIMIT 1);

-- The product's price in the price table (table produtotabelapreco); null when
-- the table holds no live price for the product.
CREATE FUNCTION getPrecoTabela(pProduto varchar(36), pTabela varchar(36))
  RETURNS decimal(15,4)
  READS SQL DATA
  RETURN (SELECT pt.precofinal FROM produtotabelapreco pt
           WHERE pt.produto_id = pProduto AND pt.tabelapreco_id = pTabela
             AND coalesce(pt.flagexcluido, '0') = '0'
           ORDER BY coalesce(pt.dataalterado, pt.datacadastro) DESC, pt.produtotabelapreco_id
           LIMIT 1);

-- The product's price: its price in the price table, else the product's own
-- cached price of the main table (produto.tpreco01).
CREATE FUNCTION getPreco(pProduto varchar(36), pTabela varchar(36))
  RETURNS decimal(15,4)
  READS SQL DATA
  RETURN coalesce(getPrecoTabela(pProduto, pTabela),
                  (SELECT p.tpreco01 FROM produto p WHERE p.produto_id = pProduto));

-- The sale price of the product for a company: the company's own price
-- (table produtotabelaprecoempresa; a row for that price table wins over a
-- row for every table), else the price in the price table.
CREATE FUNCTION getPrecoEmpresa(pProduto varchar(36), pTabela varchar(36), pEmpresa varchar(36))
  RETURNS decimal(15,4)
  READS SQL DATA
  RETURN coalesce((SELECT pe.precofinal FROM produtotabelaprecoempresa pe
                    WHERE pe.produto_id = pProduto AND pe.empresa_id = pEmpresa
                      AND (pe.tabelapreco_id = pTabela OR pe.tabelapreco_id IS NULL)
                      AND coalesce(pe.flagexcluido, '0') = '0'
                    ORDER BY (pe.tabelapreco_id IS NULL), pe.produtotabelaprecoempresa_id
                    LIMIT 1),
                  getPrecoTabela(pProduto, pTabela));

-- The product's unit cost in the cost structure (table estruturacustoproduto),
-- else its average cost, else 0.
CREATE FUNCTION getPrecoCustoCMV(pProduto varchar(36), pEstrutura varchar(36))
  RETURNS decimal(15,4)
  READS SQL DATA
  RETURN coalesce((SELECT ec.custofinal FROM estruturacustoproduto ec
                    WHERE ec.produto_id = pProduto AND ec.estruturacusto_id = pEstrutura
                    ORDER BY ec.estruturacustoproduto_id
                    LIMIT 1),
                  (SELECT p.precocustomedio FROM produto p WHERE p.produto_id = pProduto),
                  0);

-- The customer's credit limit at a company (table pessoaempresa). Without a
-- limit of its own there, a company that shares customer credit
-- (flaglimitecreditocompartilhado '1') takes the highest limit the customer
-- has at the other sharing companies. No limit at all gives 0.
CREATE FUNCTION getLimiteCredito(pEmpresa varchar(36), pPessoa varchar(36))
  RETURNS decimal(15,4)
  READS SQL DATA
  RETURN coalesce((SELECT pe.limitecredito FROM pessoaempresa pe
                    WHERE pe.empresa_id = pEmpresa AND pe.pessoa_id = pPessoa
                      AND pe.limitecredito IS NOT NULL
                      AND coalesce(pe.flagexcluido, '0') = '0'
                    ORDER BY pe.pessoaempresa_id
                    LIMIT 1),
                  (SELECT max(pe.limitecredito) FROM pessoaempresa pe
                     INNER JOIN empresa e ON (e.empresa_id = pe.empresa_id)
                    WHERE pe.pessoa_id = pPessoa
                      AND coalesce(pe.flagexcluido, '0') = '0'
                      AND coalesce(e.flaglimitecreditocompartilhado, '0') = '1'
                      AND EXISTS (SELECT 1 FROM empresa x
                                   WHERE x.empresa_id = pEmpresa
                                     AND coalesce(x.flaglimitecreditocompartilhado, '0') = '1')),
                  0);
