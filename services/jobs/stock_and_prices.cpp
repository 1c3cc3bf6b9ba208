// The employee app's stock, price and picture lists, read whole by the app
// to work offline.
#include "data/sql_literals.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

// The route hands over the request's token (already checked): the stock is
// that of the token user's company, in the company's own stock. A user
// without a known company sees none; a company without a stock of its own
// matches only stock rows without one.
std::string ListStockByCompany(std::string_view token) {
    const std::string empresa_id = SessionContext(token, "empresa_id");
    return CatalogueEnvelope(
        "select est.produto_id, p.codigo produto_codigo, sum(est.quantidade) quantidade from produtoestoque est"
        " inner join produto p on (p.produto_id = est.produto_id)"
        " inner join empresa e on (e.empresa_id = est.empresa_id)"
        " where est.empresa_id = " + SqlQuoted(empresa_id) +
            " and est.estoque_id = coalesce(e.estoque_id, '') group by est.produto_id",
        "estoque", false);
}

// Every product in every price table it belongs to; the app shows prices with
// two decimals and never rounds one up.
std::string ListProductPrices() {
    return CatalogueEnvelope(
        "select pp.produtotabelapreco_id, p.produto_id, p.codigo produto_codigo, t.nome,"
        " truncate(getpreco(p.produto_id, pp.tabelapreco_id),2) preco"
        " from produto p inner join produtotabelapreco pp on (pp.produto_id = p.produto_id)"
        " inner join tabelapreco t on (t.tabelapreco_id = pp.tabelapreco_id)"
        " where coalesce(p.flagexcluido,'0')='0' and coalesce(t.flagexcluido,'0')='0'",
        "preco", false);
}

// Addresses into the picture cache that the picture export (route
// "exportaimagem") fills.
std::string ListProductImages() {
    return CatalogueEnvelope(
        "select pi.produto_id, p.codigo produto_codigo,"
        " CONCAT_WS('', 'zelto/public/img/', pi.imagem_id, '.jpg') imagem,"
        " CONCAT_WS('', 'zelto/public/thumb/', pi.imagem_id, '.jpg') thumbnail"
        " from produtoimagem pi inner join produto p on (p.produto_id = pi.produto_id)",
        "imagem", false);
}

}  // namespace zelto::jobs
