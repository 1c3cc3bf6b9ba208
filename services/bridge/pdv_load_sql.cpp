/*
 * Builds the terminal load's SQL as plain text. The generator first runs SaleOperationSettingSql
 * and passes its value to PdvCompaniesSql. It then runs each query from PdvTableQueries, naming
 * the file after the entry's table, and reads NewestGeneralLoadIdSql to pick the load id. The
 * eight promotion builders share one template, PromotionSql, which adds the end-date test and the
 * per-company exclusion; each builder supplies only its columns, item table and extra filters.
 * Product prices and cost come from the price_sql helpers as joins rather than per-row calls.
 */
#include "services/bridge/pdv_load_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/bridge/price_sql.h"
#include "util/text.h"

namespace zelto::bridge {

namespace {

// The promotions the tills apply: still running today and not switched off
// for this company (a promotion counts for every company unless a
// `promocaoempresa` row turns it off for one). `detail` is the item table
// joined under `alias`; `filters` are the file's own conditions.
std::string PromotionSql(std::string_view columns, std::string_view detail, std::string_view alias,
                         std::string_view filters, std::string_view empresa_id) {
    // The end-date test compares days, so a promotion ending today is still included, and nothing
    // checks the start date, so one not yet begun is sent with its datainicio. CURDATE() is the
    // database server's date, not the service's. `filters` is appended directly after that test,
    // so each piece must begin with its own "and". A `promocaoempresa` row with flagativo '1' or
    // for another company leaves the promotion in.
    return Concat({"select ", columns, "  from promocao p  inner join ", detail, " ", alias, " on (", alias,
                ".promocao_id = p.promocao_id)  where (date(p.datafim) >= CURDATE())", filters,
                "    and not exists (select 1 from promocaoempresa pe where (pe.promocao_id = p.promocao_id)"
                " and (coalesce(pe.flagativo,'0')='0') and (pe.empresa_id = ",
                SqlQuoted(empresa_id), "))"});
}

// coalesce turns a null flag into '0', so an unflagged promotion counts as not authorised and is
// left out.
constexpr std::string_view kAuthorised = "    and (coalesce(p.flagautorizada,'0')='1')";
// Here a null flag also reads as '0', so a promotion with no deletion flag counts as not deleted.
// The leading blanks keep the pieces apart once concatenated.
constexpr std::string_view kNotDeleted = "    and (coalesce(p.flagexcluido,'0')='0')";
// date() drops the time of day, so the files carry day-only start and end values.
constexpr std::string_view kPromotionDates = "date(p.datainicio) datainicio, date(p.datafim) datafim";

// A null quantity is sent as 1, so a row without one applies from a single unit.
std::string PromotionQuantityDiscountSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoitemquantidadedesconto_id promocaoquantidadedesconto_id, p.flagfidelidade, ",
                             kPromotionDates,
                             ", pic.produto_id, pic.desconto_produto_id, coalesce(pic.quantidade,1) quantidadevenda,"
                             " pic.precovendadia, pic.percentualdesconto, pic.precofinal"}),
                        "promocaoitemquantidadedesconto", "pic", Concat({kAuthorised, kNotDeleted}), empresa_id);
}

// The item's minimum quantity is sent as quantidadevenda, with 1 when null; the negotiated price
// becomes precofinal.
std::string PromotionItemSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoitem_id, p.flagfidelidade, ", kPromotionDates,
                             ", pic.produto_id, coalesce(pic.quantidademinima,1) quantidadevenda, pic.precovendadia,"
                             " pic.precovendanegociado precofinal"}),
                        "promocaoitem", "pic", Concat({kAuthorised, kNotDeleted}), empresa_id);
}

// Like the item file, but the wholesale quantity keeps its own column name, quantidade.
std::string PromotionWholesaleSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoatacado_id, p.flagfidelidade, ", kPromotionDates,
                             ", pic.produto_id, coalesce(pic.quantidade,1) quantidade, pic.precovendadia,"
                             " pic.precovendanegociado precofinal"}),
                        "promocaoatacado", "pic", Concat({kAuthorised, kNotDeleted}), empresa_id);
}

// Take-N-pay-M: with quantidadeleve 3 and quantidadepague 2 the row carries quantidadevenda 3 and
// quantidadedesconto 1. The extra filter keeps only rows where take exceeds pay (nulls as 0), so
// every row gives at least one unit off.
std::string PromotionQuantitySql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoitemquantidade_id promocaoquantidade_id, p.flagcategoria, p.flagfidelidade, ",
                             kPromotionDates,
                             ", pic.produto_id, pic.quantidadeleve quantidadevenda,"
                             " (pic.quantidadeleve - pic.quantidadepague) quantidadedesconto"}),
                        "promocaoitemquantidade", "pic",
                        Concat({"    and (coalesce(pic.quantidadeleve,0)>coalesce(pic.quantidadepague,0))", kAuthorised,
                             kNotDeleted}),
                        empresa_id);
}

// Each row gives one unit of brinde_produto_id once quantidadevenda units are bought; the gift
// count is the constant 1.
std::string PromotionGiftSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoitemquantidadebrinde_id promocaoquantidadebrinde_id, p.flagfidelidade, ",
                             kPromotionDates,
                             ", pic.produto_id, pic.brinde_produto_id, coalesce(pic.quantidade,1) quantidadevenda,"
                             " 1 quantidadebrinde"}),
                        "promocaoitemquantidadebrinde", "pic", Concat({kAuthorised, kNotDeleted}), empresa_id);
}

// Rows with no quantity or no positive percentage are dropped, since they would give no discount;
// the percentage is renamed percentualdescontoitem.
std::string PromotionProgressiveSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoitemprogressiva_id promocaoprogressiva_id, p.promocao_id, p.flagfidelidade, ",
                             kPromotionDates,
                             ", pic.produto_id, pic.quantidade quantidadevenda, pic.quantidadedesconto,"
                             " pic.percentualdesconto percentualdescontoitem"}),
                        "promocaoitemprogressiva", "pic",
                        Concat({"    and ((coalesce(pic.quantidade,0)>0) and (coalesce(pic.percentualdesconto,0)>0.00))",
                             kAuthorised, kNotDeleted}),
                        empresa_id);
}

// This file and the value-discount one filter only on deletion, with no authorisation condition.
std::string PromotionDiscountSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pic.promocaoitemdesconto_id promocaodesconto_id, p.promocao_id, p.flagfidelidade,"
                             " p.codigofidelidade, ",
                             kPromotionDates, ", pic.produto_id, pic.valorunitariofinal valorunitario"}),
                        "promocaoitemdesconto", "pic", kNotDeleted, empresa_id);
}

// Joined under the alias "pd" rather than "pic"; each row is a minimum purchase value with its
// percentage and coupon.
std::string PromotionValueDiscountSql(std::string_view empresa_id) {
    return PromotionSql(Concat({"pd.promocaodescontovalor_id, pd.valorminimo, pd.percentualdesconto, p.promocao_id,"
                             " p.flagfidelidade, p.cupomdesconto, ",
                             kPromotionDates}),
                        "promocaodescontovalor", "pd", kNotDeleted, empresa_id);
}

}  // namespace

// An empty result makes SaleOperationNature return an empty text, which PdvCompaniesSql then
// receives.
std::string SaleOperationSettingSql() {
    return "select valor from configuracao where nome = 'EST_OPERACAOVENDA'";
}

// The inner join drops companies without a person row, which is what makes CompanyCnpjOrFail fail
// for them. The left join keeps companies without a city, with its columns null. The setting value
// is placed as a literal column in every row.
std::string PdvCompaniesSql(std::string_view naturezaoperacao_id) {
    return Concat({"select e.empresa_id, p.codigo, p.nome nomefantasia, p.razaosocial nome, p.cnpj, p.endereco,"
                " p.endereconumero, p.inscricaoestadual, c.nome nomecidade, c.codigoibge codigocidade, e.crt,"
                " p.enderecocomplemento, p.enderecocep, p.enderecobairro, p.uf, c.uf_id codigouf, e.pessoa_id,"
                " e.tabelapreco_id, e.mensagempromocionalpdv, e.nfce_token, e.nfce_idtoken, e.flagdetalharpos,"
                " e.tefvalorparcelaminima, e.tefvalorparcelamentoespecial, e.tefqtdeparcelaminima,"
                " e.tefqtdeparcelamentoespecial, e.estoque_id, ",
                SqlText(naturezaoperacao_id),
                " naturezaoperacao_id, tipotaxaentrega, taxaentrega, tipotaxaservico, taxaservico,"
                " flagdeduzirfcppiscofins, flagdeduziricmspiscofins, pdv_flagsangriaautomatica, pdv_valormaximocaixa,"
                " pdv_valorsaque, pdv_quantidadevendassangria"
                "  from empresa e  inner join pessoa p on (e.pessoa_id = p.pessoa_id)"
                "  left join cidade c on (c.cidade_id = p.cidade_id)"});
}

// The inner select is wrapped so the outer where can test the computed alias valorunitario, which
// the inner where cannot see. For example, a product priced 0.00 with flagservico '0' is dropped,
// while one with flagservico '1' stays. nome loses every '|' character, and quantidadeestoque is
// always 0, stamped with the query time.
std::string PdvProductsSql(const PdvLoadKeys& keys) {
    return Concat({"select * from (select p.produto_id, p.parent_id, p.flagprodutokit, p.codigo,"
                " p.eantributavel eancomercial, replace(p.nome, '|', '') nome, coalesce(u.abreviacao, 'UN') unidade,"
                " 'A' iat, 'T' ippt, p.flagservico, p.flagvalepresente, p.percentualbonus,"
                " gt.ecf_situacaotributaria situacaotributaria, gt.ecf_cfop_id cfop_id, cfop.codigo cfop, ",
                TablePriceValue("tp"), " valortabela, ", CompanyPriceValue("ep", "tp"), " valorunitario, ",
                CostValue("cc", "p"), " valorcmv,"
                " gt.icmsaliquota aliquotaicms, gt.aliquotaicmsfecp, cest.codigo cesticms, cest.cesticms_id,"
                " cst.codigo csticms, cst.csticms_id, ncm.codigo ncm, ncm.carga_trib_nac aliquotaibpt,"
                " cstipi.cstipi_id, cstipi.codigo cstipi, ipi.aliquotaipi, cstpis.codigo cstpis, cstpis.cstpis_id,"
                " gpc.saida_aliquotapis aliquotapis, cstcofins.cstcofins_id, cstcofins.codigo cstcofins,"
                " gpc.saida_aliquotacofins aliquotacofins, current_timestamp datahoraestoque,"
                " 0 quantidadeestoque, coalesce(p.datacadastro, current_timestamp) datacadastro, p.dataalterado"
                "  from produto p",
                // The prices and the cost as the stored functions give them,
                // joined once for all products rather than called per product.
                TablePriceJoin("tp", "p", keys.tabelapreco_id),
                CompanyPriceJoin("ep", "p", keys.tabelapreco_id, keys.empresa_id),
                CostJoin("cc", "p", keys.estruturacusto_id),
                "  left join unidademedida u on (u.unidademedida_id = p.unidademedida_id)"
                "  left join grupotributarioproduto gt on (gt.grupotributarioproduto_id = p.grupotributarioproduto_id)"
                "  left join csticms cst on (cst.csticms_id = gt.csticms_id)"
                "  left join cfop on (cfop.cfop_id = gt.ecf_cfop_id)"
                "  left join ncm on (ncm.ncm_id = p.ncm_id)"
                "  left join grupoprodutopiscofins gpc on (gpc.grupoprodutopiscofins_id = p.grupoprodutopiscofins_id)"
                "  left join cstpis on (cstpis.cstpis_id = gpc.saida_cstpis_id)"
                "  left join cstcofins on (cstcofins.cstcofins_id = gpc.saida_cstcofins_id)"
                "  left join grupotributarioprodutoipi ipi"
                " on (ipi.grupotributarioprodutoipi_id = p.grupotributarioprodutoipi_id)"
                "  left join cstipi on (cstipi.cstipi_id = ipi.cstipi_id)"
                "  left join cesticms cest on (cest.cesticms_id = p.cesticms_id)"
                "  where (coalesce(p.flagexcluido,'0')='0')"
                // A product with an active characteristic marked "do not sell" stays off the tills.
                "    and not exists (select 1 from produtocaracteristicaproduto pre"
                " inner join caracteristicaproduto cp on (cp.caracteristicaproduto_id = pre.caracteristicaproduto_id)"
                " where (pre.produto_id = p.produto_id) and (coalesce(pre.flag,'0') = '1')"
                " and (coalesce(cp.flagnaovender,'0') = '1'))) x"
                // A till cannot sell a product without price, but a service is priced at the sale.
                " where (coalesce(valorunitario,0.00) > 0.00) or (coalesce(flagservico,'0')='1')"
                // The products' key order, the order a walk of the product table gives.
                " order by produto_id"});
}

// The vector order is the order the files are written after empresa.pdv. Each entry's table plus
// ".pdv" must match a name in kPackageEntries, or ZipPackage will not find the file.
std::vector<PdvLoadQuery> PdvTableQueries(const PdvLoadKeys& keys) {
    // Quoted once here for promocaorelampago; the promotion builders quote the id themselves
    // through PromotionSql.
    const std::string empresa = SqlQuoted(keys.empresa_id);
    std::vector<PdvLoadQuery> queries;
    // Every user is sent. The join condition leaves pessoa_id null for users whose person is not a
    // seller, without dropping the user.
    queries.push_back({"usuario",
                       "select u.usuario_id, u.codigo, u.nome, u.login, u.senha, u.descontomaximopermitido,"
                       " p.pessoa_id, u.perfil_id, u.flagprivilegiado, u.codigologin  from usuario u"
                       // Only a seller's person reaches the till, which credits sales to it.
                       "  left join pessoa p on (p.pessoa_id = u.pessoa_id) and (coalesce(p.flagvendedor,0) = 1)"});
    // Only permissions whose compname matches the pattern are sent.
    queries.push_back({"permissao",
                       "select permissao_id, usuario_id, modulo, compname, ukey, formname, flag  from permissao"
                       "  where compname like '%ZeltoPDV%'"});
    // A person is sent if any one of the client, seller or carrier flags is '1'.
    queries.push_back({"pessoa",
                       "select p.pessoa_id, p.codigo, p.nome, p.cnpj, p.cpf, p.endereco, p.endereconumero,"
                       " p.enderecocomplemento, p.enderecocep, p.enderecobairro, p.uf, p.tabelapreco_id,"
                       " p.flagvendedor, p.telefone, p.telefonecontato, p.emailcontato, p.cidade_id,"
                       " p.inscricaoestadual, c.nome nomecidade, c.codigoibge codigocidade, c.uf_id codigouf,"
                       " p.flagtransportadorpdv  from pessoa p  left join cidade c on (c.cidade_id = p.cidade_id)"
                       "  where (coalesce(p.flagcliente,'0')= '1' or coalesce(p.flagvendedor,'0')= '1'"
                       " or coalesce(p.flagtransportadora,'0')= '1')"});
    // A null flagativo counts as active and a null flagexcluido as not deleted, so only explicitly
    // switched-off or deleted conditions are left out.
    queries.push_back({"condicaopagamento",
                       "select condicaopagamento_id, codigo, nome, tipopagamento, dias, flagtef, flagfechamentocego,"
                       " descontopadrao  from condicaopagamento"
                       "  where (coalesce(flagativo,'1')='1') and (coalesce(flagexcluido,'0')='0')"});
    queries.push_back({"caixafinanceiro", "select * from caixafinanceiro where coalesce(flagexcluido,'0')='0'"});
    queries.push_back({"produto", PdvProductsSql(keys)});
    // The inner join drops packagings whose unit no longer exists.
    queries.push_back({"produtounidademedida",
                       "select p.*, u.abreviacao unidade  from produtounidademedida p"
                       "  inner join unidademedida u on (u.unidademedida_id = p.unidademedida_id)"});
    queries.push_back({"produtokit", "select * from produtokit"});
    queries.push_back({"categoria",
                       "select categoria_id, codigo, nome, parent_id, expedicao_id  from categoria"
                       "  where coalesce(flagexcluido,0)=0"});
    queries.push_back({"promocaoquantidadedesconto", PromotionQuantityDiscountSql(keys.empresa_id)});
    queries.push_back({"promocaoitem", PromotionItemSql(keys.empresa_id)});
    queries.push_back({"promocaoatacado", PromotionWholesaleSql(keys.empresa_id)});
    queries.push_back({"promocaoquantidade", PromotionQuantitySql(keys.empresa_id)});
    queries.push_back({"promocaoquantidadebrinde", PromotionGiftSql(keys.empresa_id)});
    queries.push_back({"promocaoprogressiva", PromotionProgressiveSql(keys.empresa_id)});
    queries.push_back({"promocaodesconto", PromotionDiscountSql(keys.empresa_id)});
    queries.push_back({"promocaodescontovalor", PromotionValueDiscountSql(keys.empresa_id)});
    // Flash promotions skip the shared template: they filter on the company column directly and on
    // not yet processed, with no date test.
    queries.push_back({"promocaorelampago",
                       "select * from promocaorelampago  where (coalesce(flagautorizado,'0')='1') and (empresa_id = " +
                           empresa + ") and (coalesce(flagprocessado,'0')='0')"});
    queries.push_back({"contratoconvenio", "select * from contratoconvenio where coalesce(flagexcluido,0)=0"});
    // Coupons already processed are left out, along with deleted ones.
    queries.push_back({"cupomdesconto",
                       "select * from cupomdesconto"
                       "  where (coalesce(flagexcluido, '0') = '0') and (coalesce(flagprocessado, '0') = '0')"});
    queries.push_back(
        {"integracaocrescevendas", "select * from integracaocrescevendas where coalesce(flagexcluido, '0') = '0'"});
    queries.push_back(
        {"cupompromocionalpadrao", "select * from cupompromocionalpadrao where coalesce(flagexcluido, '0') = '0'"});
    return queries;
}

// max always returns one row, with id null when no general load exists. ReadLoadId then yields
// nothing, and TerminalLoadId falls back to the clock.
std::string NewestGeneralLoadIdSql() { return "select max(id) id from cargapdv where tipocarga = 'GERAL'"; }

}  // namespace zelto::bridge
