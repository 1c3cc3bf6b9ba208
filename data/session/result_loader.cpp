// Turns a MySQL result (text protocol, latin1 session) into a dataset: one
// field per column with the kind its column type calls for, values parsed
// once into their typed cells while the rows stream in.
#include "data/session/result_loader.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/session/connection_pool.h"
#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

namespace {

// Columns whose charsetnr equals this count as raw bytes. Their blobs load as kBlob through kBytes
// instead of being read as latin1 text.
constexpr unsigned kBinaryCharset = 63;

// How ReadRows reads a column's text cell. DescribeColumn chooses it once per column, the
// constructor may override it, and it is kept as uint8_t in parse_.
enum class Parse : uint8_t { kInt, kUnsigned, kBit, kMoney, kDouble, kDate, kTime, kDateTime, kLatin1, kBytes };

// Chooses the field kind and the parse mode together from the column metadata, so ReadRows never
// looks at metadata row by row.
FieldDef DescribeColumn(const MYSQL_FIELD& f, Parse& parse) {
    FieldDef d;
    d.name = FromSessionText(std::string_view(f.name, f.name_length));
    bool is_unsigned = (f.flags & UNSIGNED_FLAG) != 0;
    bool binary = f.charsetnr == kBinaryCharset;
    switch (f.type) {
        case MYSQL_TYPE_TINY: d.kind = FieldKind::kInt8; parse = Parse::kInt; break;
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_YEAR: d.kind = FieldKind::kInt16; parse = Parse::kInt; break;
        case MYSQL_TYPE_INT24: d.kind = FieldKind::kInt32; parse = Parse::kInt; break;
        case MYSQL_TYPE_LONG:
            // An unsigned LONG can exceed int32, so it widens to kInt64. Only a signed
            // auto-increment LONG becomes kAutoInc.
            d.kind = is_unsigned ? FieldKind::kInt64
                                 : (f.flags & AUTO_INCREMENT_FLAG) ? FieldKind::kAutoInc : FieldKind::kInt32;
            parse = Parse::kInt;
            break;
        case MYSQL_TYPE_LONGLONG:
            d.kind = FieldKind::kInt64;
            parse = is_unsigned ? Parse::kUnsigned : Parse::kInt;
            break;
        case MYSQL_TYPE_BIT:
            // A one-bit column becomes a boolean and wider ones become integers. Both arrive as
            // raw bytes that kBit assembles.
            d.kind = f.length == 1 ? FieldKind::kBoolean : FieldKind::kInt64;
            parse = Parse::kBit;
            break;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: {
            d.kind = FieldKind::kDecimal;
            d.scale = static_cast<int>(f.decimals);
            int length = static_cast<int>(f.length);
            // The reported length counts a point when there is a scale and a sign place when the
            // column is signed, so both are taken off. For example, a signed column of length 12
            // with 2 decimals gives precision 10.
            d.precision = length - (d.scale > 0 ? 1 : 0) - (is_unsigned ? 0 : 1);
            if (d.precision < 1) d.precision = 1;
            parse = Parse::kMoney;  // the loader falls back to doubles where the dataset stores them
            break;
        }
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: d.kind = FieldKind::kFloat; parse = Parse::kDouble; break;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: d.kind = FieldKind::kDate; parse = Parse::kDate; break;
        case MYSQL_TYPE_TIME: d.kind = FieldKind::kTime; parse = Parse::kTime; break;
        case MYSQL_TYPE_DATETIME: d.kind = FieldKind::kDateTime; parse = Parse::kDateTime; break;
        case MYSQL_TYPE_TIMESTAMP: d.kind = FieldKind::kTimeStamp; parse = Parse::kDateTime; break;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
            // Blobs in the binary charset keep their bytes as they are; in any other charset the
            // column is text read as latin1.
            d.kind = binary ? FieldKind::kBlob : FieldKind::kMemo;
            parse = binary ? Parse::kBytes : Parse::kLatin1;
            break;
        case MYSQL_TYPE_GEOMETRY: d.kind = FieldKind::kBlob; parse = Parse::kBytes; break;
        case MYSQL_TYPE_JSON: d.kind = FieldKind::kMemo; parse = Parse::kLatin1; break;
        default:  // VARCHAR, CHAR, ENUM, SET, NULL and anything new
            d.kind = FieldKind::kText;
            d.size = static_cast<int>(f.length);
            parse = Parse::kLatin1;
            break;
    }
    return d;
}

// Reads exactly n ASCII digits into out. The unsigned subtraction turns any byte below '0' into a
// large value, so one test rejects every non-digit. out is written only on success.
inline bool Digits(const char* p, size_t n, int& out) {
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned d = static_cast<unsigned char>(p[i]) - '0';
        if (d > 9) return false;
        v = v * 10 + static_cast<int>(d);
    }
    out = v;
    return true;
}

// Days from 1899-12-30 for a civil date (proleptic Gregorian).
inline int64_t DaysFromCivil(int y, int m, int d) {
    // Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080. Then 4 ×
    // 146097 + 135080 − 719468 is 0, and the result is 25569.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;  // 1970-01-01 is day 25569
}

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]]"; false for text of another shape; the zero
// date gives `zero`.
bool ParseDateTimeValue(const char* p, size_t n, double& days, bool& zero) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    // Text shorter than ten bytes or with misplaced dashes is refused, and the caller then leaves
    // the cell null.
    if (n < 10 || p[4] != '-' || p[7] != '-' || !Digits(p, 4, y) || !Digits(p + 5, 2, mo) || !Digits(p + 8, 2, d))
        return false;
    double fraction_ms = 0;
    if (n > 10) {
        if (n < 19 || p[10] != ' ' || p[13] != ':' || p[16] != ':' || !Digits(p + 11, 2, h) ||
            !Digits(p + 14, 2, mi) || !Digits(p + 17, 2, s))
            return false;
        // Only the first three fraction digits count, as milliseconds: ".123456" gives 123.
        if (n > 20 && p[19] == '.') {
            int scale = 100, ms = 0;
            for (size_t i = 20; i < n && i < 23; ++i, scale /= 10) ms += (p[i] - '0') * scale;
            fraction_ms = ms;
        }
    }
    // A zero year, month or day is reported through zero, and days is left untouched.
    zero = y == 0 || mo == 0 || d == 0;
    if (zero) return true;
    double time = (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + fraction_ms) / 86400000.0;
    int64_t day = DaysFromCivil(y, mo, d);
    // Before the epoch the time fraction is subtracted, so day −1 at 06:00 gives −1.25, not −0.75.
    days = day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
    return true;
}

// "[-]h..h:mm:ss[.ffffff]" (MySQL times run past 24 hours and may be negative).
bool ParseTimeValue(const char* p, size_t n, double& days) {
    bool negative = n > 0 && p[0] == '-';
    size_t i = negative ? 1 : 0;
    int64_t h = 0;
    size_t start = i;
    while (i < n && p[i] >= '0' && p[i] <= '9') h = h * 10 + (p[i++] - '0');
    int mi, s;
    // "25:30:00" passes and gives 25.5 hours, which is 1.0625 days. "-01:30:00" gives −0.0625.
    if (i == start || i + 6 > n || p[i] != ':' || p[i + 3] != ':' || !Digits(p + i + 1, 2, mi) ||
        !Digits(p + i + 4, 2, s))
        return false;
    i += 6;
    int ms = 0;
    if (i < n && p[i] == '.') {
        int scale = 100;
        for (size_t k = i + 1; k < n && k < i + 4; ++k, scale /= 10) ms += (p[k] - '0') * scale;
    }
    double v = (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / 86400000.0;
    days = negative ? -v : v;
    return true;
}

// Exact decimal text with at most four places and 18 digits -> ten-thousandths.
inline bool FastMoney(const char* p, size_t n, int64_t& raw) {
    // Reads plain decimal text straight into ten-thousandths. Anything it refuses, such as an
    // exponent, a fifth decimal place or a stray character, goes to Money::Parse in ReadRows.
    size_t i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (negative) ++i;
    uint64_t v = 0;  // unsigned: more than 18 digits wrap harmlessly before they are refused
    const size_t whole_start = i;
    for (; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i]) - '0';
        if (d > 9) break;
        v = v * 10 + d;
    }
    const size_t whole_digits = i - whole_start;
    size_t decimals = 0;
    if (i < n && p[i] == '.') {
        const size_t decimals_start = ++i;
        for (; i < n; ++i) {
            const unsigned d = static_cast<unsigned char>(p[i]) - '0';
            if (d > 9) break;
            v = v * 10 + d;
        }
        decimals = i - decimals_start;
    }
    // Every byte must be consumed and at least one digit seen, so "-" or "." alone is refused.
    if (i != n || decimals > 4 || whole_digits + decimals == 0 || whole_digits + decimals > 18) return false;
    static constexpr uint64_t kScale[] = {10000, 1000, 100, 10, 1};
    // v holds `decimals` places and is scaled up to four. "12.5" has v 125 with 1 decimal and
    // gives 125000; "-3" gives −30000.
    v *= kScale[decimals];
    raw = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

}  // namespace

ResultReader::ResultReader(MYSQL* mysql, MYSQL_RES* result, DataSet& into)
    : mysql_(mysql), result_(result), into_(into) {
    unsigned count = mysql_num_fields(result);
    MYSQL_FIELD* fields = mysql_fetch_fields(result);
    std::vector<Parse> parse(count);
    into.Close();
    into.ReserveFields(count);
    for (unsigned i = 0; i < count; ++i) {
        FieldDef def = DescribeColumn(fields[i], parse[i]);
        // A name the result repeats (t.*, then t.column again) gets "_1", "_2"...
        if (into.HasField(def.name)) {
            // The suffix counts up until a name is free: a second "id" becomes "id_1", or "id_2"
            // when "id_1" is taken.
            std::string base = def.name;
            for (int n = 1; into.HasField(def.name); ++n) def.name = base + "_" + std::to_string(n);
        }
        into.AddField(std::move(def));
    }
    // The decimal fallback below reads definitions back through FieldDefAt only after the dataset
    // has been created.
    into.CreateDataSet();
    // Decimals the dataset keeps as doubles (too wide for four places).
    for (unsigned i = 0; i < count; ++i)
        if (into.FieldDefAt(i).kind == FieldKind::kDecimal && !DecimalFitsMoney(into.FieldDefAt(i)))
            parse[i] = Parse::kDouble;
    parse_.reserve(count);
    for (Parse p : parse) parse_.push_back(static_cast<uint8_t>(p));
}

size_t ResultReader::ReadRows(size_t max_rows) {
    DataSet& into = into_;
    MYSQL_RES* result = result_;
    const unsigned count = static_cast<unsigned>(parse_.size());
    // The constructor already created the dataset, so the first batch fills it directly.
    if (!first_batch_) into.CreateDataSet();  // the rows of the batch before go
    first_batch_ = false;
    // Most results are a few dozen rows; larger ones grow by doubling. (A
    // first reserve of a thousand rows cost every small query a block of
    // 80 KB or more, which the allocator handed back to the system each time.)
    into.LoadReserve(64, 4096);
    size_t read = 0;
    // With max_rows 0 the loop runs until mysql_fetch_row returns null.
    while (max_rows == 0 || read < max_rows) {
        MYSQL_ROW row = mysql_fetch_row(result);
        if (!row) {
            // A null row means either the end of the result or an error, and only mysql_errno
            // tells them apart.
            failed_ = mysql_errno(mysql_) != 0;
            break;
        }
        ++read;
        unsigned long* lengths = mysql_fetch_lengths(result);
        // r is the new row's index, which each LoadSet call for this row uses.
        uint32_t r = into.LoadAppendRow();
        for (unsigned i = 0; i < count; ++i) {
            const char* p = row[i];
            if (!p) continue;  // rows start null
            size_t n = lengths[i];
            switch (static_cast<Parse>(parse_[i])) {
                case Parse::kInt: {
                    int64_t v = 0;
                    // On text that does not begin with a number, from_chars leaves v at 0, so the
                    // cell stores 0 instead of staying null.
                    std::from_chars(p, p + n, v);
                    into.LoadSetInt(r, i, v);
                    break;
                }
                case Parse::kUnsigned: {
                    uint64_t v = 0;
                    std::from_chars(p, p + n, v);
                    into.LoadSetInt(r, i, static_cast<int64_t>(v));
                    break;
                }
                case Parse::kBit: {
                    uint64_t v = 0;
                    // The bytes are folded in order, high byte first: 0x01 0x02 gives 258.
                    for (size_t k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(p[k]);
                    into.LoadSetInt(r, i, static_cast<int64_t>(v));
                    break;
                }
                case Parse::kMoney: {
                    int64_t raw;
                    // A value that neither path can read leaves the cell null.
                    if (FastMoney(p, n, raw)) {
                        into.LoadSetMoney(r, i, Money::FromRaw(raw));
                    } else if (auto m = Money::Parse(std::string_view(p, n))) {
                        into.LoadSetMoney(r, i, *m);
                    }
                    break;
                }
                case Parse::kDouble: {
                    double v = 0;
                    std::from_chars(p, p + n, v);
                    into.LoadSetFloat(r, i, v);
                    break;
                }
                case Parse::kDate:
                case Parse::kDateTime: {
                    double days = 0;
                    bool zero = false;
                    // MySQL's zero date reads as null.
                    if (ParseDateTimeValue(p, n, days, zero) && !zero) into.LoadSetDateTime(r, i, DateTime(days));
                    break;
                }
                case Parse::kTime: {
                    double days = 0;
                    if (ParseTimeValue(p, n, days)) into.LoadSetDateTime(r, i, DateTime(days));
                    break;
                }
                // Text goes through the latin1 conversion, while binary cells are copied byte for
                // byte.
                case Parse::kLatin1: into.LoadSetLatin1Text(r, i, std::string_view(p, n)); break;
                case Parse::kBytes: into.LoadSetText(r, i, std::string_view(p, n)); break;
            }
        }
    }
    // LoadFinish also runs when fetching stopped on an error, so a short batch is finished the
    // same way as a full one.
    into.LoadFinish();
    return read;
}

}  // namespace zelto
