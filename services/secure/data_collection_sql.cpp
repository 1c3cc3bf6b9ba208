/*
 * Builds the SQL texts the data collector runs: a user's code, the collection codes under a
 * prefix, and the inserts of a collection and of one of its items. Each function only returns a
 * string and runs nothing; outside values pass through SqlQuoted, SqlText or SqlMoney.
 */
#include "services/secure/data_collection_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::secure {

std::string UserCodeSql(std::string_view usuario_id) {
    return "select codigo from usuario u where usuario_id = " + SqlQuoted(usuario_id);
}

// Each underscore in LIKE matches exactly one character, so prefix "0123" matches "0123" followed
// by any six characters, such as "0123093015".
std::string CollectionCodesSql(std::string_view prefix) {
    // The prefix is made of whole numbers: no character of it is a wildcard.
    return "select codigo from coletadados where codigo like " + SqlQuoted(std::string(prefix) + "______");
}

std::string InsertCollectionSql(std::string_view coletadados_id, std::string_view codigo, std::string_view nome,
                                int64_t device_number) {
    // The registration date comes from the server's now(), not from the client; the device number
    // goes in as the text of its digits, so 42 becomes SqlText("42").
    return "insert into coletadados(coletadados_id, codigo, nome, "
           "datacadastro, id) values (" +
           SqlText(coletadados_id) + ", " + SqlText(codigo) + ", " + SqlText(nome) + ", now(), " +
           SqlText(std::to_string(device_number)) + ")";
}

std::string InsertCollectionItemSql(std::string_view coletadadositem_id, std::string_view coletadados_id,
                                    std::string_view sku, Money value) {
    // The value is written twice, as quantidadeinformada and quantidade; quantidadeembalagem is
    // Money::FromRaw(Money::kScale), a raw value equal to the scale, which is one unit.
    return "insert into coletadadositem(coletadadositem_id, coletadados_id, "
           "produto_codigo,"
           " quantidadeinformada, quantidadeembalagem, quantidade) values (" +
           SqlText(coletadadositem_id) + ", " + SqlText(coletadados_id) + ", " + SqlText(sku) + ", " + SqlMoney(value) +
           ", " + SqlMoney(Money::FromRaw(Money::kScale)) + ", " + SqlMoney(value) + ")";
}

}  // namespace zelto::secure
