// The SQL of the store and point-of-sale routes and of the load generators
// runs against the demo store. A failure here names a gap of the schema (a
// missing table or column, a column that makes a join ambiguous, a type that
// breaks a comparison) or of the demo data.
#include "services/core/credit_sql.h"
#include "services/core/promotions_sql.h"
#include "services/core/store_pages_sql.h"
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include "util/text_format.h"

namespace zelto::test {
namespace {

// The 79 person columns behind the alias p (the core's own list), optionally with the 80th.
std::string PersonColumns(bool with_pdv_carrier = false) {
    const std::string out(core::kPersonColumns);
    return with_pdv_carrier ? out + ", p.flagtransportadorpdv" : out;
}

const char* const kProductExportColumns =
    "produto_id, codigo, eantributavel, nome, integracao_id, pesoliquido, pesobruto, flagservico, precocustoatual, "
    "precocustomedio, precocustosimulado, precovendasimulado, imagem_id, fabricante_pessoa_id, marca_id, "
    "fornecedor_pessoa_id, unidademedida_id, categoria_id, datacadastro, dataalterado, ncm_id, flagembalagem, "
    "flagativo, altura, largura, comprimento, grupotributarioproduto_id, grupotributarioprodutoipi_id, "
    "grupoprodutopiscofins_id, codigoreferencia, flagexcluido, validade, receita, flagprodutokit, "
    "flagcomplementardescricao, flagnaopermitirmovimentar, produtokit_id, volumeunidade, unidadeafericao_id, "
    "unidadenegocio_id, flagservicofrete, flagservicofretetipo, identificador, garantia, imagem_thumbnail_id, tag, "
    "parent_id, flagtipoproduto, flagvalidaestoque, origem, localizacao_id, origemproduto, codigoipi, tpreco01, "
    "tpreco02, tpreco03, testoque01, testoque99, tcusto01, tcusto02, importacao_id, quantidadeembalagem, "
    "cesticms_id, ultimo_fornecedor_pessoa_id, valorenergetico, carboidrato, proteina, gorduratotal, gorduratrans, "
    "gordurasaturada, fibraalimentar, sodio, vd_valorenergetico, vd_carboidrato, vd_proteina, vd_gorduratotal, "
    "vd_gorduratrans, vd_gordurasaturada, vd_fibraalimentar, vd_sodio, flagdescontinuado, codigoregistroms, "
    "flagtipocontrolesngpc, datahoradescontinuado, descontinuado_usuario_id, comb_codigoanp, perfil_tamanho, "
    "perfil_qualidade, perfil_complemento_jardinagem, perfil_complemento_aquarismo, perfil_regiao, "
    "perfil_tipo_lojafisica, perfil_tipo_ecommerce, perfil_complemento_conveniencia, flagvalepresente";

// The promotion family of the terminal load: the detail table's columns
// after the common filter of the promotion and its company exclusions.
std::string PromotionFile(const std::string& columns, const std::string& detail, const std::string& alias,
                          const std::string& extra, const std::string& empresa) {
    return "select " + columns + " from promocao p inner join " + detail + " " + alias + " on (" + alias +
           ".promocao_id = p.promocao_id) where date(p.datafim) >= CURDATE() and not exists (select 1 from "
           "promocaoempresa pe where pe.promocao_id = p.promocao_id and coalesce(pe.flagativo,'0')='0' and "
           "pe.empresa_id = '" + empresa + "') " + extra;
}

const char* const kAuthorised = " and coalesce(p.flagautorizada,'0')='1' and coalesce(p.flagexcluido,'0')='0'";
const char* const kPromoDates =
    "p.flagfidelidade, date(p.datainicio) datainicio, date(p.datafim) datafim, pic.produto_id";

std::vector<RouteSql> StockAndPosCases() {
    const std::string e1 = WithDemoIds("{E1}");
    const std::string e2 = WithDemoIds("{E2}");
    return {
        // ---------------------------------------------------------------- stock counts
        {"core: read an occurrence", "Select * from ocorrenciaproduto where ocorrenciaproduto_id = '{OC1}'", 1},
        {"core: process a count, stock at finish from the movements", R"(
drop temporary table if exists  tmp_ocorrencia_estoque;
create temporary table tmp_ocorrencia_estoque
select oi.ocorrenciaprodutoitem_id, oi.produto_id, e.estoque_id, e.empresa_id, oi.quantidadeestoque,
       sum(el.quantidade * (if(el.flagentradasaida='E',1,-1))) qtde
  from ocorrenciaprodutoitem oi
 inner join ocorrenciaproduto o on (o.ocorrenciaproduto_id = oi.ocorrenciaproduto_id)
 inner join empresa e on (o.empresa_id = e.empresa_id)
 inner join estoquelancamento el on (el.produto_id = oi.produto_id and el.estoque_id = e.estoque_id and el.empresa_id = e.empresa_id)
 where o.ocorrenciaproduto_id = '{OC1}' and el.datahora < o.datafinalizada
 group by oi.ocorrenciaprodutoitem_id, oi.produto_id, e.estoque_id, e.empresa_id;
alter table tmp_ocorrencia_estoque add primary key (ocorrenciaprodutoitem_id);
update ocorrenciaprodutoitem oi inner join tmp_ocorrencia_estoque t on (t.ocorrenciaprodutoitem_id = oi.ocorrenciaprodutoitem_id)
   set oi.quantidadeestoque = t.qtde;
select codigo from ocorrenciaprodutoitem where ocorrenciaproduto_id = '{OC1}' and quantidadeinformada <> quantidadeestoque)",
         1, "12-345"},
        {"core: process a count, stock at finish from the daily position", R"(
drop temporary table if exists  tmp_ocorrencia_estoque;
create temporary table tmp_ocorrencia_estoque
select oi.ocorrenciaprodutoitem_id, oi.produto_id, e.estoque_id, e.empresa_id, oi.quantidadeestoque, el.quantidade qtde
  from ocorrenciaprodutoitem oi
 inner join ocorrenciaproduto o on (o.ocorrenciaproduto_id = oi.ocorrenciaproduto_id)
 inner join empresa e on (o.empresa_id = e.empresa_id)
 inner join tmp_estoque_dia el on (el.produto_id = oi.produto_id and el.estoque_id = e.estoque_id and el.empresa_id = e.empresa_id)
 where o.ocorrenciaproduto_id = '{OC1}'
 group by oi.ocorrenciaprodutoitem_id, oi.produto_id, e.estoque_id, e.empresa_id;
select count(*) from tmp_ocorrencia_estoque)",
         1, "3"},
        {"core: process a count, times of the last processing and movement",
         "select (select max(datahora) from estoqueprocessamento) data_proc, "
         "(select max(datahora) from estoquelancamento where datahora < now()) data_est",
         1, "2025-03-09 23:00:00"},
        {"core: process a count, mark processed and copy the divergent items", R"(
update ocorrenciaproduto set dataprocessada = now(), flagprocessada = '1', tabela = 'ocorrenciaproduto',
       tabela_id = 'RECONTAGEM', processada_usuario_id = '{U1}' where ocorrenciaproduto_id = '{OC1}';
insert into ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, codigo, nome, flagcoletor,
       numero_item, complemento, obsitem, quantidadeestoque, quantidade, quantidadeinformada)
select uuid(), 'RECONTAGEM', produto_id, codigo, nome, '0', numero_item, complemento, obsitem, quantidadeestoque,
       quantidadeinformada, null
  from ocorrenciaprodutoitem where ocorrenciaproduto_id = '{OC1}' and quantidadeinformada <> quantidadeestoque;
update ocorrenciaproduto o    set o.datacadastro = now()  where o.ocorrenciaproduto_id = 'RECONTAGEM';
select count(*) from ocorrenciaprodutoitem where ocorrenciaproduto_id = 'RECONTAGEM')",
         1, "2"},
        {"core: occurrences of a company since a date",
         "select op.*   from ocorrenciaproduto op  where (1=1)    and op.empresa_id = '{E1}'   and op.datacadastro >= "
         "'2025-03-01 00:00:00'",
         6},
        {"core: items of the occurrences of a company",
         "select opi.* from ocorrenciaprodutoitem opi inner join ocorrenciaproduto op on (op.ocorrenciaproduto_id = "
         "opi.ocorrenciaproduto_id) where (1=1)    and op.ocorrenciaproduto_id = '{OC1}'",
         3},
        {"core: open purchase orders", "select op.*   from pedidoentrada op  where coalesce(op.flagfaturado,0)=0    and "
                                      "op.empresa_id = '{E1}'   and op.datacadastro >= '2025-01-01 00:00:00'",
         1},
        {"core: items of the open purchase orders",
         "select opi.* from pedidoentradaproduto opi inner join pedidoentrada op on (op.pedidoentrada_id = "
         "opi.pedidoentrada_id) where coalesce(op.flagfaturado,0)=0    and op.empresa_id = '{E1}'",
         2},
        {"core: occurrence page header", R"(
select o.*, case o.flagfinalidade when '0' then 'Bonus' when '4' then 'Contagem de estoque' else 'Nao informado' end nome_finalidade,
       p.nome pessoa_nome, p.codigo pessoa_codigo
  from ocorrenciaproduto o inner join empresa e on (e.empresa_id = o.empresa_id)
  left join pessoa p on (p.pessoa_id = o.pessoa_id)
 where coalesce(o.flagexcluido,0) <>1 and o.ocorrenciaproduto_id = '{OC1}')",
         1},
        {"core: occurrence page items",
         "select i.*, p.codigo produto_codigo, p.nome produto_nome from ocorrenciaprodutoitem i inner join produto p on "
         "(p.produto_id = i.produto_id) where i.ocorrenciaproduto_id = '{OC1}' order by p.nome",
         3},
        {"core: invoice key of a delivery occurrence", R"(
select n.chv_nfe from documentonfe n
 inner join documentonfemovimento dm on (dm.documentonfe_id = n.documentonfe_id)
 inner join pedidomovimentosaida pm on (pm.movimentosaida_id = dm.movimentosaida_id)
 inner join ocorrenciaproduto o on (o.tabela_id = pm.pedido_id)
 where o.ocorrenciaproduto_id = '{OC5}' and n.codigoretorno = '100')",
         1, "35250311222333000181550010000012341000012345"},
        {"core: products of a storage location",
         "select * from produto p  where p.localizacao_id = '{L1}'   and coalesce(p.flagexcluido,0)=0 ", 2},
        {"core: stock rows of a company",
         "select *   from produtoestoque  where empresa_id = '{E1}'   and estoque_id = '{S1}'", 4},
        // ---------------------------------------------------------------- promotions and coupons
        {"core: authorised flash promotions of a company",
         core::FlashPromotionsSql(ParseIsoDate("2025-01-01"), "", "{E1}"), 2},
        {"core: one authorised flash promotion by id",
         core::FlashPromotionsSql(DateTime(), "00000087-0000-0000-0000-000000000002", ""), 1,
         "00000087-0000-0000-0000-000000000002"},
        {"core: flash promotion for a terminal", core::FlashPromotionForPosSql("RELAMPAGO1", "{E1}", false), 1},
        {"core: open flash promotion for a terminal", core::FlashPromotionForPosSql("RELAMPAGO2", "{E1}", true), 0},
        {"core: claim a flash promotion",
         core::ClaimFlashPromotionSql("RELAMPAGO1") + ";\n" +
             core::MarkFlashPromotionProcessedSql("00000087-0000-0000-0000-000000000001",
                                                  *DateTime::FromParts(2025, 3, 10, 14, 30)) +
             ";\nselect concat(count(*), ' ', max(datahoraprocessamento)) from promocaorelampago p "
             "where p.codigo = 'RELAMPAGO1' and flagprocessado = '1'",
         1, "1 2025-03-10 00:00:00"},
        {"core: label of an unknown flash promotion", core::LockFlashPromotionSql("NENHUMA"), 0},
        {"core: discount coupon by code", core::DiscountCouponSql("DESCONTO10"), 1},
        {"core: discount coupon by id", core::DiscountCouponSql("00000088-0000-0000-0000-000000000002"), 1,
         "00000088-0000-0000-0000-000000000002"},
        {"core: gift voucher coupon", core::GiftVoucherCouponSql("VALE80"), 1},
        {"core: CresceVendas settings", std::string(core::kCresceVendasIntegrationsSql), 1},
        {"core: gift list", core::GiftListSql("LISTA001"), 1},
        // ---------------------------------------------------------------- products, people, pages
        {"core: newest version of an app", R"(
select max(id) id   from versaosistema  where coalesce(flagexcluido, '0') = '0'    and nome = 'ZeltoJob';
select *   from versaosistema  where id = '2')",
         1, "2"},
        {"core: person by id, CPF or CNPJ",
         "select " + PersonColumns() +
             " from pessoa p where ((p.pessoa_id = '12345678909') or (p.cpf = '12345678909') or (p.cnpj = "
             "'12345678909')) and coalesce(p.flagexcluido,'0') = '0'",
         1, WithDemoIds("{P5}")},
        {"core: a person's company data",
         "select p.*   from pessoaempresa p  where (p.pessoa_id = '{P5}')    and (p.empresa_id = '{E1}') ", 1},
        {"core: postal code", "select *   from enderecos e  where e.cep = '01001000'", 1},
        {"core: print layouts",
         "select iddocumento, dataalterado, datacadastro, flagexcluido, flagprincipal, flagprotegido, integracao_id, "
         "layout_id, nome, referencia, template, '0' flag from layout where iddocumento = 'CUPOM'",
         1},
        {"core: product by barcode",
         "select p.produto_id, p.codigo, p.eantributavel ean, p.nome, 1 qtdeembalegem, p.imagem_url   from produto p  "
         "where (codigo = '7890000000017' or p.eantributavel='7890000000017')   and coalesce(p.flagexcluido,0)=0 ",
         1},
        {"core: product by packaging barcode",
         "select p.produto_id, p.codigo, pu.eancomercial ean, CONCAT_WS(\"\",p.nome,pu.complemento) nome, "
         "pu.quantidade qtdeembalegem, p.imagem_url from produto p inner join produtounidademedida pu on "
         "(pu.produto_id = p.produto_id) where pu.eancomercial = '17890000000014' and coalesce(p.flagexcluido,0)=0",
         1, WithDemoIds("{PR1}")},
        {"core: data collection of a device",
         "select c.codigo id, c.nome coleta_nome, ci.produto_codigo, ci.quantidade   from coletadados c  inner join "
         "coletadadositem ci on (c.coletadados_id = ci.coletadados_id)  where c.codigo = '1245140309'",
         2},
        {"core: users changed lately",
         "select u.* from usuario u left join pessoa p on (p.pessoa_id = u.pessoa_id) where "
         "coalesce(u.flagexcluido,\"0\")=\"0\" and ((u.datacadastro > '2024-01-05 00:00:00') or (u.dataalterado > "
         "'2024-01-05 00:00:00') or (p.datacadastro > '2024-01-05 00:00:00'))",
         3},
        {"core: persons of the users changed lately",
         "select " + PersonColumns() +
             " from pessoa p inner join usuario u on (u.pessoa_id = p.pessoa_id) where ((u.datacadastro > "
             "'2024-01-05 00:00:00') or (u.dataalterado > '2024-01-05 00:00:00') or (p.datacadastro > "
             "'2024-01-05 00:00:00'))",
         4},
        {"core: product detail, stock of the companies' own stocks", R"(
select pe.* from produtoestoque pe inner join empresa e on (e.empresa_id = pe.empresa_id)
 inner join estoque t on (t.estoque_id = e.estoque_id) where pe.produto_id = '{PR1}')",
         3},
        {"core: product detail, stock per company", R"(
select p.codigo, p.nome, pd.imagem_id, c.nome nomecidade, coalesce(p.cnpj, p.cpf) cpfcnpj, e.empresa_id, pe.quantidade
  from empresa e inner join pessoa p on (p.pessoa_id = e.pessoa_id)
 inner join produtoestoque pe on (pe.empresa_id = e.empresa_id and pe.estoque_id = e.estoque_id)
 inner join produto pd on (pd.produto_id = pe.produto_id)
  left join cidade c on (c.cidade_id = p.cidade_id) left join uf on (uf.uf_id = c.uf_id)
 where coalesce(e.flagexcluido,'0')='0' and coalesce(p.flagexcluido,'0')='0' and pd.produto_id = '{PR1}' order by p.codigo)",
         2, "000001"},
        {"core: product page, stock per branch", R"(
select p.nome Filial, sum(pe.quantidade) Estoque from produtoestoque pe
 inner join empresa e on (e.empresa_id = pe.empresa_id) inner join pessoa p on (p.pessoa_id = e.pessoa_id)
 inner join estoque est on (est.estoque_id = pe.estoque_id)
 where pe.produto_id = '{PR1}'   and est.codigo = '01'  group by e.empresa_id, p.codigo, p.nome order by p.codigo)",
         2, "LOJA CENTRO"},
        {"core: product page, picture", "select * from imagem where imagem_id = '{IMG1}'", 1},
        {"core: service roster people",
         "select ep.* from escalaservicopessoa ep inner join escalaservico es on (es.escalaservico_id = "
         "ep.escalaservico_id) where (1=1)    and es.escalaservico_id = '{ES1}'",
         3},
        {"core: today's remote releases", R"(
select l.liberacaoremota_id, u.usuario_id, e.empresa_id, pe.codigo empresa_codigo, pe.nome empresa_nome,
       u.login usuario_login, u.codigo usuario_codigo, l.mensagem, l.mensagemoperador, l.mensagemresposta
  from liberacaoremota l inner join usuario u on (u.usuario_id = l.usuario_id)
 inner join empresa e on (l.empresa_id = e.empresa_id) inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)
 where l.datahora >= CURDATE())",
         6},
        {"core: pre-sales waiting at the checkout", R"(
select pv.*, p.nome nomepessoa from prevenda pv left join pessoa p on (p.pessoa_id = pv.pessoa_id)
 inner join empresa e on (e.empresa_id = pv.empresa_id)
 where (coalesce(pv.flagconferido,0)=1 or coalesce(e.flagobrigarcheckout,0)= 0)
   and coalesce(pv.flagprocessado,'0')='0' and coalesce(pv.flagexcluido,'0')='0' and coalesce(pv.flagcancelado,'0')='0'
 ORDER BY pv.numero )",
         1, WithDemoIds("{PV1}")},
        // ---------------------------------------------------------------- pre-sales online
        {"core: online pre-sales, close those turned into sales", R"(
update prevenda p   join movimentosaidaprevenda mp on (p.prevenda_id = mp.prevenda_id) join movimentosaida m on (m.movimentosaida_id = mp.movimentosaida_id)
   set p.flagprocessado = '1'
 where coalesce(m.flagcancelado,'0')='0' and coalesce(p.flagprocessado,'0')='0' and p.data >= DATE_SUB(CURDATE(),interval 10 day))"},
        {"core: online pre-sales of a company", R"(
select op.* from prevenda op left join status s ON(s.status_id = op.status_id)
 where ((coalesce(op.flagquitado,'0')='1') or ((COALESCE(s.flagPermiteFaturar,'0')='1') OR (op.status_id IS NULL)))
   and op.empresa_id = '{E1}'   and op.datahora >= '2025-01-01 00:00:00')",
         8},  // with the pre-sale table 12's close wrote (no status)
        {"core: online pre-sales, items, payments, customers and contacts", R"(
select opi.* from prevenda op left join status s ON(s.status_id = op.status_id) inner join prevendaproduto opi on (opi.prevenda_id = op.prevenda_id)
 where ((coalesce(op.flagquitado,'0')='1') or ((COALESCE(s.flagPermiteFaturar,'0')='1') OR (op.status_id IS NULL))) and op.prevenda_id = '{PV6}';
select opi.* from prevenda op left join status s ON(s.status_id = op.status_id) inner join prevendapagamento opi on (opi.prevenda_id = op.prevenda_id)
 where ((coalesce(op.flagquitado,'0')='1') or ((COALESCE(s.flagPermiteFaturar,'0')='1') OR (op.status_id IS NULL))) and op.prevenda_id = '{PV6}';
select p.* from prevenda op left join status s ON(s.status_id = op.status_id) inner join pessoa p on (p.pessoa_id = op.pessoa_id)
 where ((coalesce(op.flagquitado,'0')='1') or ((COALESCE(s.flagPermiteFaturar,'0')='1') OR (op.status_id IS NULL))) and op.prevenda_id = '{PV6}';
select p.* from prevenda op left join status s ON(s.status_id = op.status_id) inner join pessoacontato p on (p.pessoacontato_id = op.pessoacontato_id)
 where ((coalesce(op.flagquitado,'0')='1') or ((COALESCE(s.flagPermiteFaturar,'0')='1') OR (op.status_id IS NULL))) and op.prevenda_id = '{PV6}')",
         1},
        {"core: one pre-sale with its delivery address", R"(
select pv.prevenda_id, pv.integracao_id, p.pessoa_id, pp.prevendaproduto_id, pv.flagentrega, pv.flagretira, pv.flagquitado,
       pv.flagprocessado, pv.valortotal valortotalprevenda, p.telefone, p.telefonecontato, pv.lojavirtual_id,
       pv.transportadora_id, pv.transportadora_nome, pv.transportadora_servico_id, coalesce(pv.flagcancelado,'0') flagcancelada,
       pv.vendedor_pessoa_id, p.nome, coalesce(p.cpf, p.cnpj) cpfcnpj, pv.valoracrescimo valoracrescimototal,
       pv.valordesconto valordescontototal, pp.valoracrescimo valoracrescimoitem, pp.valordesconto valordescontoitem,
       pp.quantidade, pp.valorunitario, pp.valorunitariotabela, pp.produto_id, pp.codigoproduto,
       pv.aliquotaacrescimo aliquotaacrescimototal, pv.aliquotadesconto aliquotadescontototal,
       pp.aliquotaacrescimo aliquotaacrescimoitem, pp.aliquotadesconto aliquotadescontoitem,
       pp.flagcancelado flagcanceladoitem, pp.flagcancelado, p.endereco, p.endereconumero, p.enderecobairro, p.enderecocep,
       p.enderecocomplemento, p.uf, pv.entrega_endereco, pv.entrega_endereconumero, pv.entrega_enderecobairro,
       pv.entrega_enderecocep, pv.entrega_enderecocomplemento, pv.pessoacontato_id, pv.enderecocompleto,
       pv.entrega_enderecocomplemento, pv.entrega_enderecouf, pv.pessoacontato_id
  from prevendaproduto pp inner join prevenda pv on (pv.prevenda_id = pp.prevenda_id)
  left join pessoa p on (p.pessoa_id = pv.pessoa_id)
 where ((pv.numero = 'A000036') or (pv.prevenda_id = 'A000036')) order by pp.numeroitem)",
         1, WithDemoIds("{PV6}")},
        {"core: one pre-sale, contact and payments", R"(
 select * from pessoacontato p inner join prevenda pv on(pv.pessoacontato_id = p.pessoacontato_id)  where ((pv.numero = 'A000036') or (pv.prevenda_id = 'A000036'));
select pp.*   from prevendapagamento pp  where (pp.prevenda_id = '{PV6}') )",
         1},
        {"core: invoice a pre-sale and export its rows", R"(
update prevenda    set numeroserie = '001',   documentocupom_id = 'DOC-1',   movimentosaida_id = 'DOC-1',   flagprocessado = '1'    where prevenda_id = '{PV1}';
select * from prevenda where (1=1)  and prevenda_id = '{PV1}';
select * from prevendaproduto where (1=1)  and prevenda_id = '{PV1}';
select * from prevendapagamento where (1=1)  and prevenda_id = '{PV1}')"},
        {"core and bridge: terminal status report", R"(
delete from statusterminalpdv  where empresa_id =  '{E1}'   and cnpj = '11222333000181'   and numerocaixa = '001'   and terminal = 'PDV01';
insert into statusterminalpdv (datahora, empresa_id, cnpj, numerocaixa, arquivosmatriz, arquivosloja, notaspendentes, idcarga, versao, terminal)
values (Now(), '{E1}', '11222333000181', '001', '', '', '', '', '', 'PDV01');
insert into statusterminalpdv (datahora, empresa_id, cnpj, numerocaixa, arquivosmatriz, arquivosloja, notaspendentes, idcarga, versao, terminal)
values (Now(), '{E1}', '11222333000181', '002', null, null, null, null, null, 'PDV02');
select count(*) from statusterminalpdv where empresa_id = '{E1}')",
         1, "2"},
        {"core: generic table read", "select *   from produto where  produto_id = '{PR1}'", 1},
        {"core: delivery platform address and cached token", R"(
select getVariavel('rappi-url') variavel;
select *   from integracaorappitoken i  where i.expiracaotoken > now()   order by expiracaotoken desc  limit 1 ;
select l.codigo, l.nome, l.integracao_id from lojavirtual l where coalesce(l.flagexcluido,'0')='0' and l.nome like '%RAPPI%' and l.empresa_id = '{E1}' ORDER BY l.codigo )",
         1, "01"},
        {"core: delivery platform token cached",
         "insert into integracaorappitoken(integracaorappitoken_id,token,expiracaotoken, validadetoken) values(uuid(), "
         "'TOKEN', '2030-01-01 10:00:00',3600)"},
        // ---------------------------------------------------------------- credit and vouchers
        {"core: customer credit available",
         "select limitecredito - valoraberto from (" + core::CreditLimitSql("{E1}", "{P5}") + ") x", 1, "380.0000"},
        {"core: gift voucher balance", core::GiftVoucherBalanceSql("{V1}"), 1, "80.0000"},
        {"core: store credit balance of a customer at sharing companies",
         core::CompanyCreditSharingSql("{E1}") + ";\n" + core::PersonDocumentsSql("{P5}") + ";\n" +
             core::StoreCreditBalanceSql(core::StoreCreditPersonMatch("{P5}", "12345678909", ""),
                                         core::StoreCreditCompanyFilter("{E1}", true)),
         1, "105.0000"},
        {"core: open titles of a gift voucher, oldest first", core::OpenGiftVoucherTitlesSql("{V1}"), 2},
        {"core: open store-credit titles of a customer, by due date",
         core::OpenPayableTitlesSql(core::StoreCreditPersonMatch("{P5}", "12345678909", ""),
                                    core::StoreCreditCompanyFilter("{E1}", false)),
         2},
        {"core: settle payables, links and shapes", core::PayablePurchaseLinksSql("{TP1}") + R"(;
select 'N' myflagoperacao, x.*   from titulopagarmovimentosaida x  where (1<>1) ;
select 'N' myflagoperacao, x.*   from titulopagar x  where (1<>1) ;
select * from titulopagar where (1=1)  and titulopagar_id = '{TP1}')",
         1},
        // ---------------------------------------------------------------- supplier prices, reports
        {"core: stored picture", "select imagem_id, imagem from imagem where imagem_id = '{IMG3}'", 1},
        {"core: supplier price query, names and privileged users", R"(
SELECT nome FROM pessoa WHERE cnpj = '11222333000181' ;
 SELECT u.usuario_id, u.nome FROM usuario u WHERE u.flagprivilegiado = 1 and coalesce(flagexcluido, 0) = 0; )",
         2},
        {"core: supplier price query, notice row numbered by the server", R"(
 select * from notificacao where (1<>1);
insert into notificacao(notificacao_id, integracao, datacadastro, datamensagem, mensagem, destinatario_usuario_id, remetente_usuario_id, flaglida, flagexcluido)
values ('NOTIFICACAO-TESTE', '0.0000', '2025-03-10 10:00:00', '2025-03-10 10:00:00', 'Consulta de preco', '{U1}', '11222333000181', '0', '0');
select integracao > 4 from notificacao where notificacao_id = 'NOTIFICACAO-TESTE')",
         1, "1"},
        {"core: supplier price list", R"(
 select pe.nome nome_fornecedor, prod.eantributavel ean_tributavel, prod.nome nome_produto, pp.precofinal preco_final,
        COALESCE(pp.dataalterado, pp.datacadastro) data_alteracao, prod.flagdescontinuado flag_descontinuado
   from produtotabelapreco pp inner join produto prod on (prod.produto_id = pp.produto_id)
  inner join pessoa pe on (pe.pessoa_id = prod.fornecedor_pessoa_id) inner join configuracao conf on (conf.valor = pp.tabelapreco_id)
  where pe.cnpj = '22333444000155' and conf.nome = 'EST_TABPRECOPADRAO' and COALESCE(prod.flagexcluido, 0) = 0
    and prod.eantributavel is not null order by 2)",
         2},
        {"core: partner people list",
         "select " + PersonColumns(true) +
             " from pessoa p where coalesce(flagexcluido,0)=0 and (p.flagempresa = 1 or p.flagfornecedor = 1 or "
             "p.flagvendedor = 1 or p.flagfuncionario = 1 or p.flagtransportadora = 1)",
         8},
        {"core: stock settings of a company's products", R"(
select p.empresa_id, p.produto_id, p.produtoempresa_id, p.dataultimavenda, p.estoqueinicial, p.flagativo, p.estoqueminimo,
       p.estoqueseguranca, p.classificacaoabc, p.estoquepontopedido, p.estoquemaximo
  from produtoempresa p inner join produto pr on (pr.produto_id = p.produto_id) inner join empresa e on (e.empresa_id = p.empresa_id)
 inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)
 where coalesce(p.flagexcluido,0)=0 and coalesce(pr.flagexcluido,0)=0 and coalesce(e.flagexcluido,0)=0 and coalesce(pe.flagexcluido,0)=0
   and not ((coalesce(pr.flagdescontinuado,"0")="1" and coalesce(p.estoqueinicial,0.00)<="0")) and p.empresa_id = '{E1}')",
         2},
        {"core: issued invoices report", R"(
SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;
select empresa_nome, em_cnpj, dt_doc data_documento, modelo, sum(qtde_notas) total_emitido, sum(qtde_notas_canceladas) total_cancelado,
       sum(qtde_inutilizadas) total_inutilizadas, sum(qtde_notas + qtde_notas_canceladas + qtde_inutilizadas) total_chaves_emitidas
  from (select d.empresa_id, e.empresa_nome, d.em_cnpj, d.cod_mod modelo, COUNT(d.empresa_id) qtde_notas,
               sum(if(d.codigoretorno = '101', 1, 0)) qtde_notas_canceladas, d.dt_doc, 0 qtde_inutilizadas
          from documentonfe d left join empresa e on (e.empresa_id = d.empresa_id)
         where d.dt_doc between 20250310 and 20250310 and d.codigoretorno IN ('100','101','150')
         group by d.empresa_id, d.dt_doc, d.cod_mod
        union all
        select di.empresa_id, e.empresa_nome, p.cnpj em_cnpj, di.modelo, 0, 0, DATE(di.datahoraretorno) dt_doc, COUNT(di.empresa_id) qtde_inutilizadas
          from documentonfeinutilizacao di left join empresa e on (e.empresa_id = di.empresa_id) left join pessoa p on (p.pessoa_id = e.pessoa_id)
         where DATE(di.datahoraretorno) between 20250310 and 20250310 and di.xmlretorno IS NOT NULL and di.flagexcluido <> 1
         group by di.empresa_id, DATE(di.datahoraretorno), di.modelo) t
 group by empresa_id, dt_doc, modelo order by empresa_nome, dt_doc, modelo)",
         2, "LOJA CENTRO"},
        {"core: issued invoices report, keys of model 55", R"(
select sum(qtde_notas + qtde_notas_canceladas) from (select COUNT(d.empresa_id) qtde_notas, sum(if(d.codigoretorno = '101', 1, 0)) qtde_notas_canceladas
  from documentonfe d where d.dt_doc between 20250310 and 20250310 and d.cod_mod = '55' and d.codigoretorno IN ('100','101','150')) t)",
         1, "4"},
        {"core: received invoices report", R"(
SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;
select COALESCE(pe.nome, '') empresa_nome, d.dest_cnpj cnpj_empresa, d.dt_doc data_emissao, d.cod_mod modelo_xml, d.chv_nfe chave,
       DATE(d.dt_e_s) data_escrituracao, DATE(d.datacadastro) data_download_documento, p_emit.nome nome_emitente, p_dest.nome nome_destinatario
  from documentonferecebido d left join empresa e on (e.empresa_id = d.empresa_id) left join pessoa pe on (pe.pessoa_id = e.pessoa_id)
  left join pessoa p_emit on (p_emit.pessoa_id = d.pessoa_emitente_id) left join pessoa p_dest on (p_dest.pessoa_id = d.pessoa_destinatario_id)
 where d.dt_doc between 20250301 and 20250331 and COALESCE(d.flagprocessado,0) = 1 and COALESCE(d.flagexcluido, 0) <> 1
 order by empresa_nome, d.dt_doc)",
         1},
        // ---------------------------------------------------------------- bridge
        {"bridge: start page, newest load per company and type", R"(
select p.codigo, p.nome, p.cnpj, c.tipocarga tipo, max(id) carga from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id)
 inner join cargahistorico c on (c.empresa_id = e.empresa_id) where c.tipocarga is not null group by 1,2,3,4)",
         4},
        {"bridge: ten newest loads", R"(
select p.codigo, p.nome, p.cnpj, c.tipocarga tipo, id carga from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id)
 inner join cargahistorico c on (c.empresa_id = e.empresa_id) where c.tipocarga is not null order by id desc limit 10)",
         4, "000001"},
        {"bridge: newest load id of a price table", R"(
select max(id) id from cargahistorico c inner join empresa e on (e.tabelapreco_id = c.tabelapreco_id)
 inner join pessoa p on (e.pessoa_id = p.pessoa_id) where p.cnpj = '11222333000262' and c.tipocarga = 'PDV')",
         1, "250310080000"},
        {"bridge: newest terminal package of a company", R"(
select max(id) id from cargahistorico c inner join empresa e on (e.empresa_id = c.empresa_id)
 inner join pessoa p on (e.pessoa_id = p.pessoa_id) where p.cnpj = '11222333000262' and c.tipocarga = 'PDV')",
         1, "250309080000"},
        {"bridge: company of a general load", R"(
select p.cnpj from cargahistorico c inner join empresa e on (c.empresa_id = e.empresa_id)
 inner join pessoa p on (p.pessoa_id = e.pessoa_id) where c.id = '250310070000')",
         1, "11222333000181"},
        {"bridge: load definition by id or code",
         "select c.* from cargapadrao c inner join empresa e on (e.empresa_id = c.empresa_id) where "
         "((c.cargapadrao_id = '01') or (c.codigo = '01'))",
         1},
        {"bridge: server clock", "select now() datetime", 1},
        // ---------------------------------------------------------------- terminal load
        {"terminal load: sale operation setting",
         "select valor from configuracao where nome = 'EST_OPERACAOVENDA'", 1, WithDemoIds("{NO1}")},
        {"terminal load: companies", R"(
select e.empresa_id, p.codigo, p.nome nomefantasia, p.razaosocial nome, p.cnpj, p.endereco, p.endereconumero, p.inscricaoestadual,
       c.nome nomecidade, c.codigoibge codigocidade, e.crt, p.enderecocomplemento, p.enderecocep, p.enderecobairro, p.uf,
       c.uf_id codigouf, e.pessoa_id, e.tabelapreco_id, e.mensagempromocionalpdv, e.nfce_token, e.nfce_idtoken, e.flagdetalharpos,
       e.tefvalorparcelaminima, e.tefvalorparcelamentoespecial, e.tefqtdeparcelaminima, e.tefqtdeparcelamentoespecial,
       e.estoque_id, '{NO1}' naturezaoperacao_id, tipotaxaentrega, taxaentrega, tipotaxaservico, taxaservico,
       flagdeduzirfcppiscofins, flagdeduziricmspiscofins, pdv_flagsangriaautomatica, pdv_valormaximocaixa, pdv_valorsaque,
       pdv_quantidadevendassangria
  from empresa e inner join pessoa p on (e.pessoa_id = p.pessoa_id) left join cidade c on (c.cidade_id = p.cidade_id))",
         2},
        {"terminal load: users", R"(
select u.usuario_id, u.codigo, u.nome, u.login, u.senha, u.descontomaximopermitido, p.pessoa_id, u.perfil_id, u.flagprivilegiado, u.codigologin
  from usuario u left join pessoa p on ((p.pessoa_id = u.pessoa_id) and (coalesce(p.flagvendedor,0) = 1)))",
         6},
        {"terminal load: point-of-sale permissions",
         "select permissao_id, usuario_id, modulo, compname, ukey, formname, flag from permissao where compname like "
         "'%ZeltoPDV%'",
         1},
        {"terminal load: people", R"(
select p.pessoa_id, p.codigo, p.nome, p.cnpj, p.cpf, p.endereco, p.endereconumero, p.enderecocomplemento, p.enderecocep,
       p.enderecobairro, p.uf, p.tabelapreco_id, p.flagvendedor, p.telefone, p.telefonecontato, p.emailcontato, p.cidade_id,
       p.inscricaoestadual, c.nome nomecidade, c.codigoibge codigocidade, c.uf_id codigouf, p.flagtransportadorpdv
  from pessoa p left join cidade c on (c.cidade_id = p.cidade_id)
 where coalesce(p.flagcliente,'0')= '1' or coalesce(p.flagvendedor,'0')= '1' or coalesce(p.flagtransportadora,'0')= '1')",
         8},
        {"terminal load: payment conditions", R"(
select condicaopagamento_id, codigo, nome, tipopagamento, dias, flagtef, flagfechamentocego, descontopadrao
  from condicaopagamento where coalesce(flagativo,'1')='1' and coalesce(flagexcluido,'0')='0')",
         5},
        {"terminal load: cash boxes", "select * from caixafinanceiro where coalesce(flagexcluido,'0')='0'", 1},
        {"terminal load: products with prices and taxes", R"(
select * from (
select p.produto_id, p.parent_id, p.flagprodutokit, p.codigo, p.eantributavel eancomercial, replace(p.nome, '|', '') nome,
       coalesce(u.abreviacao, 'UN') unidade, 'A' iat, 'T' ippt, p.flagservico, p.flagvalepresente, p.percentualbonus,
       gt.ecf_situacaotributaria situacaotributaria, gt.ecf_cfop_id cfop_id, cfop.codigo cfop,
       getPrecoTabela(p.produto_id, '{T1}') valortabela, getPrecoEmpresa(p.produto_id, '{T1}', ')" + e2 + R"(') valorunitario,
       getPrecoCustoCMV(p.produto_id, '{EC1}') valorcmv, gt.icmsaliquota aliquotaicms, gt.aliquotaicmsfecp,
       cest.codigo cesticms, cest.cesticms_id, cst.codigo csticms, cst.csticms_id, ncm.codigo ncm, ncm.carga_trib_nac aliquotaibpt,
       cstipi.cstipi_id, cstipi.codigo cstipi, ipi.aliquotaipi, cstpis.codigo cstpis, cstpis.cstpis_id, gpc.saida_aliquotapis aliquotapis,
       cstcofins.cstcofins_id, cstcofins.codigo cstcofins, gpc.saida_aliquotacofins aliquotacofins, current_timestamp datahoraestoque,
       0 quantidadeestoque, coalesce(p.datacadastro, current_timestamp) datacadastro, p.dataalterado
  from produto p
  left join unidademedida u on (u.unidademedida_id = p.unidademedida_id)
  left join grupotributarioproduto gt on (gt.grupotributarioproduto_id = p.grupotributarioproduto_id)
  left join csticms cst on (cst.csticms_id = gt.csticms_id)
  left join cfop on (cfop.cfop_id = gt.ecf_cfop_id)
  left join ncm on (ncm.ncm_id = p.ncm_id)
  left join grupoprodutopiscofins gpc on (gpc.grupoprodutopiscofins_id = p.grupoprodutopiscofins_id)
  left join cstpis on (cstpis.cstpis_id = gpc.saida_cstpis_id)
  left join cstcofins on (cstcofins.cstcofins_id = gpc.saida_cstcofins_id)
  left join grupotributarioprodutoipi ipi on (ipi.grupotributarioprodutoipi_id = p.grupotributarioprodutoipi_id)
  left join cstipi on (cstipi.cstipi_id = ipi.cstipi_id)
  left join cesticms cest on (cest.cesticms_id = p.cesticms_id)
 where coalesce(p.flagexcluido,'0')='0'
   and not exists (select 1 from produtocaracteristicaproduto pre inner join caracteristicaproduto cp
                      on (cp.caracteristicaproduto_id = pre.caracteristicaproduto_id)
                    where pre.produto_id = p.produto_id and coalesce(pre.flag,'0') = '1' and coalesce(cp.flagnaovender,'0') = '1')
) t where (coalesce(valorunitario,0.00) > 0.00) or (coalesce(flagservico,'0')='1')
order by codigo)",
         5, WithDemoIds("{PR1}")},
        {"terminal load: a company's own price wins over the price table",
         "select getPrecoEmpresa('{PR1}', '{T1}', '" + e2 + "'), getPrecoEmpresa('{PR1}', '{T1}', '" + e1 + "')", 1,
         "9.5000"},
        {"terminal load: packagings",
         "select p.*, u.abreviacao unidade from produtounidademedida p inner join unidademedida u on "
         "(u.unidademedida_id = p.unidademedida_id)",
         2},
        {"terminal load: kits", "select * from produtokit", 1},
        {"terminal load: categories",
         "select categoria_id, codigo, nome, parent_id, expedicao_id from categoria where coalesce(flagexcluido,0)=0", 6},
        {"terminal load: quantity discount promotions",
         PromotionFile("pic.promocaoitemquantidadedesconto_id promocaoquantidadedesconto_id, " + std::string(kPromoDates) +
                           ", pic.desconto_produto_id, coalesce(pic.quantidade,1) quantidadevenda, pic.precovendadia, "
                           "pic.percentualdesconto, pic.precofinal",
                       "promocaoitemquantidadedesconto", "pic", kAuthorised, e1),
         1},
        {"terminal load: promotion items",
         PromotionFile("pic.promocaoitem_id, " + std::string(kPromoDates) +
                           ", coalesce(pic.quantidademinima,1) quantidadevenda, pic.precovendadia, "
                           "pic.precovendanegociado precofinal",
                       "promocaoitem", "pic", kAuthorised, e1),
         1},
        {"terminal load: promotion items of a company that switched the promotion off",
         PromotionFile("pic.promocaoitem_id", "promocaoitem", "pic", kAuthorised, e2), 0},
        {"terminal load: wholesale promotions",
         PromotionFile("pic.promocaoatacado_id, " + std::string(kPromoDates) +
                           ", coalesce(pic.quantidade,1) quantidade, pic.precovendadia, pic.precovendanegociado precofinal",
                       "promocaoatacado", "pic", kAuthorised, e1),
         1},
        {"terminal load: take-more-pay-less promotions",
         PromotionFile("pic.promocaoitemquantidade_id promocaoquantidade_id, p.flagcategoria, " +
                           std::string(kPromoDates) +
                           ", pic.quantidadeleve quantidadevenda, pic.quantidadeleve - pic.quantidadepague "
                           "quantidadedesconto",
                       "promocaoitemquantidade", "pic",
                       std::string(" and coalesce(pic.quantidadeleve,0)>coalesce(pic.quantidadepague,0)") + kAuthorised,
                       e1),
         1},
        {"terminal load: gift promotions",
         PromotionFile("pic.promocaoitemquantidadebrinde_id promocaoquantidadebrinde_id, " + std::string(kPromoDates) +
                           ", pic.brinde_produto_id, coalesce(pic.quantidade,1) quantidadevenda, 1 quantidadebrinde",
                       "promocaoitemquantidadebrinde", "pic", kAuthorised, e1),
         1},
        {"terminal load: progressive promotions",
         PromotionFile("pic.promocaoitemprogressiva_id promocaoprogressiva_id, p.promocao_id, " +
                           std::string(kPromoDates) +
                           ", pic.quantidade quantidadevenda, pic.quantidadedesconto, pic.percentualdesconto "
                           "percentualdescontoitem",
                       "promocaoitemprogressiva", "pic",
                       std::string(" and (coalesce(pic.quantidade,0)>0) and (coalesce(pic.percentualdesconto,0)>0.00)") +
                           kAuthorised,
                       e1),
         1},
        {"terminal load: discount promotions",
         PromotionFile("pic.promocaoitemdesconto_id promocaodesconto_id, p.promocao_id, p.flagfidelidade, "
                       "p.codigofidelidade, date(p.datainicio) datainicio, date(p.datafim) datafim, pic.produto_id, "
                       "pic.valorunitariofinal valorunitario",
                       "promocaoitemdesconto", "pic", " and coalesce(p.flagexcluido,'0')='0'", e1),
         1},
        {"terminal load: minimum value promotions",
         PromotionFile("pd.promocaodescontovalor_id, pd.valorminimo, pd.percentualdesconto, p.promocao_id, "
                       "p.flagfidelidade, p.cupomdesconto, date(p.datainicio) datainicio, date(p.datafim) datafim",
                       "promocaodescontovalor", "pd", " and coalesce(p.flagexcluido,'0')='0'", e1),
         1},
        {"terminal load: open flash promotions",
         "select * from promocaorelampago where coalesce(flagautorizado,'0')='1' and empresa_id = '{E1}' and "
         "coalesce(flagprocessado,'0')='0'",
         1},
        {"terminal load: agreements and coupons", R"(
select * from contratoconvenio where coalesce(flagexcluido,0)=0;
select * from integracaocrescevendas where coalesce(flagexcluido, "0") = "0";
select * from cupompromocionalpadrao where coalesce(flagexcluido, "0") = "0";
select * from cupomdesconto where coalesce(flagexcluido, "0") = "0" and coalesce(flagprocessado, "0") = "0")",
         2},
        {"terminal load: load id from the newest general load",
         "select max(id) id from cargapdv where tipocarga = 'GERAL'", 1, "250310070000"},
        {"terminal load: control record written to both tables", R"(
select * from cargahistorico where (1<>1);
insert into cargahistorico(cargahistorico_id, cargapdv_id, empresa_id, tabelapreco_id, tipocarga, id, datacadastro, dataalterado)
values ('CARGA-NOVA', 'CARGA-NOVA', '{E1}', '{T1}', 'PDV', '250310070100', '2025-03-10 07:01:00', '2025-03-10 07:01:00');
insert into cargapdv(cargapdv_id, cargahistorico_id, empresa_id, tabelapreco_id, tipocarga, id, datacadastro, dataalterado)
values ('CARGA-NOVA', 'CARGA-NOVA', '{E1}', '{T1}', 'PDV', '250310070100', '2025-03-10 07:01:00', '2025-03-10 07:01:00');
SELECT 1  FROM  cargapdv WHERE cargapdv_id='CARGA-NOVA')",
         1},
        // ---------------------------------------------------------------- general and JSON loads
        {"general load: company folder",
         "select cnpj from pessoa p inner join empresa e on (e.pessoa_id = p.pessoa_id) where e.empresa_id = '{E1}'", 1,
         "11222333000181"},
        {"general load: tables to export", R"(
select count(1) c from cargatabela;
select * from cargatabela where flagexporta=1 order by nometabela)",
         9, "1"},
        {"general load: price rows",
         "select * from produtotabelapreco p inner join produto pr on (pr.produto_id = p.produto_id) inner join "
         "tabelapreco t on (t.tabelapreco_id = p.tabelapreco_id) where coalesce(p.flagexcluido,'0')='0' and "
         "coalesce(t.flagexcluido,'0')='0'",
         9},
        {"general load: stock settings", R"(
select p.produtoempresa_id, p.empresa_id, p.produto_id, p.estoqueinicial, p.dataultimavenda from produtoempresa p
 inner join produto pr on (pr.produto_id = p.produto_id) inner join empresa e on (e.empresa_id = p.empresa_id)
 inner join pessoa pe on (e.pessoa_id = pe.pessoa_id)
 where coalesce(p.flagexcluido,'0')='0' and coalesce(e.flagexcluido,'0')='0' and coalesce(pe.flagexcluido,'0')='0')",
         4},
        {"general load: categories and brands", R"(
select categoria_id, codigo, nome, parent_id, expedicao_id from categoria where coalesce(flagexcluido,0)=0;
select marca_id, codigo, nome from marca where coalesce(flagexcluido,0)=0)",
         2},
        {"general load: people, partial table",
         "select " + PersonColumns(true) +
             ", left(p.endereconumero, 20) endereconumero20 from pessoa p where (coalesce(flagexcluido,0)=0) and "
             "(((p.flagempresa = 1) or (p.flagfornecedor = 1) or (p.flagvendedor = 1) or (p.flagfuncionario = 1) or "
             "(p.flagtransportadora = 1)))",
         8},
        {"general load: shift plans", R"(
select e.* from escalaservico e where e.data > '2024-01-01' and e.datafinal >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(e.flagexcluido,'0')='0';
select ep.* from escalaservicopessoadia ep inner join escalaservico e on (ep.escalaservico_id = e.escalaservico_id)
 where e.data > '2024-01-01' and e.datafinal >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(e.flagexcluido,'0')='0';
select ep.* from escalaservicopessoa ep inner join escalaservico e on (ep.escalaservico_id = e.escalaservico_id)
 where e.data > '2024-01-01' and e.datafinal >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(e.flagexcluido,'0')='0'
   and ep.data >= ADDDATE(CURDATE(), INTERVAL -30 DAY))",
         3},
        {"general load: coupons",
         "select c.* from cupomdesconto c where c.datavalidade >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and "
         "coalesce(c.flagexcluido,'0')='0'",
         2},
        {"general load: promotions", R"(
select p.* from promocao p where p.datafim >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(p.flagexcluido,'0')='0' order by p.datafim;
select pe.* from promocaoempresa pe inner join promocao p on (pe.promocao_id = p.promocao_id)
 where p.datafim >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(p.flagexcluido,'0')='0';
select pi.* from promocaoitem pi inner join promocao p on (pi.promocao_id = p.promocao_id)
 where p.datafim >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(p.flagexcluido,'0')='0')",
         3},
        {"general load: products",
         "select getPreco(produto_id, '{T1}') tpreco01, " + std::string(kProductExportColumns) +
             ", CAST(p.aplicacao as CHAR(255)) aplicacao, CAST(p.observacao AS CHAR(255)) observacao from produto p "
             "where coalesce(flagexcluido,'0')='0'",
         7},
        {"general load: every exported table by name", R"(
select * from categoria ;
select * from Configuracao ;
select * from produtotabelapreco ;
select * from unidademedida )",
         3},
        {"JSON load: stored query of a table",
         "select marca_id, codigo, nome from marca where coalesce(flagexcluido,'0')='0'", 2},
        {"scale file: products and packagings", R"(
SELECT * FROM(
SELECT LPAD(replace(p.codigo,'-',''),13,0) interno, replace(coalesce(p.eantributavel,p.codigo),'-','') EAN,
       p.nome `Dec.Comp`, p.nome `Desc.Res`, pc.codigo SESSAO,
       Concat(gp.ecf_situacaotributaria, if(gp.icmsaliquota = 0,'',gp.icmsaliquota)) Tributacao,
       coalesce(replace(cast(pt.precofinal/10 AS CHAR(5)),'.',''),0) Preco, coalesce(u.abreviacao,'UN') Unidade, 0 validade,
       coalesce(replace(CAST(ecp.custofinal/10 AS CHAR(5)),'.',''),0) Custo, 'T' IPPT, 'T' IAT, 'N' inIsentoPisCofins,
       Coalesce(n.codigo,0) NCM, 0 cdTipoItemAtividade, cst.codigo CST,
       replace(cast(gppc.saida_aliquotapis AS CHAR(4)),'.','') prPIS, replace(cast(gppc.saida_aliquotacofins AS CHAR(4)),'.','') prCOFINS,
       cstpis.codigo CSTPIS, cstcofins.codigo CSTCofins, 0 cdNatRecPIS, 0 cdNatRecCOFINS, 0 cdEANVasilhame, 0 prTotalTributos,
       coalesce(cest.codigo,0) CEST, 1 ordenador
  FROM produto p
 inner join categoria c on (c.categoria_id = p.categoria_id)
 inner join categoria pc on (pc.categoria_id = SUBSTRING_INDEX(coalesce(c.hierarquia_parent_id,0),',', 1))
  left join grupotributarioproduto gp on (gp.grupotributarioproduto_id = p.grupotributarioproduto_id)
  left join csticms cst on (cst.csticms_id = gp.csticms_id)
  left join produtotabelapreco pt on (pt.produto_id = p.produto_id and pt.tabelapreco_id = '{T1}')
  left join unidademedida u on (u.unidademedida_id = p.unidademedida_id)
  left join estruturacustoproduto ecp on (ecp.produto_id = p.produto_id AND ecp.estruturacusto_id = '{EC1}')
  left join ncm n on (n.ncm_id = p.ncm_id)
  left join grupoprodutopiscofins gppc on (gppc.grupoprodutopiscofins_id = p.grupoprodutopiscofins_id)
  left join cstpis on (cstpis.cstpis_id = gppc.saida_cstpis_id)
  left join cstcofins on (cstcofins.cstcofins_id = gppc.saida_cstcofins_id)
  left join cesticms cest on (cest.cesticms_id = p.cesticms_id)
 WHERE COALESCE(p.flagtipoproduto,00) =00 AND COALESCE(p.flagexcluido,0) =0
UNION
SELECT LPAD(replace(coalesce(p.codigo,pp.codigo),'-',''),13,0) interno,
       replace(COALESCE(p.eancomercial,p.codigo,pp.eantributavel,pp.codigo),'-','') EAN,
       if(coalesce(pp.nome,'') <> '', pp.nome, p.complemento) `Dec.Comp`, if(coalesce(p.complemento,'') <> '', p.complemento, pp.nome) `Desc.Res`,
       pc.codigo SESSAO, Concat(gp.ecf_situacaotributaria, if(gp.icmsaliquota = 0,'',gp.icmsaliquota)) Tributacao,
       cast(replace(round((pt.precofinal +(pt.precofinal * (ROUND(p.aliquotaacrescimodesconto,2)/100))),2)/10,'.','') AS CHAR(4)) Preco,
       coalesce(u.abreviacao,'UN') Unidade, 0 validade, coalesce(replace(CAST(ecp.custofinal/10 AS CHAR(5)),'.',''),0) Custo,
       'T' IPPT, 'T' IAT, 'N' inIsentoPisCofins, Coalesce(n.codigo,0) NCM, 0 cdTipoItemAtividade, cst.codigo CST,
       replace(cast(gppc.saida_aliquotapis AS CHAR(4)),'.','') prPIS, replace(cast(gppc.saida_aliquotacofins AS CHAR(4)),'.','') prCOFINS,
       cstpis.codigo CSTPIS, cstcofins.codigo CSTCofins, 0 cdNatRecPIS, 0 cdNatRecCOFINS, 0 cdEANVasilhame, 0 prTotalTributos,
       coalesce(cest.codigo,0) CEST, 2 ordenador
  FROM produtounidademedida p
 inner join produto pp on (pp.produto_id = p.produto_id)
 inner join categoria c on (c.categoria_id = pp.categoria_id)
 inner join categoria pc on (pc.categoria_id = SUBSTRING_INDEX(coalesce(c.hierarquia_parent_id,0),',', 1))
  left join grupotributarioproduto gp on (gp.grupotributarioproduto_id = pp.grupotributarioproduto_id)
  left join csticms cst on (cst.csticms_id = gp.csticms_id)
  left join produtotabelapreco pt on (pt.produto_id = pp.produto_id and pt.tabelapreco_id = '{T1}')
  left join unidademedida u on (u.unidademedida_id = pp.unidademedida_id)
  left join estruturacustoproduto ecp on (ecp.produto_id = pp.produto_id AND ecp.estruturacusto_id = '{EC1}')
  left join ncm n on (n.ncm_id = pp.ncm_id)
  left join grupoprodutopiscofins gppc on (gppc.grupoprodutopiscofins_id = pp.grupoprodutopiscofins_id)
  left join cstpis on (cstpis.cstpis_id = gppc.saida_cstpis_id)
  left join cstcofins on (cstcofins.cstcofins_id = gppc.saida_cstcofins_id)
  left join cesticms cest on (cest.cesticms_id = pp.cesticms_id)
 WHERE COALESCE(pp.flagtipoproduto,00) =00 AND COALESCE(pp.flagexcluido,0) = 0 and COALESCE(p.flagexcluido,0)=0
) t ORDER BY 1,ordenador,2)",
         9, "0000000000001"},
        // Last: the rebuild truncates the summary table, which no transaction undoes.
        {"general load: rebuild the product summary", R"(
truncate table produtoresumo;
select * from tabelapreco where codigo = '01' and coalesce(flagexcluido,'0')='0';
insert into produtoresumo (produtoresumo_id, produto_id, produtounidademedida_id, codigo, codigoean, nome, nomecomplemento, nomecompleto,
       categoria_id, fabricante_pessoa_id, marca_id, aliquotaacrescimodesconto, valoracrescimodesconto, precotabela, precopromocional,
       unidademedida_id, unidade, flagunidadefracionada, quantidadeunidade)
select * from (
select uuid(), p.produto_id, null, p.codigo, p.eantributavel, p.nome, null nomecomplemento, p.nome nomecompleto, p.categoria_id,
       p.fabricante_pessoa_id, p.marca_id, 0.00 a, 0.00 v, p.tpreco01, getPreco(p.produto_id, '{T1}'), u.unidademedida_id, u.abreviacao,
       coalesce(u.flagunidadefracionada,'1'), 1 q
  from produto p left join unidademedida u on (u.unidademedida_id = p.unidademedida_id)
 where coalesce(p.flagexcluido,'0')='0' and coalesce(p.flagtipoproduto,'00')='00'
union
select uuid(), p.produto_id, pm.produtounidademedida_id, pm.codigo, pm.eancomercial, p.nome, pm.complemento,
       CONCAT_WS(' - ',p.nome,pm.complemento), p.categoria_id, p.fabricante_pessoa_id, p.marca_id, pm.aliquotaacrescimodesconto,
       pm.valoracrescimodesconto, p.tpreco01 * coalesce(pm.quantidade,1), getPreco(p.produto_id, '{T1}'), u.unidademedida_id,
       u.abreviacao, coalesce(u.flagunidadefracionada,'1'), coalesce(pm.quantidade,1)
  from produtounidademedida pm inner join produto p on (pm.produto_id = p.produto_id)
  left join unidademedida u on (u.unidademedida_id = pm.unidademedida_id)
 where coalesce(p.flagexcluido,'0')='0' and coalesce(p.flagtipoproduto,'00')='00'
) x order by 6;
select count(*) from produtoresumo)",
         1, "9"},
    };
}

class StoreRouteSql : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = new TestDatabase("dbstore"); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    static TestDatabase* db_;
};
TestDatabase* StoreRouteSql::db_ = nullptr;

TEST_F(StoreRouteSql, RunsAgainstTheDemoStore) {
    SqlSession session(*db_);
    for (const std::string& failure : RunRouteSql(session, StockAndPosCases())) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace zelto::test
