#include "services/bridge/plu_file_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::bridge {
namespace {

// A decimal as its whole number of hundredths, rounded half away from zero.
// Scales read these fields as an implied two-decimal number; every digit is
// kept, so a price of 100 or more is not cut short.
std::string Hundredths(const std::string& value) { return "cast(round(" + value + "*100) as char)"; }

// What a product and a packaging line share, read from the product `pr`:
// the top-level category (the first id of the category's hierarchy; a
// product whose top-level category is missing is not written), taxes, unit,
// price, cost, NCM and CEST.
std::string ProductJoins(const std::string& pr, const std::string& tabelapreco, const std::string& estruturacusto) {
    return " inner join categoria c on c.categoria_id = " + pr + ".categoria_id"
           " inner join categoria pc on pc.categoria_id = SUBSTRING_INDEX(coalesce(c.hierarquia_parent_id,0),',', 1)"
           " left join grupotributarioproduto gp on gp.grupotributarioproduto_id = " + pr + ".grupotributarioproduto_id"
           " left join csticms cst on cst.csticms_id = gp.csticms_id"
           " left join produtotabelapreco pt on pt.produto_id = " + pr + ".produto_id and pt.tabelapreco_id = " +
           tabelapreco +
           " left join unidademedida u on u.unidademedida_id = " + pr + ".unidademedida_id"
           " left join estruturacustoproduto ecp on ecp.produto_id = " + pr + ".produto_id"
           " AND ecp.estruturacusto_id = " + estruturacusto +
           " left join ncm n on n.ncm_id = " + pr + ".ncm_id"
           " left join grupoprodutopiscofins gppc on gppc.grupoprodutopiscofins_id = " + pr +
           ".grupoprodutopiscofins_id"
           " left join cstpis on cstpis.cstpis_id = gppc.saida_cstpis_id"
           " left join cstcofins on cstcofins.cstcofins_id = gppc.saida_cstcofins_id"
           " left join cesticms cest on cest.cesticms_id = " + pr + ".cesticms_id";
}

// The top-level category's code, then the tax situation letter with the
// ICMS rate ("T18"; the letter alone for rate 0), alike for both kinds of line.
std::string SectionAndTaxColumns() {
    return " pc.codigo SESSAO,"
           " Concat(gp.ecf_situacaotributaria, if(gp.icmsaliquota = 0,'',gp.icmsaliquota)) Tributacao,";
}

// The columns after the price, alike for products and packagings.
std::string ColumnsAfterPrice() {
    return " coalesce(u.abreviacao,'UN') Unidade,"
           " 0 validade,"
           " coalesce(" + Hundredths("ecp.custofinal") + ",0) Custo,"
           " 'T' IPPT, 'T' IAT, 'N' inIsentoPisCofins,"
           " Coalesce(n.codigo,0) NCM,"
           " 0 cdTipoItemAtividade,"
           " cst.codigo CST," +
           Hundredths("gppc.saida_aliquotapis") + " prPIS," + Hundredths("gppc.saida_aliquotacofins") +
           " prCOFINS,"
           " cstpis.codigo CSTPIS,"
           " cstcofins.codigo CSTCofins,"
           " 0 cdNatRecPIS, 0 cdNatRecCOFINS, 0 cdEANVasilhame, 0 prTotalTributos,"
           " coalesce(cest.codigo,0) CEST,";
}

}  // namespace

std::string PluProductsSql(std::string_view tabelapreco_id, std::string_view estruturacusto_id) {
    const std::string tabelapreco = SqlQuoted(tabelapreco_id);
    const std::string estruturacusto = SqlQuoted(estruturacusto_id);

    const std::string products =
        "SELECT LPAD(replace(p.codigo,'-',''),13,0) interno,"
        " replace(coalesce(p.eantributavel,p.codigo),'-','') EAN,"
        " p.nome `Dec.Comp`,"
        " p.nome `Desc.Res`," +
        SectionAndTaxColumns() + " coalesce(" + Hundredths("pt.precofinal") + ",0) Preco," + ColumnsAfterPrice() +
        " 1 ordenador"
        " FROM produto p" +
        ProductJoins("p", tabelapreco, estruturacusto) +
        " WHERE COALESCE(p.flagtipoproduto,00) =00 AND COALESCE(p.flagexcluido,0) =0";

    // A packaging is sold at the product's price plus its own surcharge
    // percentage (a negative one is a discount; none is no surcharge, not a
    // price of zero), rounded to cents first.
    const std::string packagings =
        "SELECT LPAD(replace(coalesce(p.codigo,pp.codigo),'-',''),13,0) interno,"
        " replace(COALESCE(p.eancomercial,p.codigo,pp.eantributavel,pp.codigo),'-','') EAN,"
        " if(coalesce(pp.nome,'') <> '', pp.nome, p.complemento) `Dec.Comp`,"
        " if(coalesce(p.complemento,'') <> '', p.complemento, pp.nome) `Desc.Res`," +
        SectionAndTaxColumns() + " " +
        Hundredths("round((pt.precofinal +(pt.precofinal * (ROUND(coalesce(p.aliquotaacrescimodesconto,0),2)/100))),2)") +
        " Preco," + ColumnsAfterPrice() +
        " 2 ordenador"
        " FROM produtounidademedida p"
        " inner join produto pp on pp.produto_id = p.produto_id" +
        ProductJoins("pp", tabelapreco, estruturacusto) +
        " WHERE COALESCE(pp.flagtipoproduto,00) =00 AND COALESCE(pp.flagexcluido,0) = 0"
        " and COALESCE(p.flagexcluido,0)=0";

    // Products before their packagings where the internal code is the same.
    return "SELECT * FROM(" + products + " UNION " + packagings + ") t ORDER BY 1,ordenador,2";
}

}  // namespace zelto::bridge
