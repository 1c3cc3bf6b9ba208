#include "services/jobs/records_sql.h"

#include <array>

#include "data/sql_literals.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kNotDeleted = "coalesce(flagexcluido,'0')='0'";

// The pet of the pre-sale `p` as `a` and its breed as `r`, both required: a
// pre-sale without a pet of a known breed answers no row.
constexpr std::string_view kPetOfPreSale =
    " inner join animal a on (a.animal_id = p.animal_id)"
    " inner join animalraca r on (r.animalraca_id = a.animalraca_id)";

std::string WholeTable(std::string_view table) {
    return "select * from " + std::string(table) + " where " + std::string(kNotDeleted) + " order by nome";
}

}  // namespace

std::string PeopleSql() {
    return "select p.pessoa_id, p.codigo, p.nome, p.emailcontato, p.cpf, p.cnpj, p.datanascimento, p.imagem_id,"
           " p.telefone, p.telefonecontato, p.endereco, p.endereconumero, p.enderecobairro, c.nome nomecidade,"
           " uf.nome uf, c.uf_id, c.codigoibge, coalesce(p.cnpj, p.cpf) cpfcnpj, p.datacadastro, p.dataalteracao,"
           " current_date datahoracarga"
           " from pessoa p"
           " left join cidade c on (c.cidade_id = p.cidade_id)"
           " left join uf on (uf.uf_id = c.uf_id)"
           " where coalesce(p.flagexcluido,'0')='0'";
}

std::string HighestOrderSql() {
    // Among equal totals the database picks the number.
    return "select P.numero, P.data, P.valortotal pedido_valortotal, P.pessoa_id, P.nomepessoa pessoa_nome,"
           " PP.produto_id, PP.codigoproduto produto_codigo, PP.nomeproduto produto_nome,"
           " PP.valorunitariocomercial valorunitario, PP.quantidadecomercial quantidade,"
           " PP.valortotal item_valortotal"
           " from pedido P"
           " left join pessoa C on (C.pessoa_id = P.pessoa_id)"
           " inner join pedidoproduto PP on (PP.pedido_id = P.pedido_id)"
           " where P.numero = (select T.numero from pedido T order by T.valortotal desc limit 1)"
           " order by P.numero desc";
}

std::string TableOrdersSql() {
    return "select pd.pedido_id, pd.valortotal, pd.nomepessoa from pedido pd"
           " where coalesce(pd.flagexcluido,'0')='0' and pd.datacadastro >= '2016-10-01'"
           " order by pd.datacadastro desc";
}

std::string LookupTableSql(std::string_view tabela) {
    if (tabela == "empresa")
        return "select e.*, pe.nome, pe.codigo from empresa e"
               " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
               " where coalesce(e.flagexcluido,'0')='0' and coalesce(pe.flagexcluido,'0')='0'"
               " order by pe.nome";
    if (tabela == "fornecedor")
        return "select * from pessoa where flagfornecedor = '1' and " + std::string(kNotDeleted) + " order by nome";
    if (tabela == "icms")
        return "select gp.grupotributarioproduto_id, gp.codigo, gp.nome, gp.icmsaliquota, i.codigo csticms,"
               " concat(gp.nome, '- CST:', i.codigo, ' - Aliq.: ', cast(gp.icmsaliquota as decimal(15,2)), '%')"
               " descricao"
               " from grupotributarioproduto gp"
               " left join csticms i on (i.csticms_id = gp.csticms_id)"
               " where coalesce(gp.flagexcluido,'0')='0'"
               " order by 6";
    static constexpr std::array<std::string_view, 4> kWholeTables = {"unidademedida", "localizacao", "categoria",
                                                                      "ncm"};
    for (std::string_view table : kWholeTables)
        if (tabela == table) return WholeTable(table);
    return "";
}

std::string PreSaleHeaderSql(std::string_view id) {
    return "select p.integracao_id id, pe.codigo codigoempresa, pv.cpf cpf_vendedor, p.valortotal"
           " from prevenda p" +
           std::string(kPetOfPreSale) +
           " inner join empresa e on (e.empresa_id = p.empresa_id)"
           " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " inner join pessoa pv on (pv.pessoa_id = p.vendedor_pessoa_id)"
           " where p.integracao_id = " + SqlQuoted(id);
}

std::string PreSaleCustomerSql(std::string_view id) {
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
    return "select p.integracao_id id, pp.produto_id, pp.codigoproduto codigo, pp.nomeproduto nome, pp.quantidade,"
           " pp.valorunitario, pp.valortotal, pp.valordesconto"
           " from prevenda p"
           " inner join prevendaproduto pp on (pp.prevenda_id = p.prevenda_id)"
           " inner join produto pd on (pd.produto_id = pp.produto_id)"
           " where p.integracao_id = " + SqlQuoted(id) + " order by pp.numeroitem";
}

std::string OccurrenceExistsSql(std::string_view ocorrenciaproduto_id) {
    return "select 1 from ocorrenciaproduto where ocorrenciaproduto_id = " + SqlQuoted(ocorrenciaproduto_id);
}

}  // namespace zelto::jobs
