// The SQL of the store and point-of-sale routes and of the load generators
// runs against the demo store. A failure here names a gap of the schema (a
// missing table or column, a column that makes a join ambiguous, a type that
// breaks a comparison) or of the demo data.
#include "services/core/credit_sql.h"
#include "services/core/online_presales_sql.h"
#include "services/core/promotions_sql.h"
#include "services/core/stock_counts_sql.h"
#include "services/core/store_pages_sql.h"
#include "services/core/supplier_files_sql.h"
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include "util/text_format.h"

namespace zelto::test {
namespace {

// The statements of one case, in the order the route runs them.
std::string Statements(std::initializer_list<std::string> statements) {
    std::string joined;
    for (const std::string& statement : statements) joined += (joined.empty() ? "" : ";\n") + statement;
    return joined;
}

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
        {"core: read an occurrence", core::OccurrenceSql("{OC1}"), 1},
        {"core: process a count, stock at finish from the movements",
         Statements({std::string(core::kDropStockAtFinishSql), core::CreateStockAtFinishSql("{OC1}", false),
                     core::ApplyStockAtFinishSql("{OC1}"),
                     "select codigo from ocorrenciaprodutoitem where ocorrenciaproduto_id = '{OC1}'"
                     " and quantidadeinformada <> quantidadeestoque"}),
         1, "12-345"},
        {"core: process a count, stock at finish from the daily position",
         Statements({std::string(core::kDropStockAtFinishSql), core::CreateStockAtFinishSql("{OC1}", true),
                     "select count(*) from tmp_ocorrencia_estoque"}),
         1, "3"},
        // The count's finish time, then the last stock processing and movement.
        {"core: process a count, times of the finish, the last processing and movement", core::StockTimesSql("{OC1}"),
         1, "2025-03-10 18:00:00"},
        {"core: process a count, mark processed and copy the divergent items",
         Statements({core::LockOccurrenceSql("{OC1}"), core::MarkProcessedSql("{OC1}", "{U1}", "RECONTAGEM"),
                     core::CopyDivergentItemsSql("{OC1}", "RECONTAGEM"), core::StampRecountSql("RECONTAGEM"),
                     core::OccurrenceItemsSql("RECONTAGEM")}),
         2},
        {"core: occurrences of a company since a date",
         core::OccurrenceListSql(ParseIsoDate("2025-03-01"), "", "{E1}"), 6},
        {"core: items of an occurrence", core::OccurrenceItemListSql(DateTime(), "{OC1}", ""), 3},
        {"core: open purchase orders", core::PurchaseOrderListSql(ParseIsoDate("2025-01-01"), "", "{E1}"), 1},
        {"core: items of the open purchase orders", core::PurchaseOrderItemListSql(DateTime(), "", "{E1}"), 2},
        {"core: occurrence page header", core::OccurrencePageHeaderSql("{OC1}"), 1},
        {"core: occurrence page items", core::OccurrencePageItemsSql("{OC1}"), 3},
        {"core: invoice key of a delivery occurrence", core::OccurrenceInvoiceKeySql("{OC5}"), 1,
         "35250311222333000181550010000012341000012345"},
        {"core: products of a storage location", core::ProductsByLocationSql("{L1}"), 2},
        {"core: stock rows of a company", core::ProductStockSql("{E1}", "{S1}"), 4},
        // ---------------------------------------------------------------- promotions and coupons
        {"core: authorised flash promotions of a company",
         core::FlashPromotionsSql(ParseIsoDate("2025-01-01"), "", "{E1}"), 2},
        {"core: one authorised flash promotion by id",
         core::FlashPromotionsSql(DateTime(), "00000087-0000-0000-0000-000000000002", ""), 1,
         "00000087-0000-0000-0000-000000000002"},
        {"core: flash promotion for a terminal", core::FlashPromotionForPosSql("RELAMPAGO1", "{E1}", false), 1},
        {"core: open flash promotion for a terminal", core::FlashPromotionForPosSql("RELAMPAGO2", "{E1}", true), 0},
        {"core: claim a flash promotion",
         Statements({core::ClaimFlashPromotionSql("RELAMPAGO1"),
                     core::MarkFlashPromotionProcessedSql("00000087-0000-0000-0000-000000000001",
                                                          *DateTime::FromParts(2025, 3, 10, 14, 30)),
                     "select concat(count(*), ' ', max(datahoraprocessamento)) from promocaorelampago p"
                     " where p.codigo = 'RELAMPAGO1' and flagprocessado = '1'"}),
         1, "1 2025-03-10 00:00:00"},
        {"core: label of an unknown flash promotion", core::LockFlashPromotionSql("NENHUMA"), 0},
        {"core: discount coupon by code", core::DiscountCouponSql("DESCONTO10"), 1},
        {"core: discount coupon by id", core::DiscountCouponSql("00000088-0000-0000-0000-000000000002"), 1,
         "00000088-0000-0000-0000-000000000002"},
        {"core: gift voucher coupon", core::GiftVoucherCouponSql("VALE80"), 1},
        {"core: CresceVendas settings", std::string(core::kCresceVendasIntegrationsSql), 1},
        {"core: gift list", core::GiftListSql("LISTA001"), 1},
        // ---------------------------------------------------------------- products, people, pages
        {"core: newest version of an app",
         Statements({core::SystemVersionIdSql("ZeltoJob"), core::SystemVersionSql("2")}), 1, "2"},
        {"core: person by id, CPF or CNPJ", core::PersonSql("12345678909"), 1, WithDemoIds("{P5}")},
        {"core: a person's company data", core::PersonCompanySql("{P5}", "{E1}"), 1},
        {"core: postal code", core::AddressByCepSql("01001000"), 1},
        {"core: print layouts", core::LayoutsSql("CUPOM"), 1},
        {"core: product by barcode", core::ProductByCodeSql("7890000000017"), 1},
        {"core: product by packaging barcode", core::ProductByPackagingSql("17890000000014"), 1,
         WithDemoIds("{PR1}")},
        {"core: data collection of a device", core::DataCollectionSql("1245140309"), 2},
        {"core: users changed lately", core::RecentUsersSql(ParseIsoDate("2024-01-05")), 3},
        {"core: persons of the users changed lately", core::RecentUserPersonsSql(ParseIsoDate("2024-01-05")), 4},
        {"core: product detail", Statements({core::ProductRowSql("{PR1}"), core::ProductPicturesSql("{PR1}")}), -1},
        {"core: product detail, stock of the companies' own stocks", core::ProductStockRowsSql("{PR1}"), 3},
        {"core: product detail, stock per company", core::ProductCompanyStocksSql("{PR1}"), 2, "000001"},
        {"core: product page", core::ProductPageSql("{PR1}"), 1},
        {"core: product page, stock per branch", core::ProductPageStocksSql("{PR1}"), 2, "LOJA CENTRO"},
        {"core: service rosters", core::ServiceRostersSql(DateTime(), "{ES1}", ""), 1},
        {"core: service roster people", core::ServiceRosterPeopleSql(DateTime(), "{ES1}", ""), 3},
        {"core: today's remote releases", core::TodaysRemoteReleasesSql(), 6},
        {"core: pre-sales waiting at the checkout", core::PreSalesForCheckoutSql(), 1, WithDemoIds("{PV1}")},
        // ---------------------------------------------------------------- pre-sales online
        {"core: online pre-sales, close those turned into sales", core::CloseSoldPreSalesSql()},
        {"core: online pre-sales of a company", core::OnlinePreSalesSql(ParseIsoDate("2025-01-01"), "", "{E1}"),
         8},  // with the pre-sale table 12's close wrote (no status)
        {"core: online pre-sales, items, payments, customers and contacts",
         Statements({core::OnlinePreSaleItemsSql(DateTime(), "{PV6}", ""),
                     core::OnlinePreSalePaymentsSql(DateTime(), "{PV6}", ""),
                     core::OnlinePreSaleCustomersSql(DateTime(), "{PV6}", ""),
                     core::OnlinePreSaleContactsSql(DateTime(), "{PV6}", "")}),
         1},
        {"core: one pre-sale with its delivery address", core::PreSaleDetailSql("A000036"), 1, WithDemoIds("{PV6}")},
        {"core: one pre-sale, contact and payments",
         Statements({core::PreSaleContactSql("A000036"), core::PreSalePaymentsSql("{PV6}")}), 1},
        {"core: invoice a pre-sale",
         Statements({core::PreSaleExistsSql("{PV1}"), core::InvoicePreSaleSql("{PV1}", "DOC-1", "001"),
                     "select concat(documentocupom_id, ' ', flagprocessado) from prevenda where prevenda_id = '{PV1}'"}),
         1, "DOC-1 1"},
        {"core and bridge: terminal status report", R"(
delete from statusterminalpdv  where empresa_id =  '{E1}'   and cnpj = '11222333000181'   and numerocaixa = '001'   and terminal = 'PDV01';
insert into statusterminalpdv (datahora, empresa_id, cnpj, numerocaixa, arquivosmatriz, arquivosloja, notaspendentes, idcarga, versao, terminal)
values (Now(), '{E1}', '11222333000181', '001', '', '', '', '', '', 'PDV01');
insert into statusterminalpdv (datahora, empresa_id, cnpj, numerocaixa, arquivosmatriz, arquivosloja, notaspendentes, idcarga, versao, terminal)
values (Now(), '{E1}', '11222333000181', '002', null, null, null, null, null, 'PDV02');
select count(*) from statusterminalpdv where empresa_id = '{E1}')",
         1, "2"},
        {"core: generic table read", Statements({core::TableExistsSql("produto"), core::TableRowSql("produto", "{PR1}")}),
         1},
        {"core: delivery platform address and cached token",
         Statements({core::PlatformAddressSql(), core::CachedPlatformTokenSql(), core::PlatformStoreSql("{E1}")}), 1,
         "01"},
        {"core: delivery platform token cached", core::StorePlatformTokenSql("TOKEN", 3600)},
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
        {"core: settle payables, purchase links", core::PayablePurchaseLinksSql("{TP1}"), 1},
        // ---------------------------------------------------------------- supplier prices, reports
        {"core: stored picture", core::StoredPictureSql("{IMG3}"), 1},
        {"core: supplier price query, names", core::PersonNameByCnpjSql("11222333000181"), 1},
        {"core: supplier price list", core::SupplierPricesSql("22333444000155"), 2},
        {"core: partner people list", core::PartnerPeopleSql(), 8},
        {"core: stock settings of a company's products", core::CompanyProductsSql("{E1}"), 2},
        {"core: issued invoices report", core::IssuedInvoicesSql("2025-03-10", "2025-03-10"), 2, "LOJA CENTRO"},
        {"core: received invoices report", core::ReceivedInvoicesSql("2025-03-01", "2025-03-31"), 1},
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
