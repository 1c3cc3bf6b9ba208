// The statements of the data collector: the user's code, and a collection
// with its items. Every value from outside is quoted here.
#pragma once

#include <string>
#include <string_view>

#include "util/money.h"

namespace zelto::secure {

// The code of the user with this id.
std::string UserCodeSql(std::string_view usuario_id);
// The codes of stored collections that are `prefix` (digits and signs)
// followed by six characters (a time of day "hhnnss"), deleted ones too: the back office
// finds a collection by its code alone.
std::string CollectionCodesSql(std::string_view prefix);
// A collection stamped with the database server's time; `device_number` is
// the device's number as the client sent it.
std::string InsertCollectionSql(std::string_view coletadados_id, std::string_view codigo, std::string_view nome,
                                int64_t device_number);
// One item: the counted value as the typed and the stored quantity, one per package.
std::string InsertCollectionItemSql(std::string_view coletadadositem_id, std::string_view coletadados_id,
                                    std::string_view sku, Money value);

}  // namespace zelto::secure
