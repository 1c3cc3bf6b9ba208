// Adding items to a pre-sale and removing them. Both run under the
// pre-sale's lock (presale_lock.h) and keep the header's totals equal to
// what its items add up to.
#include <optional>
#include <stdexcept>

#include "data/json/json_reader.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/prevenda/operations.h"
#include "services/prevenda/presale_lock.h"
#include "services/prevenda/write_transaction.h"
#include "services/prevenda/writes_sql.h"
#include "services/endpoint_kit/order_input.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::prevenda {

namespace {

constexpr std::string_view kNoCompany = "Filial não configurada";
constexpr std::string_view kUnknownProduct = "Produto não encontrado";
constexpr std::string_view kMixedBasket = "O pedido deve ser exclusivamente de produtos ou serviços";
constexpr std::string_view kUnknownItem = "Item da Pré-Venda não encontrado";

nlohmann::ordered_json ParseBody(std::string_view body) {
    auto parsed = ParseJson(body);
    if (!parsed.is_object()) throw std::runtime_error("O corpo da requisição deve ser um objeto JSON");
    return parsed;
}

// A flag as the basket compares it: null reads as '0', a products basket.
std::string ServiceFlag(std::string_view flag) { return flag.empty() ? std::string("0") : std::string(flag); }

// The item's total and the header's new total, or nullopt when either would
// not fit the money columns.
struct ItemAmounts {
    Money item_total, presale_total;
};
std::optional<ItemAmounts> AmountsOf(Money preco, Money quantidade, Money presale_total) {
    try {
        const Money item_total = preco * quantidade;
        const Money new_total = presale_total + item_total;
        if (!FitsDecimalColumn(item_total) || !FitsDecimalColumn(new_total)) return std::nullopt;
        return ItemAmounts{item_total, new_total};
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

}  // namespace

std::string AddPreSaleItem(std::string_view token, std::string_view body) {
    const std::string empresa_id = SessionContext(token, "empresa_id");
    const auto input = ParseBody(body);
    const std::string prevenda_id = JsonMemberText(input, "prevenda_id");
    const std::string produto_id = JsonMemberText(input, "produto_id");
    // Checked before any money is worked out with it: a quantity that is no
    // number, does not fit the column, or adds nothing, is refused outright.
    const auto quantidade = ReadDecimal(JsonMember(input, "quantidade"));
    if (!quantidade.Ok() || quantidade.value <= Money()) return std::string(kInvalidQuantity);
    // The item row stores these two keys as they come: cut, they would name
    // another seller or pet.
    const std::string vendedor_pessoa_id = JsonMemberText(input, "vendedor_pessoa_id");
    const std::string animal_id = JsonMemberText(input, "animal_id");
    if (!KeyFits(vendedor_pessoa_id, kIdWidth))
        return KeyTooWideText("vendedor_pessoa_id", vendedor_pessoa_id, kIdWidth);
    if (!KeyFits(animal_id, kIdWidth)) return KeyTooWideText("animal_id", animal_id, kIdWidth);

    auto connection = NewDatabaseConnection();
    LockedPreSale presale(*connection, prevenda_id);
    if (std::string refusal = presale.ChangeRefusal(); !refusal.empty()) return refusal;
    DataSet& header = presale.Header();

    DataSet company, highest, product, item;
    OpenQuery(company, CompanySql(empresa_id), connection.get());
    company.First();
    if (company.IsEmpty()) return std::string(kNoCompany);
    OpenQuery(highest, HighestItemNumberSql(header["prevenda_id"].AsString()), connection.get());
    highest.First();
    const int64_t numeroitem = highest["numeroitem"].AsInt() + 1;

    const std::string header_table = header["tabelapreco_id"].AsString();
    const std::string tabelapreco_id = header_table.empty() ? company["tabelapreco_id"].AsString() : header_table;
    OpenQuery(product,
              ItemProductSql(produto_id, company["estruturacusto_id"].AsString(), tabelapreco_id,
                             company["empresa_id"].AsString()),
              connection.get());
    product.First();
    if (product.IsEmpty()) return std::string(kUnknownProduct);

    const Money preco = product["preco"].AsMoney();
    const auto amounts = AmountsOf(preco, quantidade.value, header["valortotal"].AsMoney());
    if (!amounts) return std::string(kInvalidQuantity);

    // The first item decides whether the basket holds products or services.
    const std::string product_flag = ServiceFlag(product["flagservico"].AsString());
    const bool first_item = numeroitem == 1;
    if (!first_item && ServiceFlag(header["flagservico"].AsString()) != product_flag)
        return std::string(kMixedBasket);

    OpenQuery(item, kEmptyPreSaleItemSql, connection.get());
    item.Append();
    item["prevendaproduto_id"].SetString(NewGuidKey());
    item["produto_id"].SetString(product["produto_id"].AsString());
    item["prevenda_id"].SetString(header["prevenda_id"].AsString());
    item["numeroitem"].SetInt(numeroitem);
    item["codigoproduto"].SetString(product["codigo"].AsString());
    item["nomeproduto"].SetString(product["nome"].AsString());
    item["quantidade"].SetMoney(quantidade.value);
    item["valorunitario"].SetMoney(preco);
    item["valorunitariotabela"].SetMoney(preco);
    item["valortotal"].SetMoney(amounts->item_total);
    item["vendedor_pessoa_id"].SetString(vendedor_pessoa_id);
    item["animal_id"].SetString(animal_id);
    item.Post();

    return RunWriteTransaction(*connection, [&] {
        SaveDataSetToTable(item, "prevendaproduto", false, connection.get(), true, false);
        ExecuteSQL(SetPreSaleTotalsSql(header["prevenda_id"].AsString(), amounts->presale_total,
                                       first_item ? product_flag : std::string()),
                   connection.get());
    });
}

std::string RemovePreSaleItem(std::string_view body) {
    const auto input = ParseBody(body);
    const std::string prevenda_id = JsonMemberText(input, "prevenda_id");
    const std::string prevendaproduto_id = JsonMemberText(input, "prevendaproduto_id");

    auto connection = NewDatabaseConnection();
    LockedPreSale presale(*connection, prevenda_id);
    if (std::string refusal = presale.ChangeRefusal(); !refusal.empty()) return refusal;
    DataSet& header = presale.Header();
    const std::string id = header["prevenda_id"].AsString();

    // Only an item of the named pre-sale: another pre-sale's item is not
    // this one's to remove, nor its total to lower.
    DataSet item;
    OpenQuery(item, PreSaleItemSql(id, prevendaproduto_id), connection.get());
    item.First();
    if (item.IsEmpty()) return std::string(kUnknownItem);

    // Both stored values fit DECIMAL(15,4), so their difference fits the money type.
    const Money total = header["valortotal"].AsMoney() - item["valortotal"].AsMoney();
    const std::string stored_item_id = item["prevendaproduto_id"].AsString();
    return RunWriteTransaction(*connection, [&] {
        ExecuteSQL(SetPreSaleTotalsSql(id, total), connection.get());
        ExecuteSQL(DeletePreSaleItemSql(stored_item_id), connection.get());
    });
}

}  // namespace zelto::prevenda
