#include "data/saver/bound_row_batch.h"

#include <errmsg.h>
#include <mysql.h>

#include <future>
#include <memory>
#include <string>
#include <system_error>

#include "data/session/connection_pool.h"

namespace zelto {

namespace {

struct StatementCloser {
    void operator()(MYSQL_STMT* stmt) const { mysql_stmt_close(stmt); }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementCloser>;

// What one value adds to the execution's packet at most: its null
// indicator, its length (up to nine bytes) and its bytes.
constexpr size_t kValueOverhead = 10;

constexpr unsigned kBulkNeedsRowLogging = 4033;  // ER_BINLOG_NON_SUPPORTED_BULK

[[noreturn]] void FailStatement(PooledSession& session, MYSQL_STMT* stmt) {
    unsigned code = mysql_stmt_errno(stmt);
    std::string message = FromSessionText(mysql_stmt_error(stmt));
    if (code == 0) {
        code = CR_UNKNOWN_ERROR;
        message = "Unknown database error";
    }
    // Never handed out again without a reset; a lost session is noticed by
    // the connection's next statement.
    session.needs_reset = true;
    throw DatabaseError(code, message);
}

std::string PlaceholderInsertSql(const SaverLayout& layout) {
    std::string sql = InsertHeadSql(layout) + "(";
    for (size_t i = 0; i < layout.columns.size(); ++i) sql += i ? ", ?" : "?";
    return sql + ")";
}

// MariaDB from 10.2 announces arrays of values among its extended
// capabilities; MySQL servers never do.
bool ServerTakesArrays(MYSQL* mysql) {
    unsigned long capabilities = 0, extended = 0;
    if (mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities) != 0 ||
        mariadb_get_infov(mysql, MARIADB_CONNECTION_EXTENDED_SERVER_CAPABILITIES, &extended) != 0)
        return false;
    return !(capabilities & CLIENT_MYSQL) && (extended & (MARIADB_CLIENT_STMT_BULK_OPERATIONS >> 32)) != 0;
}

bool HasHighBytes(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

// The values of the rows of one execution, in the session's character set,
// one after the other in one buffer; the binding's arrays are made from it
// column by column when it runs.
class ValueBatch {
public:
    ValueBatch(const SaverLayout& layout, size_t first_row) : layout_(&layout), end_(first_row) {}

    size_t End() const { return end_; }  // index (in the write order) of the row after the last

    // Adds the rows from End() on while they fit `max_packet_bytes` (the
    // first always goes in).
    void Fill(const DataSet& d, const std::vector<uint32_t>& rows, size_t max_packet_bytes) {
        // The statement id, flags and one type per column come before the rows.
        size_t packet = 16 + 2 * layout_->columns.size();
        for (; end_ < rows.size(); ++end_) {
            const size_t bytes = bytes_.size(), cells = offsets_.size();
            const size_t added = Add(RowView(d, rows[end_]));
            if (cells > 0 && packet + added > max_packet_bytes) {
                // The row goes with the next execution.
                bytes_.resize(bytes);
                offsets_.resize(cells);
                lengths_.resize(cells);
                indicators_.resize(cells);
                break;
            }
            packet += added;
        }
    }

    // False when the server refused the execution (mysql_stmt_errno says why).
    bool Execute(MYSQL_STMT* stmt) {
        const size_t n = layout_->columns.size();
        const size_t rows = offsets_.size() / n;
        std::vector<const char*> pointers(rows * n);
        std::vector<unsigned long> lengths(rows * n);
        std::vector<char> indicators(rows * n);
        std::vector<MYSQL_BIND> binds(n);
        for (size_t c = 0; c < n; ++c) {
            for (size_t r = 0; r < rows; ++r) {
                const size_t cell = r * n + c;
                pointers[c * rows + r] = bytes_.data() + offsets_[cell];
                lengths[c * rows + r] = lengths_[cell];
                indicators[c * rows + r] = indicators_[cell];
            }
            binds[c] = MYSQL_BIND{};
            binds[c].buffer_type = MYSQL_TYPE_STRING;
            binds[c].buffer = pointers.data() + c * rows;
            binds[c].length = lengths.data() + c * rows;
            binds[c].u.indicator = indicators.data() + c * rows;
        }
        unsigned int array_size = static_cast<unsigned int>(rows);
        return mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &array_size) == 0 &&
               mysql_stmt_bind_param(stmt, binds.data()) == 0 && mysql_stmt_execute(stmt) == 0;
    }

private:
    // Answers the bytes the row adds to the packet.
    size_t Add(const RowView& row) {
        size_t added = 0;
        for (const SaverColumn& column : layout_->columns) {
            const size_t start = bytes_.size();
            const bool present = AppendInsertValueText(bytes_, column, row);
            if (present && HasHighBytes(std::string_view(bytes_).substr(start))) {
                std::string converted = ToSessionText(std::string_view(bytes_).substr(start));
                bytes_.resize(start);
                bytes_ += converted;
            }
            offsets_.push_back(start);
            lengths_.push_back(static_cast<unsigned long>(bytes_.size() - start));
            indicators_.push_back(present ? STMT_INDICATOR_NONE : STMT_INDICATOR_NULL);
            added += kValueOverhead + (bytes_.size() - start);
        }
        return added;
    }

    const SaverLayout* layout_;
    size_t end_;
    std::string bytes_;
    std::vector<size_t> offsets_;  // row by row, column by column
    std::vector<unsigned long> lengths_;
    std::vector<char> indicators_;
};

ValueBatch NextBatch(const DataSet& d, const std::vector<uint32_t>& rows, const SaverLayout& layout, size_t first,
                     size_t max_packet_bytes) {
    ValueBatch batch(layout, first);
    batch.Fill(d, rows, max_packet_bytes);
    return batch;
}

}  // namespace

bool InsertRowsWithBoundArrays(const DataSet& d, const std::vector<uint32_t>& rows, const SaverLayout& layout,
                               Connection& connection, size_t max_packet_bytes) {
    PooledSession& session = connection.LiveSession();
    if (!ServerTakesArrays(session.mysql)) return false;
    Statement stmt(mysql_stmt_init(session.mysql));
    if (!stmt) throw DatabaseError(CR_OUT_OF_MEMORY, "Cannot create a prepared statement");
    const std::string sql = ToSessionText(PlaceholderInsertSql(layout));
    if (mysql_stmt_prepare(stmt.get(), sql.data(), sql.size()) != 0) FailStatement(session, stmt.get());

    // The next batch is made while the server stores the one before: the
    // rows are read only, and a failure on either side ends the save (the
    // builder, if still running, is waited for on the way out).
    ValueBatch batch = NextBatch(d, rows, layout, 0, max_packet_bytes);
    for (bool first = true;; first = false) {
        std::future<ValueBatch> next;
        const size_t end = batch.End();
        if (end < rows.size()) {
            const auto make = [&d, &rows, &layout, end, max_packet_bytes] {
                return NextBatch(d, rows, layout, end, max_packet_bytes);
            };
            try {
                next = std::async(std::launch::async, make);
            } catch (const std::system_error&) {
                next = std::async(std::launch::deferred, make);  // no thread to spare: made when needed
            }
        }
        if (!batch.Execute(stmt.get())) {
            // A server that logs statements rather than rows refuses arrays
            // before it writes anything: the rows then go as SQL text.
            if (first && mysql_stmt_errno(stmt.get()) == kBulkNeedsRowLogging) return false;
            FailStatement(session, stmt.get());
        }
        if (!next.valid()) break;
        batch = next.get();
    }
    return true;
}

}  // namespace zelto
