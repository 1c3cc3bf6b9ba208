// The pre-sale's receipt for the store's 32-column printers, and its
// request in the document print queue.
#include <vector>

#include "data/session/query.h"
#include "services/endpoint_kit/ticket_lines.h"
#include "services/prevenda/closing.h"
#include "services/prevenda/closing_sql.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/presale_lock.h"
#include "util/text.h"

namespace zelto::prevenda {

namespace {

// A text of the current row, empty when the dataset has none (the receipt of
// an id that names no pre-sale keeps its shape, with empty texts).
std::string TextOf(DataSet& dataset, const char* field) {
    return dataset.IsEmpty() ? std::string() : dataset[field].AsString();
}

}  // namespace

std::string BuildPreSaleReceipt(std::string_view prevenda_id) {
    auto connection = NewDatabaseConnection();
    return BuildPreSaleReceipt(prevenda_id, *connection);
}

std::string BuildPreSaleReceipt(std::string_view prevenda_id, Connection& connection) {
    DataSet header, items, company;
    OpenQuery(header, ReceiptHeaderSql(prevenda_id), &connection);
    header.First();
    OpenQuery(items, ReceiptItemsSql(prevenda_id), &connection);
    OpenQuery(company, ReceiptCompanySql(TextOf(header, "empresa_id")), &connection);
    company.First();

    std::vector<std::string> out = {TextOf(company, "empresa_nome"),
                                    TextOf(header, "nomepessoa"),
                                    "PEDIDO " + TextOf(header, "numero"),
                                    TicketRule('='),
                                    TicketDateLine(),
                                    "",
                                    TicketItemTitles(),
                                    TicketRule('-')};
    // A cancelled item stays in the pre-sale (and in its order) but is not
    // charged, so the customer's receipt leaves it out.
    for (items.First(); !items.Eof(); items.Next()) {
        if (Trim(items["flagcancelado"].AsString()) == "1") continue;
        out.push_back(TicketCut(items["produto_codigo"].AsString() + items["nomeproduto"].AsString()));
        out.push_back(TicketItemAmounts(items["valorunitario"].AsMoney(), items["quantidade"].AsMoney(),
                                        items["valortotal"].AsMoney()));
    }
    out.push_back(TicketRule('-'));
    const Money total = header.IsEmpty() ? Money() : header["valortotal"].AsMoney();
    out.push_back(TicketRight("TOTAL: " + TicketMoney(total)));
    out.push_back("");
    return JoinTicketLines(out);
}

std::string QueuePreSalePrint(std::string_view prevenda_id) {
    auto connection = NewDatabaseConnection();
    DataSet found;
    OpenQuery(found, PreSaleIdSql(prevenda_id), connection.get());
    // The store's printer program looks the pre-sale up by the queued id: a
    // request for an id that names none would only fail there, unseen.
    if (found.IsEmpty()) return std::string(kPreSaleNotFound);
    found.First();
    Transaction transaction = BeginConnectionTransaction(*connection);
    ExecuteSQL(PreSalePrintRequestSql(found["prevenda_id"].AsString()), connection.get());
    transaction.Commit();
    return "";
}

}  // namespace zelto::prevenda
