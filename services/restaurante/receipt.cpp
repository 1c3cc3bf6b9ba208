// The order's ticket, printed by the waiter app: 32 columns, CR LF lines.
#include <vector>

#include "data/json/json_status.h"
#include "data/session/query.h"
#include "services/restaurante/orders_sql.h"
#include "services/endpoint_kit/ticket_lines.h"
#include "services/restaurante/operations.h"
#include "util/text.h"

namespace zelto::restaurante {

namespace {

// Trims first, so ' 1' counts as set; null, blank and any other text do not.
bool FlagIsOne(const Field& field) { return Trim(field.AsString()) == "1"; }

}  // namespace

std::string OrderReceiptReply(std::string_view pedido_id) {
    const auto ticket = BuildOrderReceipt(pedido_id);
    return ticket ? JsonResultMessage2(true, *ticket) : JsonResultMessage2(false, "Pedido não encontrado");
}

// Opens its own connection for this one build and passes it on.
std::optional<std::string> BuildOrderReceipt(std::string_view pedido_id) {
    auto connection = NewDatabaseConnection();
    return BuildOrderReceipt(pedido_id, *connection);
}

std::optional<std::string> BuildOrderReceipt(std::string_view pedido_id, Connection& connection) {
    DataSet order, lines, payments, company;
    OpenQuery(order, ReceiptOrderSql(pedido_id), &connection);
    // No pedido row means no ticket; OrderReceiptReply turns this into 'Pedido não encontrado'.
    if (order.IsEmpty()) return std::nullopt;
    order.First();
    OpenQuery(lines, ReceiptLinesSql(pedido_id), &connection);
    OpenQuery(payments, ReceiptPaymentsSql(pedido_id), &connection);
    OpenQuery(company, CompanySql(order["empresa_id"].AsString()), &connection);
    company.First();

    std::vector<std::string> out;
    const std::string rule = TicketRule('-');
    // A missing company leaves the first ticket line blank rather than failing.
    out.push_back(company.IsEmpty() ? "" : company["empresa_nome"].AsString());
    out.push_back(order["nomepessoa"].AsString());
    out.push_back("MESA: " + order["numeromesa"].AsString());
    out.push_back("PEDIDO " + order["numero"].AsString());
    out.push_back(TicketRule('='));
    out.push_back(TicketDateLine());
    out.push_back("");
    out.push_back(TicketItemTitles());
    out.push_back(rule);

    for (lines.First(); !lines.Eof(); lines.Next()) {
        // Cancelled lines are skipped here; the totals printed below come from the order's own
        // columns, not from sums of these lines.
        if (FlagIsOne(lines["flagcancelado"])) continue;
        out.push_back(TicketCut(lines["nomeproduto"].AsString()));
        out.push_back(TicketItemAmounts(lines["valorunitariofinal"].AsMoney(), lines["quantidadecomercial"].AsMoney(),
                                        lines["valortotal"].AsMoney()));
    }

    out.push_back(order["flagmesafechada"].AsString() == "1" ? "MESA FECHADA" : "MESA ABERTA");
    out.push_back(rule);
    out.push_back(TicketRight("SERVICO: " + TicketMoney(order["valoroutrasdespesas"].AsMoney())));
    out.push_back(TicketRight("TOTAL: " + TicketMoney(order["valortotal"].AsMoney())));

    // The payments block appears only when a payment exists; ABERTO is valortotal less the summed
    // payments, e.g. 100.00 with payments of 60.00 and 30.00 prints 10.00.
    if (!payments.IsEmpty()) {
        out.push_back(rule);
        out.push_back("PAGAMENTOS");
        out.push_back(rule);
        Money paid;
        for (payments.First(); !payments.Eof(); payments.Next()) {
            out.push_back(TicketRight(payments["nomecondicaopagamento"].AsString() + "  " +
                                      TicketMoney(payments["valor"].AsMoney())));
            paid += payments["valor"].AsMoney();
        }
        out.push_back(rule);
        out.push_back(TicketRight("ABERTO: " + TicketMoney(order["valortotal"].AsMoney() - paid)));
    }

    // After the totals: two blank lines, the order id, four blank lines and a final '.' line, then
    // all lines are joined into one text.
    out.insert(out.end(), {"", "", order["pedido_id"].AsString(), "", "", "", "", "."});
    return JoinTicketLines(out);
}

}  // namespace zelto::restaurante
