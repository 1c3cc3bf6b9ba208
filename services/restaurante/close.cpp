// Closing a table for payment: the service fee, the pre-sale that the point
// of sale picks up, and the bill's print request.
#include <exception>

#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "services/endpoint_kit/write_locks.h"
#include "services/restaurante/operations.h"
#include "services/endpoint_kit/order_input.h"
#include "services/restaurante/order_rows.h"
#include "services/restaurante/orders_sql.h"
#include "util/rounding.h"

namespace zelto::restaurante {

namespace {

struct ServiceFee {
    Money fee;         // the order's valoroutrasdespesas after the close
    Money total;       // the order's valortotal after the close
    Money percentage;  // the share of each line's products value, in percent
};

// tipotaxaservico 1: a percentage of the products total; any other value: a
// fixed amount, spread over the lines as the percentage it makes of the total
// (0 when the total is 0).
ServiceFee ComputeServiceFee(DataSet& order, DataSet& company) {
    const Money rate = company.IsEmpty() ? Money() : company["taxaservico"].AsMoney();
    const int64_t kind = company.IsEmpty() ? 0 : company["tipotaxaservico"].AsInt();
    const Money products = order["valortotalprodutos"].AsMoney();
    ServiceFee result{order["valoroutrasdespesas"].AsMoney(), order["valortotal"].AsMoney(), rate};
    if (rate > Money()) {
        if (kind == 1) {
            result.fee = RoundCurrency(products * rate / Money(100), 2);
        } else {
            result.fee = rate;
            result.percentage = products.IsZero() ? Money() : RoundCurrency(rate / products * Money(100), 2);
        }
        result.total += result.fee;
    }
    return result;
}

}  // namespace

std::string CloseTable(std::string_view numeromesa) {
    const auto mesa = NormalizeOrderNumber(numeromesa);
    if (!mesa || mesa->empty()) return JsonResultMessage2(false, kInvalidTableNumber);

    auto connection = NewDatabaseConnection();
    // The same locks as the adds and payments: nothing lands on the order
    // while it closes, and the close works from the order as they left it.
    WriteLocks locks(*connection, "pedido");
    locks.LockKey("mesa", *mesa);
    DataSet order;
    LoadLockedOpenOrders(order, "numeromesa", *mesa, locks, *connection);
    if (order.IsEmpty()) return JsonResultMessage2(false, "Pedido não encontrado");
    const std::string pedido_id = order["pedido_id"].AsString();
    if (FindOrderLock(pedido_id, *connection))
        return JsonResultMessage2(false, "Este pedido está aberto em outro dispositivo");
    if (order["flagmesafechada"].AsString() == "1") return JsonResultMessage2(false, "Esta mesa já está fechada");

    DataSet company;
    OpenQuery(company, CompanySql(order["empresa_id"].AsString()), connection.get());
    company.First();
    const ServiceFee fee = ComputeServiceFee(order, company);

    const std::string failure = RunInTransaction(*connection, [&] {
        for (const std::string& sql :
             {CloseOrderSql(pedido_id, fee.fee, fee.total), LineFeesSql(pedido_id, fee.percentage / Money(100)),
              DeletePreSaleSql(pedido_id), DeletePreSaleLinesSql(pedido_id), PreSaleSql(pedido_id),
              PreSaleLinesSql(pedido_id)})
            ExecuteSQL(sql, connection.get());
        QueuePrintRequest("pedido", pedido_id, *connection);
    }, kDeadlockAttempts);
    if (!failure.empty()) return JsonResultMessage2(false, failure);
    const auto ticket = BuildOrderReceipt(pedido_id, *connection);
    return JsonResultMessage2(true, ticket ? *ticket : std::string());
}

}  // namespace zelto::restaurante
