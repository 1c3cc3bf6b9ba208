// Copying a pre-sale into an order (`pedido` and `pedidoproduto`, under the
// ids of the pre-sale and its items), for the programs that work from
// orders. The pre-sale itself is left as it is, so the copy can be made
// again: each run writes the order as the pre-sale stands then.
#include <exception>
#include <memory>
#include <string>

#include "data/json/json_status.h"
#include "data/saver/row_state_saver.h"
#include "data/session/query.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "services/prevenda/closing.h"
#include "services/prevenda/closing_sql.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/presale_lock.h"
#include "util/log.h"

namespace zelto::prevenda {

namespace {

// The number an order copied from a pre-sale carries; a different number
// under the pre-sale's id means the order is someone else's.
std::string OrderNumberOf(DataSet& header) { return "PV" + header["numero"].AsString(); }

// The one order row, from the pre-sale's header.
void AppendOrder(DataSet& order, DataSet& header) {
    order.Append();
    order["pedido_id"].Assign(header["prevenda_id"]);
    for (const char* column :
         {"empresa_id", "pessoa_id", "estoque_id", "usuario_id", "vendedor_pessoa_id", "nomepessoa", "data",
          "tabelapreco_id", "valortotal"})
        order[column].Assign(header[column]);
    order["datacadastro"].Assign(header["datahora"]);
    order["numero"].SetString(OrderNumberOf(header));
    order["valortotalprodutos"].Assign(header["valorsubtotal"]);
    order["cpfcnpjpessoa"].Assign(header["cpf"]);
    order["telefonepessoa"].Assign(header["telefone"]);
    order.Post();
}

// One order item from a pre-sale item and its product. A product that is no
// longer there leaves the product's columns empty and the cost 0.
void AppendOrderItem(DataSet& lines, DataSet& item, DataSet& product, DataSet& header) {
    const bool has_product = !product.IsEmpty();
    auto from_product = [&](const char* target, const char* source) {
        if (has_product)
            lines[target].Assign(product[source]);
        else
            lines[target].SetNull();
    };
    const Money custo = has_product ? product["custo"].AsMoney() : Money();
    const Money quantidade = item["quantidade"].AsMoney();

    lines.Append();
    lines["pedidoproduto_id"].Assign(item["prevendaproduto_id"]);
    lines["pedido_id"].Assign(item["prevenda_id"]);
    // A cancelled item stays cancelled in the order.
    for (const char* column :
         {"produto_id", "numeroitem", "codigoproduto", "nomeproduto", "valortotal", "flagcancelado"})
        lines[column].Assign(item[column]);
    from_product("tributaria_unidademedida_id", "unidademedida_id");
    from_product("comercial_unidademedida_id", "unidademedida_id");
    lines["quantidadecomercial"].Assign(item["quantidade"]);
    lines["quantidadetributaria"].Assign(item["quantidade"]);
    lines["valorunitariocmv"].SetMoney(custo);
    lines["valortotalcmv"].SetMoney(custo * quantidade);
    for (const char* price : {"valorunitariofinal", "valorunitariocomercial", "valorunitariotributario",
                              "valortabelapreco"})
        lines[price].Assign(item["valorunitario"]);
    // The seller of the pre-sale, not of the item.
    lines["vendedor_pessoa_id"].Assign(header["vendedor_pessoa_id"]);
    from_product("csticms_id", "csticms_id");
    from_product("cfop_id", "ecf_cfop_id");
    from_product("grupotributarioproduto_id", "grupotributarioproduto_id");
    from_product("grupoprodutopiscofins_id", "grupoprodutopiscofins_id");
    from_product("grupotributarioprodutoipi_id", "grupotributarioprodutoipi_id");
    lines.Post();
}

// What the read stage hands the save stage, or the refusal it ends with.
struct OrderCopy {
    std::string refusal;
    std::string id;  // the pre-sale's stored id, the order's id
    DataSet order, lines;
};

void ReadOrderCopy(OrderCopy& copy, LockedPreSale& presale, Connection& connection) {
    if (!presale.Found()) {
        copy.refusal = kPreSaleNotFound;
        return;
    }
    if (presale.OpenAtTerminal()) {
        copy.refusal = kPreSaleOnAnotherDevice;
        return;
    }
    if (presale.Closed()) {
        copy.refusal = kPreSaleClosed;
        return;
    }
    DataSet& header = presale.Header();
    copy.id = header["prevenda_id"].AsString();

    DataSet existing;
    OpenQuery(existing, OrderOfPreSaleSql(copy.id), &connection);
    existing.First();
    if (!existing.IsEmpty() && existing["numero"].AsString() != OrderNumberOf(header)) {
        copy.refusal = kPreSaleHasOrder;
        return;
    }

    DataSet company, items;
    OpenQuery(company, CompanyCostStructureSql(header["empresa_id"].AsString()), &connection);
    company.First();
    const std::string estruturacusto_id = company.IsEmpty() ? std::string() : company["estruturacusto_id"].AsString();
    OpenQuery(items, OrderSourceItemsSql(copy.id), &connection);
    OpenQuery(copy.order, EmptyOrderSql(), &connection);
    OpenQuery(copy.lines, EmptyOrderItemsSql(), &connection);

    AppendOrder(copy.order, header);
    for (items.First(); !items.Eof(); items.Next()) {
        DataSet product;
        OpenQuery(product, OrderItemProductSql(items["produto_id"].AsString(), estruturacusto_id), &connection);
        product.First();
        AppendOrderItem(copy.lines, items, product, header);
    }
}

}  // namespace

std::string GeneratePreSaleOrder(std::string_view prevenda_id) {

    ConnectionPtr connection;
    std::unique_ptr<LockedPreSale> presale;
    OrderCopy copy;
    try {
        connection = NewDatabaseConnection();
        // The lock is held until the copy is written, so no item change of
        // the pre-sale falls between what is read here and what is saved.
        presale = std::make_unique<LockedPreSale>(*connection, prevenda_id);
        ReadOrderCopy(copy, *presale, *connection);
    } catch (const std::exception& e) {
        // Nothing is written yet and no transaction is open.
        WriteLog(std::string("Erro ") + e.what());
        return JsonResultMessage2(false, e.what());
    }
    if (!copy.refusal.empty()) return JsonResultMessage2(false, copy.refusal);

    std::string receipt;
    const std::string failure = RunInTransaction(*connection, [&] {
        ExecuteSQL(DeleteOrderItemsSql(copy.id), connection.get());
        SaveDataSetToTable(copy.order, "pedido", false, connection.get(), true, false);
        SaveDataSetToTable(copy.lines, "pedidoproduto", false, connection.get(), true, false);
        receipt = BuildPreSaleReceipt(copy.id, *connection);
    }, kDeadlockAttempts);
    if (!failure.empty()) {
        WriteLog("Erro: " + failure);
        return JsonResultMessage2(false, failure);
    }
    return JsonResultMessage2(true, receipt);
}

}  // namespace zelto::prevenda
