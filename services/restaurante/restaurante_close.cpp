// Closing a table for payment: the service fee, the pre-sale that the point
// of sale picks up, and the bill's print request.
#include <exception>

#include "data/json_status.h"
#include "data/query.h"
#include "data/sql_literals.h"
#include "services/restaurante/restaurante_controller.h"
#include "services/restaurante/restaurante_order_rows.h"
#include "services/restaurante/restaurante_table_lock.h"
#include "util/rounding.h"

namespace zelto {

using namespace restaurante;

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

// The pre-sale copy of the order and of its lines that are not cancelled,
// grouped by product and price.
std::string PreSaleSql(const std::string& id) {
    return "INSERT into prevenda (prevenda_id, empresa_id, pessoa_id, numero, vendedor_pessoa_id, usuario_id, datahora,"
           " valoracrescimo, valortotal, flagcancelado, flagprocessado, data, valorsubtotal, cpf, nomepessoa)"
           " select p.pedido_id, p.empresa_id, p.pessoa_id, p.numero, p.vendedor_pessoa_id, p.usuario_id,"
           " p.datacadastro, p.valoroutrasdespesas, p.valortotal, '0', '0', p.data, p.valortotalprodutos,"
           " p.cpfcnpjpessoa, coalesce(p.nomepessoa, concat('MESA ', p.numeromesa)) from pedido p where pedido_id = " +
           id;
}

std::string PreSaleLinesSql(const std::string& id) {
    return "insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, quantidade, valorunitario,"
           " valortotal, codigoproduto, nomeproduto, valorunitariotabela)"
           " select uuid(), pp.pedido_id, pp.produto_id, sum(pp.quantidadetributaria), pp.valorunitariotributario,"
           " sum(pp.valortotal), pp.codigoproduto, pp.nomeproduto, pp.valortabelaoriginal from pedidoproduto pp"
           " where pp.pedido_id = " + id + " and coalesce(pp.flagcancelado,'0') <> '1'"
           " group by pp.pedido_id, pp.produto_id, pp.valorunitariotributario, pp.codigoproduto, pp.nomeproduto,"
           " pp.valortabelaoriginal";
}

}  // namespace

std::string CloseTable(std::string_view token, std::string_view numeromesa) {
    if (!IsRestaurantTokenValid(token)) return "Token Inválido";

    auto connection = NewDatabaseConnection();
    // The same lock as the adds: no item lands on a table while it closes.
    TableOrderLock lock(*connection, "mesa", numeromesa);
    DataSet order;
    LoadOpenOrdersOf(order, "numeromesa", numeromesa, *connection);
    order.First();
    if (order.IsEmpty()) return JsonResultMessage2(false, "Pedido não encontrado");
    const std::string pedido_id = order["pedido_id"].AsString();
    if (FindOrderLock(pedido_id, *connection))
        return JsonResultMessage2(false, "Este pedido está aberto em outro dispositivo");
    if (order["flagmesafechada"].AsString() == "1") return JsonResultMessage2(false, "Esta mesa já está fechada");

    DataSet company;
    OpenQuery(company, "select e.* from empresa e where e.empresa_id = " + SqlQuoted(order["empresa_id"].AsString()),
              connection.get());
    company.First();
    const ServiceFee fee = ComputeServiceFee(order, company);

    const std::string id = SqlQuoted(pedido_id);
    Transaction transaction = BeginConnectionTransaction(*connection);
    try {
        ExecuteSQL("update pedido set flagmesafechada = '1', valoroutrasdespesas = " + SqlMoney(fee.fee) + "," +
                       " valortotal = " + SqlMoney(fee.total) + " where pedido_id = " + id,
                   connection.get());
        ExecuteSQL("update pedidoproduto set valoroutrasdespesas = round((valortotalproduto * (" +
                       SqlMoney(fee.percentage / Money(100)) + ")),2)" + " where pedido_id = " + id,
                   connection.get());
        ExecuteSQL("delete from prevenda where prevenda_id = " + id, connection.get());
        ExecuteSQL("delete from prevendaproduto where prevenda_id = " + id, connection.get());
        ExecuteSQL(PreSaleSql(id), connection.get());
        ExecuteSQL(PreSaleLinesSql(id), connection.get());
        QueuePrintRequest("pedido", pedido_id, *connection);
        transaction.Commit();
    } catch (const std::exception& e) {
        RollbackQuietly(transaction);
        return JsonResultMessage2(false, e.what());
    }
    const auto ticket = BuildOrderReceipt(pedido_id);
    return JsonResultMessage2(true, ticket ? *ticket : std::string());
}

}  // namespace zelto
