/*
 * Draws the next free code from a per-table, per-column counter in table "sequencia", makes random
 * version-4 GUID text, and reads the database server's clock. NextSequenceValue loops through the
 * statements of sequence_sql.h in a fixed order: touch and lock the counter, read it, store the
 * next value, read back what is stored, pad it, then check the target table. If the code is taken,
 * the counter is set past it and the loop runs again. When no connection is given, one
 * shared-connection lease covers every pass.
 */
#include "data/saver/sequence.h"

#include <sys/random.h>

#include <cstdio>

#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "data/session/table_sql.h"
#include "data/saver/sequence_sql.h"
#include "data/dataset/sql_literals.h"
#include "data/dataset/value_text.h"
#include "util/text.h"
#include "util/text_format.h"

namespace zelto {

std::string NextSequenceValue(std::string_view table, std::string_view column, int digits, Connection* connection) {
    // One lease for the whole call when it runs on the service-wide connection.
    SharedConnectionLease lease;
    if (!connection) {
        lease = LeaseSharedConnection();
        connection = lease.get();
    }
    // Only table "prevenda" puts the counter's prefix in front of its codes.
    const bool with_prefix = table == "prevenda";
    for (;;) {
        ExecuteSQL(SequenceTouchSql(table, column), connection);
        DataSet counter;
        OpenQuery(counter, SequenceLockSql(table, column), connection);
        int64_t value = 0;
        std::string prefix;
        if (!counter.IsEmpty()) {
            counter.First();
            // A missing counter row or a text that does not parse counts as 0, so the first code
            // drawn is "1".
            value = ParseInt64Text(counter["valor"].AsString()).value_or(0);
            if (with_prefix) prefix = counter["prefixo"].AsString();
        }
        const std::string next = std::to_string(value + 1);
        // A counter that did not exist yet may be created by another first
        // draw at the same moment (read committed takes no gap lock): that
        // one's value stands, and this draw counts on from it.
        const std::string on_duplicate = counter.IsEmpty() ? std::string("valor + 1") : SqlQuoted(next);
        ExecuteSQL(SequenceUpsertSql(table, column, next, on_duplicate), connection);
        DataSet stored;
        OpenQuery(stored, SequenceValueSql(table, column), connection);
        stored.First();
        // With value 41 and digits 6, next is "42" and the code is the prefix followed by
        // "000042".
        std::string code = prefix + PadLeft(stored["valor"].AsString(), digits, U'0');
        DataSet used;
        OpenQuery(used, CodeInUseSql(table, column, code), connection);
        if (used.IsEmpty()) return code;
        // The next pass reads this value and tries one higher; the loop ends only when it finds a
        // code that is not in use.
        ExecuteSQL(SequenceSetSql(table, column, next), connection);
    }
}

std::string NewGuidKey() {
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        // A failed or empty read gives "" rather than a partial id; short reads go round the loop
        // until all 16 bytes are filled.
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hexadecimal digits, 4 hyphens and the terminating zero make 37 bytes.
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

DateTime ServerNow(bool with_time) {
    if (!SharedConnectionExists()) return DateTime::Now();
    // Both statements are built once, on the first call, and are reused afterwards.
    static const FixedStatement kNow(ServerNowSql(true));
    static const FixedStatement kToday(ServerNowSql(false));
    DataSet now;
    OpenQuery(now, with_time ? kNow : kToday, nullptr);
    if (!now.Active() || now.IsEmpty()) return DateTime();
    now.First();
    return now["data"].AsDateTime();
}

}  // namespace zelto
