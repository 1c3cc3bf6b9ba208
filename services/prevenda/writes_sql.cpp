/*
 * Builds statement text and runs nothing. Each caller value goes through SqlQuoted, SqlText or
 * SqlMoney, and only table and column names are written into the text directly. Each function
 * returns one statement, so the caller picks the connection and transaction it runs in.
 */
#include "services/prevenda/writes_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/person_columns.h"

namespace zelto::prevenda {

std::string UserPersonSql(std::string_view usuario_id) {
    return "select u.pessoa_id from usuario u where usuario_id = " + SqlQuoted(usuario_id);
}

std::string CompanySql(std::string_view empresa_id) {
    return "select * from empresa e where e.empresa_id = " + SqlQuoted(empresa_id);
}

// Only the four customer texts use SqlText; the filter id uses SqlQuoted, and dataalterado takes
// the database's now().
std::string SetPreSaleCustomerSql(std::string_view prevenda_id, const PreSaleCustomer& customer) {
    // Texts as a saved row writes them: an empty one as null.
    return "update prevenda set cpf = " + SqlText(customer.cpf) + ", nomepessoa = " + SqlText(customer.nome) +
           ", telefone = " + SqlText(customer.telefone) + ", pessoa_id = " + SqlText(customer.pessoa_id) +
           ", dataalterado = now() where prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string ItemProductSql(std::string_view produto_id, std::string_view estruturacusto_id,
                           std::string_view tabelapreco_id, std::string_view empresa_id) {
    // coalesce turns a null flagservico into 0. The left join keeps a product with no tax group,
    // with its g columns null. custo and preco come from database functions called for this one
    // product.
    return "select p.produto_id, p.codigo, p.nome, p.unidademedida_id, coalesce(p.flagservico,0) flagservico,"
           " p.grupotributarioproduto_id, p.ncm_id, p.cesticms_id, p.grupoprodutopiscofins_id,"
           " p.grupotributarioprodutoipi_id, g.csticms_id, g.ecf_cfop_id,"
           " getPrecoCustoCMV(p.produto_id, " +
           SqlQuoted(estruturacusto_id) + ") custo, getPrecoEmpresa(p.produto_id, " + SqlQuoted(tabelapreco_id) +
           ", " + SqlQuoted(empresa_id) +
           ") preco from produto p"
           " left join grupotributarioproduto g on (g.grupotributarioproduto_id = p.grupotributarioproduto_id)"
           " where p.produto_id = " +
           SqlQuoted(produto_id);
}

std::string HighestItemNumberSql(std::string_view prevenda_id) {
    // max over no rows still yields one row, with a null numeroitem, when the pre-sale has no
    // items yet.
    return "select max(numeroitem) numeroitem from prevendaproduto pp where pp.prevenda_id = " +
           SqlQuoted(prevenda_id);
}

std::string PreSaleItemSql(std::string_view prevenda_id, std::string_view prevendaproduto_id) {
    // Both ids must match, so an item id from another pre-sale returns no rows.
    return "select * from prevendaproduto pp where pp.prevendaproduto_id = " + SqlQuoted(prevendaproduto_id) +
           " and pp.prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string DeletePreSaleItemSql(std::string_view prevendaproduto_id) {
    return "delete from prevendaproduto where prevendaproduto_id = " + SqlQuoted(prevendaproduto_id);
}

std::string SetPreSaleTotalsSql(std::string_view prevenda_id, Money total, std::string_view flagservico) {
    // Both totals take the same value: a total of 10.50 sets valortotal and valorsubtotal to
    // 10.50.
    std::string sql = "update prevenda set valortotal = " + SqlMoney(total) + ", valorsubtotal = " + SqlMoney(total);
    // When flagservico is empty the clause is left out and the stored flag stays as it was.
    if (!flagservico.empty()) sql += ", flagservico = " + SqlQuoted(flagservico);
    return sql + ", dataalterado = now() where prevenda_id = " + SqlQuoted(prevenda_id);
}

std::string PersonByDocumentSql(std::string_view document) {
    // Quoted once and reused for both the cpf and the cnpj test.
    const std::string quoted = SqlQuoted(document);
    // A null flagexcluido counts as not deleted; several persons can match when one's cpf equals
    // another's cnpj.
    return "select " + PersonColumns() + " from pessoa p where ((p.cpf = " + quoted + ") or (p.cnpj = " + quoted +
           ")) and coalesce(p.flagexcluido,'0') = '0'";
}

// 1<>1 is never true, so the result carries the person columns and no rows.
std::string EmptyPersonSql() { return "select " + PersonColumns() + " from pessoa p where 1<>1"; }

std::string CityByIbgeCodeSql(std::string_view codigoibge) {
    // The inner join drops a city whose uf_id names no state.
    return "select c.*, uf.nome uf from cidade c inner join uf on (uf.uf_id = c.uf_id) where c.codigoibge = " +
           SqlQuoted(codigoibge);
}

std::string PetSql(std::string_view animal_id) {
    // The fixed column list keeps the result's columns the same even if the table gains columns;
    // the backticks are MySQL-style identifier quotes.
    return "SELECT `animal_id`, `codigo`, `nome`, `pessoa_id`, `imagem_id`, `flagexcluido`, `animalraca_id`,"
           " `especie`, `datanascimento`, `obs`, `flagidoso`, `flagcardiaco`, `flaghepletico`, `flagalergico`,"
           " `flagoutros`, `flaglesionado`, `restricao`, `integracao_id`, `flagfalecido`, `datacadastro`,"
           " `dataalterado` FROM animal where animal_id = " +
           SqlQuoted(animal_id);
}

std::string LivePreSaleSql(std::string_view prevenda_id) {
    // 1=1 lets each following test start with "and"; coalesce to '0' makes a null flag count as
    // not set.
    return "select p.* from prevenda p where 1=1 and coalesce(p.flagexcluido, '0')= '0'"
           " and coalesce(p.flagprocessado, '0')= '0' and coalesce(p.flagcancelado, '0')= '0'"
           " and p.prevenda_id = " +
           SqlQuoted(prevenda_id);
}

}  // namespace zelto::prevenda
