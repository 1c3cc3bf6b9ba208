/*
 * Builds the three queries for the pre-sales with one integration id. The header and customer
 * queries share the pet joins, and the lines query joins only the products. Each pre-sale matching
 * the id adds its own rows.
 */
#include "services/jobs/integration_presale_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

namespace {

// The pet of the pre-sale `p` as `a` and its breed as `r`, both required: a
// pre-sale without a pet of a known breed answers no row.
constexpr std::string_view kPetOfPreSale =
    " inner join animal a on (a.animal_id = p.animal_id)"
    " inner join animalraca r on (r.animalraca_id = a.animalraca_id)";

}  // namespace

std::string PreSaleHeaderSql(std::string_view id) {
    // The company code comes from the company's own person. The seller is an inner join, so a
    // pre-sale without a seller person gives no header row.
    return "select p.integracao_id id, pe.codigo codigoempresa, pv.cpf cpf_vendedor, p.valortotal"
           " from prevenda p" +
           std::string(kPetOfPreSale) +
           " inner join empresa e on (e.empresa_id = p.empresa_id)"
           " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " inner join pessoa pv on (pv.pessoa_id = p.vendedor_pessoa_id)"
           " where p.integracao_id = " + SqlQuoted(id);
}

std::string PreSaleCustomerSql(std::string_view id) {
    // City is a left join: a customer without a city keeps its row, with a null cidade. "id" and
    // animal_id are the integration ids of the pre-sale and the pet.
    return "select p.integracao_id id, c.codigo, c.cpf, c.emailcontato, c.nome, c.endereco, c.enderecobairro,"
           " c.enderecocep, cd.nome cidade, c.uf, c.telefone, a.integracao_id animal_id, a.animalraca_id,"
           " a.nome nomeanimal, r.nome nomeraca, r.especie codigoespecie, a.flagexcluido animal_excluido"
           " from prevenda p"
           " inner join pessoa c on (c.pessoa_id = p.pessoa_id)"
           " left join cidade cd on (cd.cidade_id = c.cidade_id)" +
           std::string(kPetOfPreSale) +
           " where p.integracao_id = " + SqlQuoted(id);
}

std::string PreSaleLinesSql(std::string_view id) {
    // A line whose product row is missing is left out. Lines come in their item-number order.
    return "select p.integracao_id id, pp.produto_id, pp.codigoproduto codigo, pp.nomeproduto nome, pp.quantidade,"
           " pp.valorunitario, pp.valortotal, pp.valordesconto"
           " from prevenda p"
           " inner join prevendaproduto pp on (pp.prevenda_id = p.prevenda_id)"
           " inner join produto pd on (pd.produto_id = pp.produto_id)"
           " where p.integracao_id = " + SqlQuoted(id) + " order by pp.numeroitem";
}

}  // namespace zelto::jobs
