// A card or PIX payment made at the table, recorded on the order and on the
// pre-sale that closing the table makes of it.
#include <exception>
#include <functional>

#include "data/json/envelope.h"
#include "data/json/json_reader.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "services/endpoint_kit/write_locks.h"
#include "services/restaurante/operations.h"
#include "services/endpoint_kit/order_input.h"
#include "services/restaurante/order_rows.h"
#include "services/restaurante/orders_sql.h"
#include "util/text.h"

namespace zelto::restaurante {

namespace {

// The payment condition for the card terminal's payment type: by name for
// credit, debit and PIX (spelled with or without accents), else the first
// condition of type 2; for any other type the first condition listed.
// Positions the list on the condition; false when none fits.
bool ChoosePaymentCondition(DataSet& conditions, const std::string& type) {
    auto find = [&](const std::function<bool(const RowView&)>& test) {
        for (size_t i = 0; i < conditions.RecordCount(); ++i) {
            if (test(conditions.RowAt(i))) {
                conditions.MoveTo(i);
                return true;
            }
        }
        return false;
    };
    const size_t nome = conditions.FieldIndex("nome");
    const size_t tipo = conditions.FieldIndex("tipopagamento");
    auto named = [&](std::string_view text) {
        return [&, text](const RowView& row) { return row.TextView(nome).find(text) != std::string_view::npos; };
    };
    auto of_type_2 = [&](const RowView& row) { return !row.IsNull(tipo) && row.AsInt(tipo) == 2; };

    if (type == "CREDIT") return find(named("CREDITO")) || find(named("CRÉDITO")) || find(of_type_2);
    if (type == "DEBIT") return find(named("DEBITO")) || find(named("DÉBITO")) || find(of_type_2);
    if (type == "PIX") return find(named("PIX")) || find(of_type_2);
    if (conditions.IsEmpty()) return false;
    conditions.First();
    return true;
}

}  // namespace

std::string RecordOrderPayment(std::string_view body) {
    const auto payment = ParseJson(body);
    const std::string pedido_id = JsonMemberText(payment, "pedido_id");
    const std::string authorization = JsonMemberText(payment, "authorization_code");
    const std::string type = ToUpperAscii(JsonMemberText(payment, "type"));
    const auto amount = DecimalValue(JsonMember(payment, "amount"));
    if (!amount) return JsonResultMessage2(false, kInvalidAmount);

    auto connection = NewDatabaseConnection();
    // The order's lock, as every writer of the order takes it: the payment
    // never lands beside a close or an add that is half done.
    WriteLocks locks(*connection, "pedido");
    locks.LockRecord(pedido_id);
    DataSet order;
    LoadOpenOrder(order, pedido_id, *connection);
    if (FindOrderLock(order.IsEmpty() ? std::string() : pedido_id, *connection))
        return JsonResultMessage2(false, "Este pedido está aberto no terminal");
    if (order.IsEmpty()) return JsonResultMessage2(false, "Pedido não encontrado");

    DataSet conditions;
    OpenQuery(conditions, PaymentConditionsSql(), connection.get());
    const bool chosen = ChoosePaymentCondition(conditions, type);
    auto condition = [&](const char* name) { return chosen ? conditions[name].AsString() : std::string(); };

    const std::string id = NewGuidKey();
    DataSet order_payment, sale_payment;
    // The order's payment row and the pre-sale's carry the same payment under
    // the same id, each keyed and tied to its own table.
    const auto open_payment = [&](DataSet& row, const std::string& table, std::string_view parent) {
        OpenEmptyTable(row, table, connection.get());
        row.Append();
        row["myflagoperacao"].SetString("I");
        row[table + "_id"].SetString(id);
        row[parent].SetString(pedido_id);
        row["valor"].SetMoney(*amount);
        row["codigoautorizacao"].SetString(authorization);
        row["condicaopagamento_id"].SetString(condition("condicaopagamento_id"));
    };
    open_payment(order_payment, "pedidopagamento", "pedido_id");
    order_payment["nomecondicaopagamento"].SetString(condition("nome"));
    order_payment["tipopagamento"].SetString(condition("tipopagamento"));
    order_payment.Post();
    open_payment(sale_payment, "prevendapagamento", "prevenda_id");
    sale_payment.Post();

    std::string reply;
    const std::string failure = RunInTransaction(*connection, [&] {
        SaveDataSetToTable(order_payment, "pedidopagamento", false, connection.get(), true, false);
        SaveDataSetToTable(sale_payment, "prevendapagamento", false, connection.get(), true, false);
        DataSet totals;
        OpenQuery(totals, PaymentTotalsSql(pedido_id), connection.get());
        reply = DataSetToJsonText(totals, "totais", true, "", true, false);
    }, kDeadlockAttempts);
    return failure.empty() ? reply : JsonResultMessage2(false, failure);
}

}  // namespace zelto::restaurante
