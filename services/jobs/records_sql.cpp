/*
 * Builds the fixed SQL texts that records.cpp runs for people, the highest order, the orders list
 * and the forms' lookup lists. Each function returns a new string. LookupTableSql only chooses
 * among fixed texts, so the requested name never becomes part of the SQL, and it returns an empty
 * string for an unknown name. A row counts as live when its deletion flag is '0' or null.
 */
#include "services/jobs/records_sql.h"

#include <array>

namespace zelto::jobs {

namespace {

// Uses an unqualified column name, so it only fits statements over one table, as in WholeTable and
// the supplier list.
constexpr std::string_view kNotDeleted = "coalesce(flagexcluido,'0')='0'";

// Every table passed here must have a nome column, because the rows are ordered by it.
std::string WholeTable(std::string_view table) {
    return "select * from " + std::string(table) + " where " + std::string(kNotDeleted) + " order by nome";
}

}  // namespace

std::string PeopleSql() {
    // The left joins keep people without a city, with null city and state names. cpfcnpj takes the
    // cnpj when it is set and the cpf otherwise. current_date stamps each row with the day it was
    // read.
    return "select p.pessoa_id, p.codigo, p.nome, p.emailcontato, p.cpf, p.cnpj, p.datanascimento, p.imagem_id,"
           " p.telefone, p.telefonecontato, p.endereco, p.endereconumero, p.enderecobairro, c.nome nomecidade,"
           " uf.nome uf, c.uf_id, c.codigoibge, coalesce(p.cnpj, p.cpf) cpfcnpj, p.datacadastro, p.dataalteracao,"
           " current_date datahoracarga"
           " from pessoa p"
           " left join cidade c on (c.cidade_id = p.cidade_id)"
           " left join uf on (uf.uf_id = c.uf_id)"
           " where coalesce(p.flagexcluido,'0')='0'";
}

// The statement gives one row per item of every order with the chosen number. Because
// pedidoproduto is an inner join, an order without items gives no rows.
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
    // Only the id, total and customer name are read, and a null deletion flag counts as live.
    return "select pd.pedido_id, pd.valortotal, pd.nomepessoa from pedido pd"
           " where coalesce(pd.flagexcluido,'0')='0' and pd.datacadastro >= '2016-10-01'"
           " order by pd.datacadastro desc";
}

std::string LookupTableSql(std::string_view tabela) {
    // Names are compared exactly, so "Empresa" falls through to the empty string. For this list,
    // both the company and its person must be live.
    if (tabela == "empresa")
        return "select e.*, pe.nome, pe.codigo from empresa e"
               " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
               " where coalesce(e.flagexcluido,'0')='0' and coalesce(pe.flagexcluido,'0')='0'"
               " order by pe.nome";
    // Only people whose supplier flag is exactly '1' are listed, so a null flag excludes the
    // person.
    if (tabela == "fornecedor")
        return "select * from pessoa where flagfornecedor = '1' and " + std::string(kNotDeleted) + " order by nome";
    // order by 6 sorts by the sixth selected column, the built descricao text.
    if (tabela == "icms")
        return "select gp.grupotributarioproduto_id, gp.codigo, gp.nome, gp.icmsaliquota, i.codigo csticms,"
               " concat(gp.nome, '- CST:', i.codigo, ' - Aliq.: ', cast(gp.icmsaliquota as decimal(15,2)), '%')"
               " descricao"
               " from grupotributarioproduto gp"
               " left join csticms i on (i.csticms_id = gp.csticms_id)"
               " where coalesce(gp.flagexcluido,'0')='0'"
               " order by 6";
    // These four lists share one shape: every column of the live rows, ordered by name.
    static constexpr std::array<std::string_view, 4> kWholeTables = {"unidademedida", "localizacao", "categoria",
                                                                      "ncm"};
    for (std::string_view table : kWholeTables)
        if (tabela == table) return WholeTable(table);
    // records.cpp turns this empty answer into an invalid_argument error.
    return "";
}

}  // namespace zelto::jobs
