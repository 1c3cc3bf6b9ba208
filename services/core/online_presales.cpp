// The pre-sales the point of sale picks up from the online store: the feed of
// pre-sales ready to be invoiced and one pre-sale with its delivery address.
#include <utility>

#include "data/json/envelope.h"
#include "data/json/json_value.h"
#include "data/session/query.h"
#include "services/core/operations.h"
#include "services/core/online_presales_sql.h"
#include "util/text_format.h"

namespace zelto::core {

namespace {

// The contact's address and phone take the customer's place in every item
// row; the composed address has no separator before "Tel.: ", as the tills
// print it.
void UseContactAddress(DataSet& items, DataSet& contact) {
    static constexpr const char* kCopied[] = {"endereco",       "endereconumero", "enderecocomplemento", "enderecocep",
                                              "enderecobairro", "uf",             "telefonecontato"};
    contact.First();
    const auto value = [&](const char* column) { return contact[column].AsString(); };
    const std::string completo = value("endereco") + " - " + value("endereconumero") + " " +
                                 value("enderecocomplemento") + " " + value("enderecocep") + " - " +
                                 value("enderecobairro") + "Tel.: " + value("telefonecontato");
    for (items.First(); !items.Eof(); items.Next()) {
        items.Edit();
        for (const char* column : kCopied) items[column].SetString(value(column));
        items["enderecocompleto"].SetString(completo);
        items.Post();
    }
}

}  // namespace

// A text that is no date filters no date. The pre-sales already turned into
// sales are closed first, in a transaction of their own, so the tills do not
// invoice them again.
std::string GetOnlinePreSales(std::string_view data, std::string_view prevenda_id, std::string_view empresa_id) {
    const DateTime date = ParseIsoDate(data);
    auto connection = NewDatabaseConnection();
    {
        Transaction transaction = BeginConnectionTransaction(*connection);
        ExecuteSQL(CloseSoldPreSalesSql(), connection.get());
        transaction.Commit();
    }
    using ListSql = std::string (*)(DateTime, std::string_view, std::string_view);
    const std::pair<const char*, ListSql> lists[] = {
        {"prevenda", OnlinePreSalesSql},
        {"prevendaproduto", OnlinePreSaleItemsSql},
        {"prevendapagamento", OnlinePreSalePaymentsSql},
        {"pessoa", OnlinePreSaleCustomersSql},
        {"pessoacontato", OnlinePreSaleContactsSql},
    };
    JsonValue reply = JsonValue::Object();
    for (const auto& [name, sql] : lists) {
        DataSet rows;
        OpenQuery(rows, sql(date, prevenda_id, empresa_id), connection.get());
        AddDataSetToJson(reply, rows, name, false);
    }
    return reply.Text();
}

std::string GetPreSaleDetail(std::string_view id) {
    auto connection = NewDatabaseConnection();
    DataSet items, payments;
    OpenQuery(items, PreSaleDetailSql(id), connection.get());
    if (!items.IsEmpty()) {
        items.First();
        if (!items["pessoacontato_id"].AsString().empty()) {
            DataSet contact;
            OpenQuery(contact, PreSaleContactSql(id), connection.get());
            if (!contact.IsEmpty()) UseContactAddress(items, contact);
            items.Last();
        }
    }
    // Run whatever the items gave (none: an empty id), so the payments carry
    // their field definitions even for a pre-sale without items.
    const std::string prevenda_id = items.IsEmpty() ? std::string() : items["prevenda_id"].AsString();
    OpenQuery(payments, PreSalePaymentsSql(prevenda_id), connection.get());
    JsonValue reply = AddDataSetToJson(items, "prevenda", true);
    AddDataSetToJson(reply, payments, "prevendapagamento", true);
    return reply.Text();
}

}  // namespace zelto::core
