// The product list of the waiter app.
#include "data/envelope.h"
#include "data/query.h"
#include "services/restaurante/operations.h"

namespace zelto {

namespace {

std::string ProductEnvelope(std::string_view sql) {
    DataSet products;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(products, sql, connection.get());
    }
    return DataSetToJsonText(products, "produto", true, "", true, false);
}

}  // namespace

// Picture URLs point into the picture cache, where the static files serve
// them; a product without a picture has none (concat of a null).
std::string ListProducts() {
    return ProductEnvelope(
        "select p.produto_id, p.codigo, p.nome, concat('/zelto/public/img/',p.imagem_id, '.jpg') imagem,"
        " c.nome categoria, tpreco01 preco, testoque01 estoque from produto p"
        " left join categoria c on (c.categoria_id = p.categoria_id)"
        " where coalesce(p.flagexcluido,0)=0 order by c.nome, p.nome");
}

}  // namespace zelto
