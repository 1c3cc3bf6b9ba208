// The SQL that the routes "mesas" and "mesa/{id}" run per request, for the
// raw client baseline.
#pragma once

namespace zelto::bench {

// Selects the open orders that carry a table number. A NULL flag counts as '0' through coalesce.
// The test on numeromesa is a string comparison against '0'. statusmesa and nomevendedor are
// constants, and dataalterado is today's date.
inline constexpr const char* kTablesSql =
    "select pedido_id, numero, numeromesa, flagmesafechada,'green' statusmesa, curdate() dataalterado,"
    " valortotal, nomepessoa, 'Gar\xE7om: Teste' nomevendedor from pedido where 1=1"
    " and coalesce(flagcancelado,'0')= '0' and coalesce(flagexcluido, '0')= '0'"
    " and coalesce(flagfaturado, '0')= '0' and coalesce(numeromesa, '0')> '0' ";

// Selects the order of table 12, or the order whose id is '12', once per line with its product.
// The left joins keep an order that has no lines as a single row whose item and product columns
// are NULL.
inline constexpr const char* kTableOrderSql =
    "select p.pedido_id, pp.pedidoproduto_id, pr.produto_id, p.numero, p.numeromesa, p.flagmesafechada,"
    " p.valortotal valortotalpedido, pp.quantidadetributaria quantidade, pp.valorunitariofinal valorunitario,"
    " pp.valortotal valortotalitem, pr.codigo, pr.nome from pedido p"
    " left join pedidoproduto pp on (pp.pedido_id = p.pedido_id)"
    " left join produto pr on (pp.produto_id = pr.produto_id) where 1=1"
    " and coalesce(p.flagcancelado,'0')= '0' and coalesce(p.flagexcluido, '0')= '0'"
    " and coalesce(p.flagfaturado, '0')= '0' and ((coalesce(p.numeromesa, '0') = '12')"
    " or (p.pedido_id = '12'))";

}  // namespace zelto::bench
