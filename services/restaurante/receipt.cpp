// The order's ticket, printed by the waiter app: 32 columns, CR LF lines.
#include <vector>

#include "data/query.h"
#include "data/sql_literals.h"
#include "services/restaurante/controller.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto {

namespace {

constexpr int kWidth = 32;

// Money with two decimals and the regional separator.
std::string MoneyText(const Field& field) { return FormatMoneyText(field.AsMoney()); }

// A quantity in its shortest decimal form, with the regional separator.
std::string QuantityText(const Field& field) {
    std::string text = field.AsMoney().ToString();
    const char separator = RegionalDecimalSeparator();
    for (char& c : text)
        if (c == '.') c = separator;
    return text;
}

bool FlagIsOne(const Field& field) { return Trim(field.AsString()) == "1"; }

}  // namespace

std::optional<std::string> BuildOrderReceipt(std::string_view pedido_id) {
    auto connection = NewDatabaseConnection();
    return BuildOrderReceipt(pedido_id, *connection);
}

std::optional<std::string> BuildOrderReceipt(std::string_view pedido_id, Connection& connection) {
    const std::string id = SqlQuoted(pedido_id);
    DataSet order, lines, payments, company;
    OpenQuery(order, "select p.* from pedido p where pedido_id = " + id, &connection);
    if (order.IsEmpty()) return std::nullopt;
    order.First();
    OpenQuery(lines, "select p.* from pedidoproduto p where pedido_id = " + id + " order by p.nomeproduto ",
              &connection);
    OpenQuery(payments, "select p.* from pedidopagamento p where pedido_id = " + id + " order by p.nomecondicaopagamento ",
              &connection);
    OpenQuery(company, "select e.* from empresa e where e.empresa_id = " + SqlQuoted(order["empresa_id"].AsString()),
              &connection);
    company.First();

    std::vector<std::string> out;
    const std::string rule(kWidth, '-');
    out.push_back(company.IsEmpty() ? "" : company["empresa_nome"].AsString());
    out.push_back(order["nomepessoa"].AsString());
    out.push_back("MESA: " + order["numeromesa"].AsString());
    out.push_back("PEDIDO " + order["numero"].AsString());
    out.push_back(std::string(kWidth, '='));
    out.push_back("DATA: " + DateTime::Now().Format("dd/mm/yyyy hh:nn:ss"));
    out.push_back("");
    out.push_back(PadRight("PRODUTO", 10) + "UNIT     QTDE    TOTAL");
    out.push_back(rule);

    // Money columns are padded, never cut: a long total stays readable.
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (FlagIsOne(lines["flagcancelado"])) continue;
        out.push_back(Utf8Substr(lines["nomeproduto"].AsString(), 0, kWidth));
        out.push_back(std::string(10, ' ') + PadRight(MoneyText(lines["valorunitariofinal"]), 8) +
                      PadRightFixed(QuantityText(lines["quantidadecomercial"]), 6) +
                      PadLeft(MoneyText(lines["valortotal"]), 8));
    }

    out.push_back(order["flagmesafechada"].AsString() == "1" ? "MESA FECHADA" : "MESA ABERTA");
    out.push_back(rule);
    out.push_back(PadLeft("SERVICO: " + MoneyText(order["valoroutrasdespesas"]), kWidth));
    out.push_back(PadLeft("TOTAL: " + MoneyText(order["valortotal"]), kWidth));

    if (!payments.IsEmpty()) {
        out.push_back(rule);
        out.push_back("PAGAMENTOS");
        out.push_back(rule);
        Money paid;
        for (payments.First(); !payments.Eof(); payments.Next()) {
            out.push_back(
                PadLeft(payments["nomecondicaopagamento"].AsString() + "  " + MoneyText(payments["valor"]), kWidth));
            paid += payments["valor"].AsMoney();
        }
        out.push_back(rule);
        out.push_back(PadLeft("ABERTO: " + FormatMoneyText(order["valortotal"].AsMoney() - paid), kWidth));
    }

    out.insert(out.end(), {"", "", order["pedido_id"].AsString(), "", "", "", "", "."});
    std::string text;
    for (const std::string& line : out) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace zelto
