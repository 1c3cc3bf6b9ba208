/*
 * Builds and loads the rows behind a restaurant order: queries for open orders, settings, item
 * numbers and products; new order headers and lines appended to in-memory sets; order numbers
 * drawn from a sequence; and print requests queued. AppendNewOrder must run before AppendOrderLine
 * when a table has no order, because each line copies the order's pedido_id and adds its total to
 * the order row. None of these helpers commits the caller's work; only NextOrderNumber runs a
 * transaction of its own.
 */
#include "services/restaurante/restaurante_order_rows.h"

#include "data/query.h"
#include "data/sequence.h"
#include "data/sql_literals.h"
#include "services/restaurante/restaurante_sql.h"

namespace zelto::restaurante {

// A NULL column compares as '0', so a number of "0" also matches orders that have no table or tab
// set.
void LoadOpenOrdersOf(DataSet& orders, std::string_view column, std::string_view number, Connection& connection) {
    OpenQuery(orders, OpenOrdersSql("   and coalesce(" + std::string(column) + ", '0')= " + SqlQuoted(number)),
              &connection);
}

void LoadOpenOrder(DataSet& orders, std::string_view pedido_id, Connection& connection) {
    OpenQuery(orders, OpenOrdersSql("and p.pedido_id = " + SqlQuoted(pedido_id)), &connection);
}

// Deletes from the end until at most one row remains. An empty set stays empty, and the cursor is
// left on the first row.
void KeepFirstRow(DataSet& dataset) {
    while (dataset.RecordCount() > 1) {
        dataset.Last();
        dataset.Delete();
    }
    dataset.First();
}

// A missing setting gives an empty string, not an error.
std::string SettingValue(std::string_view name, Connection& connection) {
    DataSet setting;
    OpenQuery(setting, "select valor from configuracao c where c.nome = " + SqlQuoted(name), &connection);
    if (setting.IsEmpty()) return "";
    setting.First();
    return setting.FieldByName("valor").AsString();
}

// The number is committed in its own transaction before it is returned, so it stays taken even if
// the caller's save is rolled back later.
std::string NextOrderNumber(Connection& connection) {
    // The very first draw creates the counter row; two first draws at once
    // can deadlock on it, and the loser simply draws again.
    constexpr unsigned kDeadlock = 1213;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction = BeginConnectionTransaction(connection);
            std::string numero = NextSequenceValue("pedido", "numero", 6, &connection);
            transaction.Commit();
            return numero;
        } catch (const DatabaseError& e) {
            // Only error code 1213 is retried, and at most five attempts are made. Any other
            // error, or a fifth deadlock, is rethrown to the caller.
            if (e.Code() != kDeadlock || attempt == 5) throw;
        }
    }
}

int64_t HighestItemNumber(std::string_view pedido_id, Connection& connection) {
    DataSet highest;
    OpenQuery(highest,
              "select max(numeroitem) numeroitem from pedidoproduto pp where pp.pedido_id = " + SqlQuoted(pedido_id),
              &connection);
    highest.First();
    return highest.FieldByName("numeroitem").AsInt();
}

// With tax_groups the query adds the tax columns and a left join, so a product with no tax group
// still returns its row. Cost and price come from database functions called with the company's
// ids, which are empty strings when the company set is empty.
void LoadItemProduct(DataSet& product, std::string_view produto_id, DataSet& company, bool tax_groups,
                     Connection& connection) {
    auto company_value = [&](const char* name) {
        return company.IsEmpty() ? std::string() : company.FieldByName(name).AsString();
    };
    std::string sql = "select p.produto_id, p.codigo, p.nome, p.unidademedida_id,";
    if (tax_groups)
        sql += "p.grupotributarioproduto_id, g.csticms_id, g.ecf_cfop_id, p.ncm_id, p.cesticms_id,"
               " p.grupoprodutopiscofins_id, p.grupoprodutopiscofins_id, p.grupotributarioprodutoipi_id,";
    sql += " getPrecoCustoCMV(p.produto_id, " + SqlQuoted(company_value("estruturacusto_id")) + ") custo,";
    sql += " getPrecoEmpresa(p.produto_id, " + SqlQuoted(company_value("tabelapreco_id")) + ", " +
           SqlQuoted(company_value("empresa_id")) + ") preco from produto p";
    if (tax_groups)
        sql += " left join grupotributarioproduto g on (g.grupotributarioproduto_id = p.grupotributarioproduto_id)";
    sql += " where p.produto_id = " + SqlQuoted(produto_id);
    OpenQuery(product, sql, &connection);
    product.First();
}

// Appends one header row. A batch order also records the seller and sets three flags to "1". A
// single-item order instead records the company's cost structure. Both totals start at zero for
// AppendOrderLine to add to.
void AppendNewOrder(DataSet& order, std::string_view numeromesa, std::string_view numerocomanda,
                    std::string_view numero, const OrderOwner& owner) {
    DataSet& company = *owner.company;
    auto company_value = [&](const char* name) {
        return company.IsEmpty() ? std::string() : company.FieldByName(name).AsString();
    };
    const DateTime now = DateTime::Now();
    order.Append();
    order["pedido_id"].SetString(NewGuidKey());
    order["datacadastro"].SetDateTime(now);
    order["data"].SetDateTime(now);
    order["numeromesa"].SetString(numeromesa);
    order["numerocomanda"].SetString(numerocomanda);
    order["numero"].SetString(numero);
    order["empresa_id"].SetString(owner.empresa_id);
    if (owner.batch) order["vendedor_pessoa_id"].SetString(owner.pessoa_id);
    order["estoque_id"].SetString(company_value("estoque_id"));
    order["tabelapreco_id"].SetString(company_value("tabelapreco_id"));
    if (!owner.batch) order["estruturacusto_id"].SetString(company_value("estruturacusto_id"));
    order["naturezaoperacao_id"].SetString(owner.natureza_id);
    order["valortotal"].SetMoney(Money());
    order["valortotalprodutos"].SetMoney(Money());
    if (owner.batch) {
        order["flagtipooperacao"].SetString("1");
        order["flagmovimentaestoque"].SetString("1");
        order["flagtaxaservico"].SetString("1");
    }
    order.Post();
}

void AppendOrderLine(DataSet& lines, DataSet& order, DataSet& product, std::string_view produto_id,
                     std::string_view complemento, Money quantidade, int64_t numeroitem, const OrderOwner& owner) {
    const Money custo = product["custo"].AsMoney();
    const Money preco = product["preco"].AsMoney();
    // For example, a price of 12.50 and a quantity of 3 give a line total of 37.50.
    const Money total = preco * quantidade;
    lines.Append();
    lines["pedidoproduto_id"].SetString(NewGuidKey());
    lines["pedido_id"].SetString(order["pedido_id"].AsString());
    lines["produto_id"].SetString(produto_id);
    lines["numeroitem"].SetInt(numeroitem);
    lines["codigoproduto"].SetString(product["codigo"].AsString());
    lines["nomeproduto"].SetString(product["nome"].AsString());
    lines["complementoproduto"].SetString(complemento);
    lines["tributaria_unidademedida_id"].SetString(product["unidademedida_id"].AsString());
    lines["comercial_unidademedida_id"].SetString(product["unidademedida_id"].AsString());
    lines["quantidadecomercial"].SetMoney(quantidade);
    lines["quantidadetributaria"].SetMoney(quantidade);
    lines["valorunitariocmv"].SetMoney(custo);
    lines["valortotalcmv"].SetMoney(custo * quantidade);
    // The same unit price goes into all four price columns.
    for (const char* price : {"valorunitariofinal", "valorunitariocomercial", "valorunitariotributario",
                              "valortabelapreco"})
        lines[price].SetMoney(preco);
    lines["valortotal"].SetMoney(total);
    lines["valortotalproduto"].SetMoney(total);
    // Only batch lines carry the tax columns, which LoadItemProduct fills only when tax_groups is
    // true.
    if (owner.batch) {
        lines["vendedor_pessoa_id"].SetString(owner.pessoa_id);
        lines["csticms_id"].SetString(product["csticms_id"].AsString());
        lines["cfop_id"].SetString(product["ecf_cfop_id"].AsString());
        lines["grupotributarioproduto_id"].SetString(product["grupotributarioproduto_id"].AsString());
        lines["grupoprodutopiscofins_id"].SetString(product["grupoprodutopiscofins_id"].AsString());
        lines["grupotributarioprodutoipi_id"].SetString(product["grupotributarioprodutoipi_id"].AsString());
    }
    lines.Post();

    // The line total is added to the order's current total, and both total columns are set to the
    // result. For example, 37.50 already on the order plus a 10.00 line gives 47.50.
    const Money order_total = order["valortotal"].AsMoney() + total;
    order.Edit();
    order["valortotal"].SetMoney(order_total);
    order["valortotalprodutos"].SetMoney(order_total);
    order.Post();
}

// A failing rollback is swallowed, so the caller can still return the original error's text.
void RollbackQuietly(Transaction& transaction) noexcept {
    try {
        transaction.Rollback();
    } catch (...) {
    }
}

// Inserts one queue row stamped with the database's now(). It runs inside the caller's transaction
// and is undone with it.
void QueuePrintRequest(std::string_view documento, std::string_view id, Connection& connection) {
    ExecuteSQL("insert into filaimpressaodocumento(documento, id, datarequisicao) values (" + SqlQuoted(documento) +
                   ", " + SqlQuoted(id) + ", now())",
               &connection);
}

}  // namespace zelto::restaurante
