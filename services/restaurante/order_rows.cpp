/*
 * Builds what the waiter's adds write: it reads and locks the open order of a table or tab, reads
 * settings, product rows and the highest item number, draws order numbers, appends order and line
 * rows in memory with their totals, and writes headers and print requests. Callers load and lock
 * the order first, append a new order when there is none, append every line, draw the number with
 * SetOrderNumber only after all lines fitted, and save header and lines inside their own
 * transaction.
 */
#include "services/restaurante/order_rows.h"

#include <stdexcept>

#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "services/restaurante/orders_sql.h"

namespace zelto::restaurante {

void LoadOpenOrdersOf(DataSet& orders, std::string_view column, std::string_view number, Connection& connection) {
    OpenQuery(orders, OpenOrdersOfSql(column, number), &connection);
}

void LoadLockedOpenOrders(DataSet& orders, std::string_view column, std::string_view number, WriteLocks& locks,
                          Connection& connection) {
    // Each round locks the order found first and reads again; the read that
    // finds an order already locked is the one to work from. A second round
    // is needed only when the order changed hands in between (invoiced or
    // cancelled at the till), so a few rounds always settle.
    for (int round = 0; round < 5; ++round) {
        // Example: round 0 finds order A and locks it; round 1 reads again, finds A first and
        // already held, and returns. If A was invoiced meanwhile and B comes first, B is locked
        // and checked in the next round.
        LoadOpenOrdersOf(orders, column, number, connection);
        orders.First();
        if (orders.IsEmpty()) return;
        const std::string pedido_id = orders["pedido_id"].AsString();
        if (locks.HoldsRecord(pedido_id)) return;
        locks.LockRecord(pedido_id);
    }
    // Five rounds without the first order staying in hand end in the busy-record error.
    throw std::runtime_error(std::string(kRecordBusy));
}

void LoadOpenOrder(DataSet& orders, std::string_view pedido_id, Connection& connection) {
    OpenQuery(orders, OpenOrderSql(pedido_id), &connection);
}

void KeepFirstRow(DataSet& dataset) {
    // Rows are removed from the end until one is left, then the dataset is put on it so later
    // reads see the kept order.
    while (dataset.RecordCount() > 1) {
        dataset.Last();
        dataset.Delete();
    }
    dataset.First();
}

std::string SettingValue(std::string_view name, Connection& connection) {
    DataSet setting;
    OpenQuery(setting, SettingSql(name), &connection);
    if (setting.IsEmpty()) return "";
    setting.First();
    return setting.FieldByName("valor").AsString();
}

std::string NextOrderNumber(Connection& connection) {
    // The very first draw creates the counter row; two first draws at once
    // can deadlock on it, and the loser simply draws again.
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction = BeginConnectionTransaction(connection);
            std::string numero = NextSequenceValue("pedido", "numero", 6, &connection);
            // Committed here, apart from the caller's transaction, so the drawn number stays used
            // even when the caller's writes roll back.
            transaction.Commit();
            return numero;
        } catch (const DatabaseError& e) {
            if (e.Code() != kDeadlockError || attempt == 5) throw;
        }
    }
}

int64_t HighestItemNumber(std::string_view pedido_id, Connection& connection) {
    DataSet highest;
    OpenQuery(highest, HighestItemNumberSql(pedido_id), &connection);
    highest.First();
    return highest.FieldByName("numeroitem").AsInt();
}

void LoadItemProduct(DataSet& product, std::string_view produto_id, DataSet& company, bool tax_groups,
                     Connection& connection) {
    // An empty company row gives blank cost structure, price table and company ids to the product
    // query.
    auto company_value = [&](const char* name) {
        return company.IsEmpty() ? std::string() : company.FieldByName(name).AsString();
    };
    const std::string sql = ItemProductSql(produto_id, company_value("estruturacusto_id"),
                                           company_value("tabelapreco_id"), company_value("empresa_id"), tax_groups);
    OpenQuery(product, sql, &connection);
    product.First();
}

void AppendNewOrder(DataSet& order, std::string_view numeromesa, std::string_view numerocomanda,
                    std::string_view numero, const OrderOwner& owner) {
    // owner.company must point at a dataset; it is dereferenced without a check.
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
    // Callers pass a blank number here and set the real one with SetOrderNumber once the lines
    // fitted.
    order["numero"].SetString(numero);
    order["empresa_id"].SetString(owner.empresa_id);
    // The batch records the seller and the three operation flags; the single add instead records
    // the company's cost structure.
    if (owner.batch) order["vendedor_pessoa_id"].SetString(owner.pessoa_id);
    order["estoque_id"].SetString(company_value("estoque_id"));
    order["tabelapreco_id"].SetString(company_value("tabelapreco_id"));
    if (!owner.batch) order["estruturacusto_id"].SetString(company_value("estruturacusto_id"));
    order["naturezaoperacao_id"].SetString(owner.natureza_id);
    // Totals start at zero so each AppendOrderLine can add its line's total.
    order["valortotal"].SetMoney(Money());
    order["valortotalprodutos"].SetMoney(Money());
    if (owner.batch) {
        order["flagtipooperacao"].SetString("1");
        order["flagmovimentaestoque"].SetString("1");
        order["flagtaxaservico"].SetString("1");
    }
    order.Post();
}

void SetOrderNumber(DataSet& order, std::string_view numero) {
    order.Edit();
    order["numero"].SetString(numero);
    order.Post();
}

bool AppendOrderLine(DataSet& lines, DataSet& order, DataSet& product, std::string_view produto_id,
                     std::string_view complemento, Money quantidade, int64_t numeroitem, const OrderOwner& owner) {
    const Money custo = product["custo"].AsMoney();
    const Money preco = product["preco"].AsMoney();
    Money total, total_cost, order_total;
    // Money arithmetic that overflows throws std::overflow_error, turned into false before
    // anything is appended.
    try {
        total = preco * quantidade;
        total_cost = custo * quantidade;
        order_total = order["valortotal"].AsMoney() + total;
    } catch (const std::overflow_error&) {
        return false;
    }
    // Every value is checked against its column before Append, so a false result leaves both
    // datasets untouched. Example: price 12.50 times quantity 2 gives 25.00, and an order at 40.00
    // becomes 65.00.
    if (!FitsDecimalColumn(quantidade) || !FitsDecimalColumn(total) || !FitsDecimalColumn(total_cost) ||
        !FitsDecimalColumn(order_total))
        return false;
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
    lines["valortotalcmv"].SetMoney(total_cost);
    // The product's price fills all four unit price columns alike.
    for (const char* price : {"valorunitariofinal", "valorunitariocomercial", "valorunitariotributario",
                              "valortabelapreco"})
        lines[price].SetMoney(preco);
    lines["valortotal"].SetMoney(total);
    lines["valortotalproduto"].SetMoney(total);
    if (owner.batch) {
        lines["vendedor_pessoa_id"].SetString(owner.pessoa_id);
        lines["csticms_id"].SetString(product["csticms_id"].AsString());
        lines["cfop_id"].SetString(product["ecf_cfop_id"].AsString());
        lines["grupotributarioproduto_id"].SetString(product["grupotributarioproduto_id"].AsString());
        lines["grupoprodutopiscofins_id"].SetString(product["grupoprodutopiscofins_id"].AsString());
        lines["grupotributarioprodutoipi_id"].SetString(product["grupotributarioprodutoipi_id"].AsString());
    }
    lines.Post();

    // Both order totals get the same running sum, so a header saved whole carries the new lines'
    // totals.
    order.Edit();
    order["valortotal"].SetMoney(order_total);
    order["valortotalprodutos"].SetMoney(order_total);
    order.Post();
    return true;
}

void SaveOrderHeader(DataSet& order, bool is_new, Money added, Connection& connection) {
    // A new order is saved as its whole row; an existing one only gets its totals raised by
    // `added` through an update.
    if (is_new) {
        SaveDataSetToTable(order, "pedido", false, &connection, true, false);
        return;
    }
    ExecuteSQL(RaiseOrderTotalsSql(order["pedido_id"].AsString(), added), &connection);
}

void QueuePrintRequest(std::string_view documento, std::string_view id, Connection& connection) {
    ExecuteSQL(PrintRequestSql(documento, id), &connection);
}

}  // namespace zelto::restaurante
