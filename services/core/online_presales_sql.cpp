/*
 * Builds the SQL text for the pre-sale feed, the single pre-sale, invoicing, generic table rows
 * and the delivery platform token. Outside values enter only through SqlQuoted, SqlInteger or
 * SqlDateMidnight. The one exception is the table name in TableRowSql, which goes in unquoted and
 * relies on IsPlainSqlName having accepted it first. OnlineList gives the five feed lists one
 * shared filter, and NumberOrId gives the detail and contact statements one shared lookup.
 * LockPreSaleForInvoiceSql is meant to run inside a transaction before InvoicePreSaleSql.
 */
#include "services/core/online_presales_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::core {

namespace {

// A pre-sale passes when it is settled, when its status allows invoicing, or when it has no status
// at all. Because status is left-joined, a status_id with no matching status row gives a NULL
// flag, and such a pre-sale passes only if settled.
constexpr std::string_view kInvoiceable =
    " where ((coalesce(op.flagquitado,'0')='1') or ((COALESCE(s.flagPermiteFaturar,'0')='1') OR (op.status_id IS "
    "NULL)))";

// Each optional filter is appended with "and" after kInvoiceable, so that clause must come last
// before them. The join text must begin with a space. For example, id "42" with an empty company
// and a zero date adds only the condition on op.prevenda_id.
std::string OnlineList(std::string_view select, std::string_view join, DateTime date, std::string_view id,
                       std::string_view empresa_id) {
    std::string sql = std::string(select) + " from prevenda op left join status s ON(s.status_id = op.status_id)";
    sql += join;
    sql += kInvoiceable;
    if (!id.empty()) sql += "   and op.prevenda_id = " + SqlQuoted(id);
    if (!empresa_id.empty()) sql += "   and op.empresa_id = " + SqlQuoted(empresa_id);
    // A date whose Days() is not above zero adds no filter; otherwise the list starts at midnight
    // of that day.
    if (date.Days() > 0) sql += "   and op.datahora >= " + SqlDateMidnight(date);
    return sql;
}

// The same quoted text is compared with both the number and the id, so callers may pass either
// one.
std::string NumberOrId(std::string_view id) {
    const std::string quoted = SqlQuoted(id);
    return "  where ((pv.numero = " + quoted + ") or (pv.prevenda_id = " + quoted + "))";
}

}  // namespace

// This is a multi-table update in MySQL syntax. It only touches pre-sales from the last ten days
// whose sale is not cancelled and that are not processed yet, so rows already marked are left
// alone.
std::string CloseSoldPreSalesSql() {
    return "update prevenda p   join movimentosaidaprevenda mp on (p.prevenda_id = mp.prevenda_id)"
           " join movimentosaida m on (m.movimentosaida_id = mp.movimentosaida_id)"
           " set p.flagprocessado = '1'"
           " where coalesce(m.flagcancelado,'0')='0' and coalesce(p.flagprocessado,'0')='0'"
           " and p.data >= DATE_SUB(CURDATE(),interval 10 day)";
}

std::string OnlinePreSalesSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return OnlineList("select op.*", "", date, id, empresa_id);
}

std::string OnlinePreSaleItemsSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return OnlineList("select opi.*", " inner join prevendaproduto opi on (opi.prevenda_id = op.prevenda_id)", date,
                      id, empresa_id);
}

std::string OnlinePreSalePaymentsSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return OnlineList("select opi.*", " inner join prevendapagamento opi on (opi.prevenda_id = op.prevenda_id)",
                      date, id, empresa_id);
}

// This is an inner join on the feed's pre-sales, so a customer comes back once for each of their
// matching pre-sales.
std::string OnlinePreSaleCustomersSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return OnlineList("select p.*", " inner join pessoa p on (p.pessoa_id = op.pessoa_id)", date, id, empresa_id);
}

std::string OnlinePreSaleContactsSql(DateTime date, std::string_view id, std::string_view empresa_id) {
    return OnlineList("select p.*", " inner join pessoacontato p on (p.pessoacontato_id = op.pessoacontato_id)",
                      date, id, empresa_id);
}

// Items drive the query, so a pre-sale without items returns no rows. The customer is left-joined,
// so a pre-sale without a customer still lists its items with empty customer columns. Item order
// follows numeroitem.
std::string PreSaleDetailSql(std::string_view id) {
    return "select pv.prevenda_id, pv.integracao_id, p.pessoa_id, pp.prevendaproduto_id, pv.flagentrega,"
           " pv.flagretira, pv.flagquitado, pv.flagprocessado, pv.valortotal valortotalprevenda, p.telefone,"
           " p.telefonecontato, pv.lojavirtual_id, pv.transportadora_id, pv.transportadora_nome,"
           " pv.transportadora_servico_id, coalesce(pv.flagcancelado,'0') flagcancelada, pv.vendedor_pessoa_id,"
           " p.nome, coalesce(p.cpf, p.cnpj) cpfcnpj, pv.valoracrescimo valoracrescimototal,"
           " pv.valordesconto valordescontototal, pp.valoracrescimo valoracrescimoitem,"
           " pp.valordesconto valordescontoitem, pp.quantidade, pp.valorunitario, pp.valorunitariotabela,"
           " pp.produto_id, pp.codigoproduto, pv.aliquotaacrescimo aliquotaacrescimototal,"
           " pv.aliquotadesconto aliquotadescontototal, pp.aliquotaacrescimo aliquotaacrescimoitem,"
           " pp.aliquotadesconto aliquotadescontoitem, pp.flagcancelado flagcanceladoitem, pp.flagcancelado,"
           " p.endereco, p.endereconumero, p.enderecobairro, p.enderecocep, p.enderecocomplemento, p.uf,"
           " pv.entrega_endereco, pv.entrega_endereconumero, pv.entrega_enderecobairro, pv.entrega_enderecocep,"
           " pv.entrega_enderecocomplemento, pv.pessoacontato_id, pv.enderecocompleto,"
           " pv.entrega_enderecocomplemento, pv.entrega_enderecouf, pv.pessoacontato_id"
           "  from prevendaproduto pp inner join prevenda pv on (pv.prevenda_id = pp.prevenda_id)"
           "  left join pessoa p on (p.pessoa_id = pv.pessoa_id)" +
           NumberOrId(id) + " order by pp.numeroitem";
}

std::string PreSaleContactSql(std::string_view id) {
    return " select * from pessoacontato p inner join prevenda pv on(pv.pessoacontato_id = p.pessoacontato_id) " +
           NumberOrId(id);
}

std::string PreSalePaymentsSql(std::string_view prevenda_id) {
    return "select pp.*   from prevendapagamento pp  where (pp.prevenda_id = " + SqlQuoted(prevenda_id) + ") ";
}

// "for update" keeps the row locked until the surrounding transaction ends, so two tills cannot
// invoice the same pre-sale at once.
std::string LockPreSaleForInvoiceSql(std::string_view prevenda_id) {
    return "select flagcancelado, flagexcluido, documentocupom_id, numeroserie from prevenda where prevenda_id = " +
           SqlQuoted(prevenda_id) + " for update";
}

std::string InvoicePreSaleSql(std::string_view prevenda_id, std::string_view documentocupom_id,
                              std::string_view numeroserie) {
    // The same quoted document id is written to both documentocupom_id and movimentosaida_id.
    const std::string document = SqlQuoted(documentocupom_id);
    return "update prevenda    set numeroserie = " + SqlQuoted(numeroserie) + ",   documentocupom_id = " + document +
           ",   movimentosaida_id = " + document + ",   flagprocessado = '1'    where prevenda_id = " +
           SqlQuoted(prevenda_id);
}

bool IsPlainSqlName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // The first character must be a letter or "_", and only ASCII counts. For example, "a1"
        // passes, while "1a", "a-b" and "a`b" fail.
        if (!(letter || (digit && i > 0))) return false;
    }
    return true;
}

std::string TableExistsSql(std::string_view table) {
    return "select count(*) quantidade from information_schema.tables"
           " where table_schema = database() and table_name = " +
           SqlQuoted(table);
}

std::string TableRowSql(std::string_view table, std::string_view id) {
    const std::string name(table);
    // The name is placed inside backticks without quoting, which is only sound after
    // IsPlainSqlName. The key column is the table name plus "_id", so "pessoa" gives `pessoa_id`.
    // An empty id returns every row.
    std::string sql = "select *   from `" + name + "`";
    if (!id.empty()) sql += " where  `" + name + "_id` = " + SqlQuoted(id);
    return sql;
}

std::string PlatformAddressSql() { return "select getVariavel(" + SqlQuoted("rappi-url") + ") variavel"; }

// This picks the newest token that has not expired yet, or no row if none is left.
std::string CachedPlatformTokenSql() {
    return "select *   from integracaorappitoken i  where i.expiracaotoken > now()   order by expiracaotoken desc "
           " limit 1 ";
}

std::string PlatformStoreSql(std::string_view empresa_id) {
    return "select l.codigo, l.nome, l.integracao_id from lojavirtual l where coalesce(l.flagexcluido,'0')='0'"
           " and l.nome like '%RAPPI%' and l.empresa_id = " +
           SqlQuoted(empresa_id) + " ORDER BY l.codigo ";
}

// The expiry is 300 seconds short of the lifetime. For example, 3600 stores an expiry of now plus
// 3300 seconds and a validity of 3600. A lifetime under 300 stores an expiry already past, which
// CachedPlatformTokenSql never returns.
std::string StorePlatformTokenSql(std::string_view token, long long lifetime) {
    return "insert into integracaorappitoken(integracaorappitoken_id,token,expiracaotoken, validadetoken) "
           "values(uuid(), " +
           SqlQuoted(token) + ", date_add(now(), interval " + SqlInteger(lifetime - 300) + " second), " +
           SqlInteger(lifetime) + ")";
}

}  // namespace zelto::core
