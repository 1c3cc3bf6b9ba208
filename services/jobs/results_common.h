// What the results operations share: who the token's user is, the expired
// reply, and the reply forms their datasets take.
#pragma once

#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/json/json_value.h"
#include "data/session/connection.h"
#include "services/jobs/token_user.h"

namespace zelto::jobs {

// All rows of the query on the connection.
DataSet QueryRows(Connection& connection, const std::string& sql);
// The list envelope `name`: status, rows under data.<name>, nulls as null.
std::string ListEnvelope(DataSet& rows, std::string_view name);
// {"data":{<name>:[rows]}}, or {} without rows.
JsonValue NestedRows(DataSet& rows, std::string_view name);
// Sets "success" (1 or 0) and the matching message on the reply and writes it.
std::string WithStatus(JsonValue& reply, bool found, std::string_view found_message,
                       std::string_view missing_message);

}  // namespace zelto::jobs
