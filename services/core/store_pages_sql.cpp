/*
 * Builds the SQL texts of the store lookups: versions, people, addresses, layouts, products, data
 * collection, recent users, product pages, service rosters, remote releases and pre-sales. Every
 * outside value goes through SqlQuoted and every date through SqlDateMidnight, and Concat joins
 * the pieces. Some builders work in pairs: SystemVersionIdSql finds the newest id that
 * SystemVersionSql then reads, the two recent-user queries share one date test, and the two roster
 * queries share one filter helper on different aliases.
 */
#include "services/core/store_pages_sql.h"

#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/person_columns.h"
#include "util/text.h"

namespace zelto::core {

namespace {

// The date tests of the recent-users queries.
std::string ChangedAfter(DateTime threshold) {
    // The midnight literal is built once and used in all three tests. A row counts when the user
    // was created or changed, or its person was created, after that midnight.
    const std::string t = SqlDateMidnight(threshold);
    return Concat({"((u.datacadastro > ", t, ") or (u.dataalterado > ", t, ") or (p.datacadastro > ", t, "))"});
}

// The roster filters on the alias, each only when given.
std::string RosterFilters(std::string_view alias, DateTime date, std::string_view escalaservico_id,
                          std::string_view empresa_id) {
    std::string out;
    // Each filter begins with "and", so callers put "(1=1)" first. The alias lets the same tests
    // apply to escalaservico directly ("op") or through the join ("es").
    if (!escalaservico_id.empty())
        out += Concat({"   and ", alias, ".escalaservico_id = ", SqlQuoted(escalaservico_id)});
    if (!empresa_id.empty()) out += Concat({"   and ", alias, ".empresa_id = ", SqlQuoted(empresa_id)});
    // A zero or negative date adds no test.
    if (date.Days() > 0) out += Concat({"   and ", alias, ".datacadastro >= ", SqlDateMidnight(date)});
    return out;
}

}  // namespace

std::string SystemVersionIdSql(std::string_view app) {
    // max() skips deleted rows, where a null flag reads as '0'. With no match it still answers one
    // row with a null id.
    return "select max(id) id   from versaosistema  where coalesce(flagexcluido, '0') = '0'    and nome = " +
           SqlQuoted(app);
}

std::string SystemVersionSql(std::string_view id) {
    return "select *   from versaosistema  where id = " + SqlQuoted(id);
}

std::string PersonSql(std::string_view id) {
    const std::string q = SqlQuoted(id);
    // The one quoted value is tried as pessoa_id, cpf and cnpj, so any of the three finds the
    // person. Matches on several columns give several rows.
    return Concat({"select ", PersonColumns(), " from pessoa p where ((p.pessoa_id = ", q, ") or (p.cpf = ", q,
                ") or (p.cnpj = ", q, ")) and coalesce(p.flagexcluido,'0') = '0'"});
}

std::string PersonCompanySql(std::string_view pessoa, std::string_view empresa) {
    return Concat({"select p.*   from pessoaempresa p  where (p.pessoa_id = ", SqlQuoted(pessoa), ") ",
                "   and (p.empresa_id = ", SqlQuoted(empresa), ") "});
}

std::string AddressByCepSql(std::string_view cep) { return "select *   from enderecos e  where e.cep = " + SqlQuoted(cep); }

std::string LayoutsSql(std::string_view iddocumento) {
    std::string sql =
        "select iddocumento, dataalterado, datacadastro, flagexcluido, flagprincipal, flagprotegido, integracao_id, "
        "layout_id, nome, referencia, template, '0' flag from layout";
    // An empty iddocumento lists every layout, including those flagged deleted; the flag column is
    // always the constant '0'.
    if (!iddocumento.empty()) sql += " where iddocumento = " + SqlQuoted(iddocumento);
    return sql;
}

std::string LayoutTemplateSql(std::string_view layout_id) {
    return "select layout_id, template  from layout where layout_id = " + SqlQuoted(layout_id);
}

std::string ProductByCodeSql(std::string_view codigo) {
    const std::string q = SqlQuoted(codigo);
    // The code is matched against codigo or the taxable EAN, and the base unit always reports a
    // packaging quantity of 1.
    return Concat({"select p.produto_id, p.codigo, p.eantributavel ean, p.nome, 1 qtdeembalegem, p.imagem_url"
                "   from produto p  where (codigo = ",
                q, " or p.eantributavel=", q, ")   and coalesce(p.flagexcluido,0)=0 "});
}

std::string ProductByPackagingSql(std::string_view codigo) {
    // This looks the code up as a packaging EAN. CONCAT_WS skips nulls, so a null complemento
    // leaves the plain name, and the quantity comes from the packaging row.
    return Concat({"select p.produto_id, p.codigo, pu.eancomercial ean, CONCAT_WS(\"\",p.nome,pu.complemento) nome,"
                " pu.quantidade qtdeembalegem, p.imagem_url   from produto p "
                " inner join produtounidademedida pu on (pu.produto_id = p.produto_id) "
                " where pu.eancomercial = ",
                SqlQuoted(codigo), "   and coalesce(p.flagexcluido,0)=0 "});
}

std::string DataCollectionSql(std::string_view codigo) {
    return "select c.codigo id, c.nome coleta_nome, ci.produto_codigo, ci.quantidade   from coletadados c "
           " inner join coletadadositem ci on (c.coletadados_id = ci.coletadados_id)  where c.codigo = " +
           SqlQuoted(codigo);
}

std::string RecentUsersSql(DateTime threshold) {
    return "select u.* from usuario u left join pessoa p on (p.pessoa_id = u.pessoa_id)"
           " where coalesce(u.flagexcluido,\"0\")=\"0\" and " +
           ChangedAfter(threshold);
}

std::string RecentUserPersonsSql(DateTime threshold) {
    return Concat({"select ", PersonColumns(), " from pessoa p inner join usuario u on (u.pessoa_id = p.pessoa_id) where ",
                ChangedAfter(threshold)});
}

std::string ProductRowSql(std::string_view produto_id) {
    return " select * from produto where produto_id = " + SqlQuoted(produto_id);
}

std::string ProductStockRowsSql(std::string_view produto_id) {
    // The inner joins keep a stock row only when its company exists and that company's estoque_id
    // matches a stock row.
    return "select pe.* from produtoestoque pe inner join empresa e on (e.empresa_id = pe.empresa_id)"
           " inner join estoque t on (t.estoque_id = e.estoque_id) where pe.produto_id = " +
           SqlQuoted(produto_id);
}

std::string ProductPicturesSql(std::string_view produto_id) {
    return " select * from produtoimagem where produto_id = " + SqlQuoted(produto_id);
}

std::string ProductCompanyStocksSql(std::string_view produto_id) {
    // Stock rows are joined on the company's own estoque_id, so each company shows only that
    // stock's quantity. The left joins keep companies without a city.
    return "select p.codigo, p.nome, pd.imagem_id, c.nome nomecidade, coalesce(p.cnpj, p.cpf) cpfcnpj, e.empresa_id,"
           " pe.quantidade  from empresa e inner join pessoa p on (p.pessoa_id = e.pessoa_id)"
           " inner join produtoestoque pe on (pe.empresa_id = e.empresa_id and pe.estoque_id = e.estoque_id)"
           " inner join produto pd on (pd.produto_id = pe.produto_id)"
           " left join cidade c on (c.cidade_id = p.cidade_id) left join uf on (uf.uf_id = c.uf_id)"
           " where coalesce(e.flagexcluido,'0')='0' and coalesce(p.flagexcluido,'0')='0' and pd.produto_id = " +
           SqlQuoted(produto_id) + " order by p.codigo";
}

std::string ProductPageSql(std::string_view produto_id) {
    return "select produto_id,codigo,nome, observacao, aplicacao,imagem_id from produto where produto_id = " +
           SqlQuoted(produto_id);
}

std::string ProductPageStocksSql(std::string_view produto_id) {
    // Only stocks whose codigo is '01' count, summed per company: rows of 3 and 5 give Estoque 8.
    return "select p.nome Filial, sum(pe.quantidade) Estoque from produtoestoque pe"
           " inner join empresa e on (e.empresa_id = pe.empresa_id) inner join pessoa p on (p.pessoa_id = e.pessoa_id)"
           " inner join estoque est on (est.estoque_id = pe.estoque_id) where pe.produto_id = " +
           SqlQuoted(produto_id) + "   and est.codigo = '01'  group by e.empresa_id, p.codigo, p.nome order by p.codigo";
}

std::string ServiceRostersSql(DateTime date, std::string_view escalaservico_id, std::string_view empresa_id) {
    return "select op.*   from escalaservico op  where (1=1) " +
           RosterFilters("op", date, escalaservico_id, empresa_id);
}

std::string ServiceRosterPeopleSql(DateTime date, std::string_view escalaservico_id, std::string_view empresa_id) {
    return "select ep.* from escalaservicopessoa ep"
           " inner join escalaservico es on (es.escalaservico_id = ep.escalaservico_id) where (1=1) " +
           RosterFilters("es", date, escalaservico_id, empresa_id);
}

std::string TodaysRemoteReleasesSql() {
    return "select l.liberacaoremota_id, u.usuario_id, e.empresa_id, pe.codigo empresa_codigo, pe.nome empresa_nome,"
           " u.login usuario_login, u.codigo usuario_codigo, l.mensagem, l.mensagemoperador, l.mensagemresposta"
           " from liberacaoremota l inner join usuario u on (u.usuario_id = l.usuario_id)"
           " inner join empresa e on (l.empresa_id = e.empresa_id) inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where l.datahora >= CURDATE()";
}

std::string PreSalesForCheckoutSql() {
    return "select pv.*, p.nome nomepessoa from prevenda pv left join pessoa p on (p.pessoa_id = pv.pessoa_id)"
           " inner join empresa e on (e.empresa_id = pv.empresa_id)"
           " where (coalesce(pv.flagconferido,0)=1 or coalesce(e.flagobrigarcheckout,0)= 0)"
           // The open ones (a null flag reads as '0'), found through the index
           // on the three flags rather than by reading every pre-sale.
           " and (pv.flagprocessado = '0' or pv.flagprocessado is null)"
           " and (pv.flagexcluido = '0' or pv.flagexcluido is null)"
           " and (pv.flagcancelado = '0' or pv.flagcancelado is null) ORDER BY pv.numero ";
}

}  // namespace zelto::core
