#include "services/bridge/general_load_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/bridge/price_sql.h"
#include "services/endpoint_kit/person_columns.h"

namespace zelto::bridge {
namespace {

// The product file's columns behind the price of the load's table, in the
// order the point-of-sale program reads them. The long texts are cut so a
// line stays within what the store side accepts.
constexpr std::string_view kProductColumns =
    "p.produto_id, p.codigo, p.eantributavel, p.nome, p.integracao_id, p.pesoliquido, p.pesobruto, "
    "p.flagservico, p.precocustoatual, p.precocustomedio, p.precocustosimulado, p.precovendasimulado, "
    "p.imagem_id, p.fabricante_pessoa_id, p.marca_id, p.fornecedor_pessoa_id, p.unidademedida_id, "
    "p.categoria_id, p.datacadastro, p.dataalterado, p.ncm_id, p.flagembalagem, p.flagativo, p.altura, "
    "p.largura, p.comprimento, p.grupotributarioproduto_id, p.grupotributarioprodutoipi_id, "
    "p.grupoprodutopiscofins_id, p.codigoreferencia, p.flagexcluido, p.validade, p.receita, p.flagprodutokit, "
    "p.flagcomplementardescricao, p.flagnaopermitirmovimentar, p.produtokit_id, p.volumeunidade, "
    "p.unidadeafericao_id, p.unidadenegocio_id, p.flagservicofrete, p.flagservicofretetipo, p.identificador, "
    "p.garantia, p.imagem_thumbnail_id, p.tag, p.parent_id, p.flagtipoproduto, p.flagvalidaestoque, p.origem, "
    "p.localizacao_id, p.origemproduto, p.codigoipi, p.tpreco01, p.tpreco02, p.tpreco03, p.testoque01, "
    "p.testoque99, p.tcusto01, p.tcusto02, p.importacao_id, p.quantidadeembalagem, p.cesticms_id, "
    "p.ultimo_fornecedor_pessoa_id, p.valorenergetico, p.carboidrato, p.proteina, p.gorduratotal, "
    "p.gorduratrans, p.gordurasaturada, p.fibraalimentar, p.sodio, p.vd_valorenergetico, p.vd_carboidrato, "
    "p.vd_proteina, p.vd_gorduratotal, p.vd_gorduratrans, p.vd_gordurasaturada, p.vd_fibraalimentar, "
    "p.vd_sodio, p.flagdescontinuado, p.codigoregistroms, p.flagtipocontrolesngpc, p.datahoradescontinuado, "
    "p.descontinuado_usuario_id, p.comb_codigoanp, p.perfil_tamanho, p.perfil_qualidade, "
    "p.perfil_complemento_jardinagem, p.perfil_complemento_aquarismo, p.perfil_regiao, "
    "p.perfil_tipo_lojafisica, p.perfil_tipo_ecommerce, p.perfil_complemento_conveniencia, p.flagvalepresente, "
    "CAST(p.aplicacao as CHAR(255)) as aplicacao, CAST(p.observacao AS CHAR(255)) as observacao";

// The person file: the person columns, the number cut to the till's 20
// characters, and the tills' carrier flag.
const std::string& PersonFileColumns() {
    static const std::string columns = [] {
        std::string text;
        for (std::string_view name : PersonColumnNames()) {
            if (!text.empty()) text += ", ";
            text += name == "endereconumero" ? std::string("left(p.endereconumero, 20) as endereconumero")
                                             : "p." + std::string(name);
        }
        return text + ", p.flagtransportadorpdv";
    }();
    return columns;
}

// Work schedules of the last 30 days (and none older than 2024), promotions
// that ended at most 30 days ago, coupons valid within the last 30 days: the
// store keeps no history, only what may still apply.
constexpr std::string_view kLiveSchedule =
    "e.data > '2024-01-01' and e.datafinal >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and "
    "coalesce(e.flagexcluido,'0')='0'";
constexpr std::string_view kLivePromotion =
    "p.datafim >= ADDDATE(CURDATE(), INTERVAL -30 DAY) and coalesce(p.flagexcluido,'0')='0'";

// The tables with a query of their own besides the product and person files;
// empty for the others.
std::string FixedQuery(std::string_view name) {
    const std::string schedule(kLiveSchedule), promotion(kLivePromotion);
    if (name == "produtotabelapreco")
        return "select p.* from produtotabelapreco p inner join produto pr on (pr.produto_id = p.produto_id) "
               "inner join tabelapreco t on (t.tabelapreco_id = p.tabelapreco_id) "
               "where coalesce(p.flagexcluido,'0')='0' and coalesce(t.flagexcluido,'0')='0'";
    if (name == "produtoempresa")
        return "select p.produtoempresa_id, p.empresa_id, p.produto_id, p.estoqueinicial, p.dataultimavenda "
               "from produtoempresa p inner join produto pr on (pr.produto_id = p.produto_id) "
               "inner join empresa e on (e.empresa_id = p.empresa_id) "
               "inner join pessoa pe on (e.pessoa_id = pe.pessoa_id) "
               "where coalesce(p.flagexcluido,'0')='0' and coalesce(e.flagexcluido,'0')='0' "
               "and coalesce(pe.flagexcluido,'0')='0'";
    if (name == "categoria")
        return "select categoria_id, codigo, nome, parent_id, expedicao_id from categoria "
               "where coalesce(flagexcluido,0)=0";
    if (name == "marca") return "select marca_id, codigo, nome from marca where coalesce(flagexcluido,0)=0";
    if (name == "escalaservico") return "select e.* from escalaservico e where " + schedule;
    if (name == "escalaservicopessoa")
        return "select ep.* from escalaservicopessoa ep inner join escalaservico e "
               "on (ep.escalaservico_id = e.escalaservico_id) where " +
               schedule + " and ep.data >= ADDDATE(CURDATE(), INTERVAL -30 DAY)";
    // The name the point-of-sale program asks for, with its three "s".
    if (name == "escalaservicopesssoadia")
        return "select ep.* from escalaservicopessoadia ep inner join escalaservico e "
               "on (ep.escalaservico_id = e.escalaservico_id) where " +
               schedule;
    if (name == "cupomdesconto")
        return "select c.* from cupomdesconto c where c.datavalidade >= ADDDATE(CURDATE(), INTERVAL -30 DAY) "
               "and coalesce(c.flagexcluido,'0')='0'";
    if (name == "promocao") return "select p.* from promocao p where " + promotion + " order by p.datafim";
    if (name == "promocaoempresa")
        return "select pe.* from promocaoempresa pe inner join promocao p on (pe.promocao_id = p.promocao_id) "
               "where " +
               promotion;
    if (name == "promocaoitem")
        return "select pi.* from promocaoitem pi inner join promocao p on (pi.promocao_id = p.promocao_id) "
               "where " +
               promotion;
    return "";
}

}  // namespace

std::string PlainTableQuery(std::string_view nometabela) {
    return "select * from `" + std::string(nometabela) + "` ";
}

std::string ProductExportQuery(std::string_view tabelapreco_id) {
    // The price getPreco gives, joined once for all products rather than
    // called per product; in the products' key order, the order a walk of the
    // product table gives.
    return "select " + PriceValue("tp", "p") + " as tpreco01, " + std::string(kProductColumns) + " from produto p" +
           TablePriceJoin("tp", "p", tabelapreco_id) + " where coalesce(p.flagexcluido,'0')='0' order by p.produto_id";
}

std::string PersonExportQuery(bool partial) {
    std::string sql = "select " + PersonFileColumns() + " from pessoa p where (coalesce(flagexcluido,0)=0)";
    // The partial file leaves plain clients out: there are many of them and
    // the store registers its own at the till.
    if (partial)
        sql += " and (((p.flagempresa = 1) or (p.flagfornecedor = 1) or (p.flagvendedor = 1) or "
               "(p.flagfuncionario = 1) or (p.flagtransportadora = 1)))";
    return sql;
}

std::string GeneralExportQuery(std::string_view nometabela, bool partial, std::string_view tabelapreco_id) {
    if (nometabela == "produto" || nometabela == "estrutura") return ProductExportQuery(tabelapreco_id);
    if (nometabela == "pessoa") return PersonExportQuery(partial);
    std::string fixed = FixedQuery(nometabela);
    return fixed.empty() ? PlainTableQuery(nometabela) : fixed;
}

}  // namespace zelto::bridge
