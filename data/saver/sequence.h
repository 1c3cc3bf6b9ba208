// Counters of table "sequencia", new GUID ids and the database server's time.
#pragma once

#include <string>
#include <string_view>

#include "data/session/connection.h"
#include "util/datetime.h"

namespace zelto {

// The next free code of `column` in `table`, left-padded with "0" to `digits`
// (longer values are kept whole; pre-sale numbers carry the counter's prefix).
// Run it inside a transaction on `connection` so the counter row stays locked
// until the caller commits; nullptr means the service-wide connection.
std::string NextSequenceValue(std::string_view table, std::string_view column, int digits,
                              Connection* connection = nullptr);

// A new id: 36 characters, upper-case hexadecimal in groups 8-4-4-4-12, no
// braces; "" when no random bytes can be had.
std::string NewGuidKey();

// The database server's date and time (or its date at 00:00), read on the
// service-wide connection. The local clock when that connection does not
// exist; 0 when it is not connected.
DateTime ServerNow(bool with_time = true);

}  // namespace zelto
