// Data collections that handheld devices post: a list of product codes and
// counted quantities, stored as one `coletadados` row and its items. The
// device's JSON is read strictly: a value of the wrong type refuses the
// whole collection before anything is written.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "data/dataset/sql_literals.h"
#include "data/json/json_reader.h"
#include "data/json/json_status.h"
#include "data/saver/sequence.h"
#include "data/session/connection.h"
#include "data/session/named_lock.h"
#include "data/session/query.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/secure/data_collection_sql.h"
#include "services/secure/operations.h"
#include "util/datetime.h"
#include "util/money.h"

namespace zelto::secure {

namespace {

using Json = nlohmann::ordered_json;

// `coletadadositem.produto_codigo` and `coletadados.codigo`.
constexpr size_t kProductCodeWidth = 30;
constexpr size_t kCodeWidth = 30;
constexpr int kLockWaitSeconds = 30;
constexpr std::string_view kCodeBusy = "outra coleta deste coletor e usuário está sendo gravada";

struct CollectionItem {
    std::string sku;
    Money value;
};

struct Collection {
    std::string id;  // NewGuidKey
    std::string code_prefix;  // the device's number and the user's code
    DateTime read_at;
    std::string code;
    std::string name;
    int64_t device_number = 0;
    std::vector<CollectionItem> items;
};

const Json& Required(const Json& object, std::string_view key) {
    const Json& value = JsonMember(object, key);
    if (value.is_null()) throw std::runtime_error("\"" + std::string(key) + "\" não informado");
    return value;
}

// A number past its column is refused, never stored clamped or wrapped.
[[noreturn]] void OutOfRange(std::string_view key) {
    throw std::runtime_error("\"" + std::string(key) + "\" fora do intervalo aceito");
}

int64_t RequiredInteger(const Json& object, std::string_view key) {
    const auto number = ReadWholeNumber(Required(object, key), kInt64Column, NumberTexts::kRefused);
    if (number.refusal == NumberRefusal::kDoesNotFit) OutOfRange(key);
    if (!number.Ok()) throw std::runtime_error("\"" + std::string(key) + "\" não é um número inteiro");
    return number.value;
}

std::string RequiredText(const Json& object, std::string_view key) {
    const Json& value = Required(object, key);
    if (!value.is_string()) throw std::runtime_error("\"" + std::string(key) + "\" não é um texto");
    return value.get<std::string>();
}

// A quantity for the DECIMAL(15,4) columns of the items.
Money RequiredQuantity(const Json& object, std::string_view key) {
    const auto number = ReadDecimal(Required(object, key), kDecimal15_4, NumberTexts::kRefused);
    if (number.refusal == NumberRefusal::kDoesNotFit) OutOfRange(key);
    if (!number.Ok()) throw std::runtime_error("\"" + std::string(key) + "\" não é um número");
    return number.value;
}

// The user's code read as a whole number: "0045" is 45; no user or a code
// that is not a number gives 0.
int64_t UserCodeNumber(Connection& connection, std::string_view user_id) {
    DataSet users;
    OpenQuery(users, UserCodeSql(user_id), &connection);
    if (!users.Active() || users.IsEmpty()) return 0;
    users.First();
    try {
        return ParseSqlInteger(users.FieldByName("codigo").AsString());
    } catch (const std::invalid_argument&) {
        return 0;
    } catch (const std::out_of_range&) {
        return 0;
    }
}

// The read stage: the collection as it will be stored. Raises on a body that
// is not a JSON object, a value of the wrong type or a failing user query.
Collection ReadCollection(Connection& connection, std::string_view body) {
    const Json document = ParseJson(body);
    if (!document.is_object()) throw std::runtime_error("o corpo não é um objeto JSON");
    Collection collection;
    collection.device_number = RequiredInteger(document, "id");
    const std::string user_id = RequiredText(document, "userId");
    collection.name = RequiredText(document, "description");
    const Json& items = JsonMember(document, "items");
    if (!items.is_null() && !items.is_array()) throw std::runtime_error("\"items\" não é uma lista");
    for (const Json& item : items.is_array() ? items : Json::array()) {
        if (!item.is_object()) throw std::runtime_error("um item de \"items\" não é um objeto");
        std::string sku = RequiredText(item, "sku");
        RequireKeyFits("sku", sku, kProductCodeWidth);
        collection.items.push_back({std::move(sku), RequiredQuantity(item, "value")});
    }
    collection.id = NewGuidKey();
    // The device's number, the user's code and the time of day make a code
    // short enough to type at the back office.
    collection.code_prefix =
        std::to_string(collection.device_number) + std::to_string(UserCodeNumber(connection, user_id));
    collection.read_at = DateTime::Now();
    // The code the back office looks the collection up by.
    RequireKeyFits("codigo", collection.code_prefix + collection.read_at.Format("hhnnss"), kCodeWidth);
    return collection;
}

// The code of the collection: the prefix and the time of day, or the next
// second of the day that no stored collection's code has. The back office
// finds a collection by its code alone, so two collections of one device and
// user in the same second, or at the same time on another day, would read as
// one. The caller holds the prefix's lock, so no other collection takes the
// code before this one is stored.
std::string FreeCode(Connection& connection, const Collection& collection) {
    DataSet codes;
    OpenQuery(codes, CollectionCodesSql(collection.code_prefix), &connection);
    std::set<std::string> taken;
    for (codes.First(); !codes.Eof(); codes.Next()) taken.insert(codes["codigo"].AsString());
    constexpr int kSecondsOfADay = 24 * 60 * 60;
    for (int second = 0; second < kSecondsOfADay; ++second) {
        std::string code = collection.code_prefix + collection.read_at.AddSeconds(second).Format("hhnnss");
        if (!taken.count(code)) return code;
    }
    throw std::runtime_error("todos os códigos deste coletor e usuário estão em uso");
}

// Collections whose codes share a prefix are written one at a time.
void WriteCollection(Connection& connection, Collection& collection) {
    NamedLock lock(connection, "coletadados", collection.code_prefix, kLockWaitSeconds, kCodeBusy);
    collection.code = FreeCode(connection, collection);
    Transaction transaction = BeginConnectionTransaction(connection);
    ExecuteSQL(InsertCollectionSql(collection.id, collection.code, collection.name, collection.device_number),
               &connection);
    for (const CollectionItem& item : collection.items)
        ExecuteSQL(InsertCollectionItemSql(NewGuidKey(), collection.id, item.sku, item.value), &connection);
    transaction.Commit();
}

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

}  // namespace

std::string SaveDataCollection(std::string_view body) {
    if (IsBlank(body)) return JsonResultMessage2(false, "Requisição inválida [" + std::string(body) + "]");

    ConnectionPtr connection;
    Collection collection;
    try {
        connection = NewDatabaseConnection();
        collection = ReadCollection(*connection, body);
    } catch (const std::exception& error) {
        return JsonResultMessage2(false, "Erro no servidor " + std::string(error.what()) + " " + std::string(body));
    }
    try {
        WriteCollection(*connection, collection);
    } catch (const std::exception& error) {
        return JsonResultMessage2(false, "Erro no servidor " + std::string(error.what()));
    }
    Json reply = {{"success", true}, {"data", {{"code", collection.code}}}};
    return JsonText(reply);
}

}  // namespace zelto::secure
