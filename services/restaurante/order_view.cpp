// The lines of the open order of a table or tab.
#include "data/envelope.h"
#include "data/query.h"
#include "data/sql_literals.h"
#include "services/restaurante/operations.h"
#include "services/restaurante/sql_texts.h"

namespace zelto {

namespace {

// `id` is a table (or tab) number or an order id.
std::string OrderLines(std::string_view number_columns, std::string_view number_column, std::string_view id) {
    const std::string quoted = SqlQuoted(id);
    std::string sql = "select p.pedido_id, pp.pedidoproduto_id, pr.produto_id, p.numero, ";
    sql += number_columns;
    sql += ", p.flagmesafechada, p.valortotal valortotalpedido, pp.quantidadetributaria quantidade,"
           " pp.valorunitariofinal valorunitario, pp.valortotal valortotalitem, pr.codigo, pr.nome"
           " from pedido p left join pedidoproduto pp on (pp.pedido_id = p.pedido_id)"
           " left join produto pr on (pp.produto_id = pr.produto_id) where 1=1";
    sql += restaurante::kOpenOrderTestsOnP;
    sql += "and ((coalesce(";
    sql += number_column;
    sql += ", '0') = " + quoted + ") or (p.pedido_id = " + quoted + "))";

    DataSet lines;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(lines, sql, connection.get());
    }
    return DataSetToJsonText(lines, "pedido", true, "", true, false);
}

}  // namespace

std::string GetTableOrder(std::string_view id) { return OrderLines("p.numeromesa", "p.numeromesa", id); }

std::string GetTabOrder(std::string_view id) {
    return OrderLines("p.numeromesa, p.numerocomanda", "p.numerocomanda", id);
}

}  // namespace zelto
