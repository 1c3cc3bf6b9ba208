/*
 * Turns dataset rows into pipe-separated lines: an "H|" line of field names, then one "D|" line
 * per row, with each value formatted by its field kind under a PdvLineRules. Load-file rules fix
 * the decimal separator to ','. Table-export rules take the locale's separator, leave non-positive
 * dates blank and throw on numbers beyond the fixed-point range. Both take date and time
 * separators from the locale, read once per process. PdvLinesFile gathers the lines, each ending
 * in CR LF, into chunks of about a megabyte, converting non-ASCII chunks with Utf8ToAnsi. Commit
 * writes the last chunk before committing the file.
 */
#include "data/store_files/pdv_lines.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "util/text.h"

namespace zelto {
namespace {

// Largest magnitude of a four-decimal fixed-point number, in whole units.
constexpr int64_t kMaxUnits = INT64_MAX / Money::kScale;  // 922337203685477

// The separator a strftime pattern such as "%d/%m/%Y" puts between its parts.
char PatternSeparator(const char* pattern, char fallback) {
    // Skips each % together with the character after it, so in "%d/%m/%Y" the first other
    // character, '/', is returned. A null pattern, or one made only of spaces and conversions,
    // gives the fallback.
    for (const char* p = pattern; p && *p; ++p) {
        if (*p == '%') {
            if (*++p == '\0') break;
            continue;
        }
        // Bytes of 0x80 and above are skipped, so a multi-byte separator never yields half a
        // character.
        if (static_cast<unsigned char>(*p) < 0x80 && *p != ' ') return *p;
    }
    return fallback;
}

RegionalSeparators ReadRegionalSeparators() {
    RegionalSeparators separators;
    // The program's own choice when it made one, else what the environment names.
    const char* chosen = ::setlocale(LC_NUMERIC, nullptr);
    // "C" and "POSIX" count as no choice: the empty name makes newlocale take the categories from
    // the environment variables.
    std::string name = chosen && std::strcmp(chosen, "C") != 0 && std::strcmp(chosen, "POSIX") != 0 ? chosen : "";
    locale_t locale = ::newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return separators;
    const char* radix = ::nl_langinfo_l(RADIXCHAR, locale);
    if (radix && std::strlen(radix) == 1) separators.decimal = radix[0];
    separators.date = PatternSeparator(::nl_langinfo_l(D_FMT, locale), '/');
    separators.time = PatternSeparator(::nl_langinfo_l(T_FMT, locale), ':');
    ::freelocale(locale);
    return separators;
}

// Digits are gathered least significant first and pushed in reverse; the do-while writes "0" for
// zero, and 24 bytes hold the 20 digits of the largest value.
void AppendUnsigned(std::string& out, uint64_t value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) out.push_back(digits[--n]);
}

void AppendSigned(std::string& out, int64_t value) {
    if (value < 0) {
        out.push_back('-');
        // Negating in unsigned arithmetic turns INT64_MIN into 2^63 without signed overflow.
        AppendUnsigned(out, static_cast<uint64_t>(0) - static_cast<uint64_t>(value));
    } else {
        AppendUnsigned(out, static_cast<uint64_t>(value));
    }
}

// "0.0000": at least one integer digit, exactly four decimals, no grouping.
void AppendFourDecimals(std::string& out, Money value, char separator) {
    // Raw holds ten-thousandths (kScale is 10000, as kMaxUnits shows). Raw -12345 with ',' gives
    // -1,2345: the sign, the magnitude's whole part, then four fraction digits.
    int64_t raw = value.Raw();
    uint64_t magnitude = raw < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    if (raw < 0) out.push_back('-');
    AppendUnsigned(out, magnitude / Money::kScale);
    out.push_back(separator);
    unsigned fraction = static_cast<unsigned>(magnitude % Money::kScale);
    out.push_back(static_cast<char>('0' + fraction / 1000));
    out.push_back(static_cast<char>('0' + fraction / 100 % 10));
    out.push_back(static_cast<char>('0' + fraction / 10 % 10));
    out.push_back(static_cast<char>('0' + fraction % 10));
}

void AppendTwoDigits(std::string& out, int value) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// "dd/mm/yyyy hh:nn:ss" with the rules' separators.
void AppendDateTime(std::string& out, DateTime value, const PdvLineRules& rules) {
    DateParts p = value.Decode();
    AppendTwoDigits(out, p.day);
    out.push_back(rules.date_separator);
    AppendTwoDigits(out, p.month);
    out.push_back(rules.date_separator);
    AppendTwoDigits(out, p.year / 100);
    AppendTwoDigits(out, p.year % 100);
    out.push_back(' ');
    AppendTwoDigits(out, p.hour);
    out.push_back(rules.time_separator);
    AppendTwoDigits(out, p.minute);
    out.push_back(rules.time_separator);
    AppendTwoDigits(out, p.second);
}

void AppendLoadEscaped(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\r':
                // Example: a CR LF b becomes a<#13>b, while a LF b becomes ab.
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    out += "<#13>";
                    ++i;
                }
                break;  // a lone CR is dropped
            case '\n': break;  // so is a lone LF
            case '|': out += "<#179>"; break;
            case '"': out += "<#34>"; break;
            case '\'': out += "<#39>"; break;
            default: out.push_back(c);
        }
    }
}

void AppendExportEscaped(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            // Every line-break form (CR LF, a lone CR or a lone LF) becomes one <#13>; a single
            // quote stays as it is.
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "<#13>";
                break;
            case '\n': out += "<#13>"; break;
            case '"': out += "''"; break;
            case '|': out += "<#179>"; break;
            default: out.push_back(c);
        }
    }
}

void AppendEscaped(std::string& out, std::string_view text, const PdvLineRules& rules) {
    if (rules.escape == PdvLineRules::TextEscape::kLoadFile) AppendLoadEscaped(out, text);
    else AppendExportEscaped(out, text);
}

// A number the four-decimal form cannot hold: the load file writes its
// general text form with "," (escaped like text); the export fails.
void AppendOutOfRange(std::string& out, std::string general, const FieldDef& field, const PdvLineRules& rules) {
    // Table export throws a runtime_error naming the value and the field, and nothing is appended.
    if (rules.fail_on_number_out_of_range)
        throw std::runtime_error("'" + general + "' is not a valid value for the four-decimal form of field '" +
                                 field.name + "'");
    for (char& c : general)
        if (c == '.') c = ',';
    AppendEscaped(out, general, rules);
}

void AppendValue(std::string& out, const DataSet& dataset, uint32_t row, size_t f, const PdvLineRules& rules) {
    const FieldDef& field = dataset.FieldDefAt(f);
    // Null is checked once: integer, boolean, text and blob kinds write nothing for it, while
    // Int64 and Float write 0 in the four-decimal form.
    bool null = dataset.CellIsNull(row, f);
    switch (field.kind) {
        case FieldKind::kInt8:
        case FieldKind::kInt16:
        case FieldKind::kInt32:
        case FieldKind::kAutoInc:
            if (!null) AppendSigned(out, dataset.CellAsInt(row, f));
            return;
        case FieldKind::kInt64: {
            int64_t value = null ? 0 : dataset.CellAsInt(row, f);
            // The integer is taken as whole units, so the limit is checked before scaling. 42
            // writes 42 with four zero decimals, and anything beyond ±922337203685477 goes out of
            // range.
            if (value > kMaxUnits || value < -kMaxUnits) return AppendOutOfRange(out, std::to_string(value), field, rules);
            return AppendFourDecimals(out, Money(value), rules.decimal_separator);
        }
        case FieldKind::kDecimal:
        case FieldKind::kMoney: {
            // Wide decimals are held as doubles and may lie beyond the range.
            Money value;
            try {
                // Only overflow_error is caught; the cell's string form is then written or
                // rejected by the out-of-range rule. A null cell keeps a default-made Money.
                if (!null) value = dataset.CellAsMoney(row, f);
            } catch (const std::overflow_error&) {
                return AppendOutOfRange(out, dataset.CellAsString(row, f), field, rules);
            }
            return AppendFourDecimals(out, value, rules.decimal_separator);
        }
        case FieldKind::kFloat: {
            double value = null ? 0.0 : dataset.CellAsFloat(row, f);
            // The largest double below the fixed-point limit is ...477.375; NaN fails too.
            if (!(std::fabs(value) < 922337203685477.5))
                return AppendOutOfRange(out, FormatFloatGeneral(value), field, rules);
            // Scaled and rounded half away from zero: 1.23456 becomes 12345.6 ten-thousandths,
            // then 12346, written 1,2346.
            return AppendFourDecimals(out, Money::FromRaw(std::llround(value * Money::kScale)),
                                      rules.decimal_separator);
        }
        case FieldKind::kDate:
        case FieldKind::kTime:
        case FieldKind::kDateTime:
        case FieldKind::kTimeStamp: {
            // A null cell becomes a default DateTime and passes the same test as any other value.
            DateTime value = null ? DateTime() : dataset.CellAsDateTime(row, f);
            // Export leaves dates of zero or fewer days empty; the negated test also blanks NaN
            // days.
            if (rules.empty_dates_up_to_zero && !(value.Days() > 0)) return;
            return AppendDateTime(out, value, rules);
        }
        case FieldKind::kBoolean:
            if (!null) out += dataset.CellAsBoolean(row, f) ? "True" : "False";
            return;
        case FieldKind::kBlob:
            // The bytes are text in the system code page; saving converts back.
            if (!null) AppendEscaped(out, AnsiToUtf8(dataset.CellTextView(row, f)), rules);
            return;
        case FieldKind::kText:
        case FieldKind::kMemo:
            if (!null) AppendEscaped(out, dataset.CellTextView(row, f), rules);
            return;
    }
}

}  // namespace

const RegionalSeparators& ProcessRegionalSeparators() {
    // A function-local static is read on the first call and initialised once even across threads,
    // so later locale changes are not seen.
    static const RegionalSeparators separators = ReadRegionalSeparators();
    return separators;
}

PdvLineRules LoadFileRules() {
    const RegionalSeparators& regional = ProcessRegionalSeparators();
    PdvLineRules rules;
    rules.escape = PdvLineRules::TextEscape::kLoadFile;
    // The load file always uses ','; only the date and time separators follow the locale.
    rules.decimal_separator = ',';
    rules.date_separator = regional.date;
    rules.time_separator = regional.time;
    return rules;
}

PdvLineRules TableExportRules() {
    const RegionalSeparators& regional = ProcessRegionalSeparators();
    PdvLineRules rules;
    rules.escape = PdvLineRules::TextEscape::kTableExport;
    rules.decimal_separator = regional.decimal;
    rules.date_separator = regional.date;
    rules.time_separator = regional.time;
    rules.empty_dates_up_to_zero = true;
    rules.fail_on_number_out_of_range = true;
    return rules;
}

void AppendPdvLines(DataSet& dataset, const PdvLineRules& rules, std::vector<std::string>& lines) {
    if (!dataset.Active()) return;
    std::string line = "H|";
    for (const FieldDef& field : dataset.Fields()) {
        line += field.name;
        line.push_back('|');
    }
    // CR and LF in field names become spaces so the header stays one line; names are not escaped
    // otherwise. Fields a and b give H|a|b|.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    lines.push_back(line);
    AppendPdvDataLines(dataset, rules, lines);
}

void AppendPdvDataLines(DataSet& dataset, const PdvLineRules& rules, std::vector<std::string>& lines) {
    if (!dataset.Active()) return;
    size_t rows = dataset.RecordCount();
    size_t fields = dataset.FieldCount();
    lines.reserve(lines.size() + rows);
    std::string line;
    for (size_t position = 0; position < rows; ++position) {
        uint32_t row = dataset.RowAt(position).Row();
        line.assign("D|");
        for (size_t f = 0; f < fields; ++f) {
            AppendValue(line, dataset, row, f, rules);
            line.push_back('|');
        }
        lines.push_back(line);
    }
    // Leaves the cursor past the last row, as a read to the end would; an empty dataset's cursor
    // is left untouched.
    if (rows > 0) {
        dataset.Last();
        dataset.Next();
    }
}

std::string EscapePdvLoadText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendLoadEscaped(out, text);
    return out;
}

std::string EscapePdvField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendExportEscaped(out, text);
    return out;
}

void DataSetToPdvLoadLines(DataSet& dataset, std::vector<std::string>& lines) {
    AppendPdvLines(dataset, LoadFileRules(), lines);
}

void TableToPdvLines(DataSet& dataset, std::vector<std::string>& lines) {
    AppendPdvLines(dataset, TableExportRules(), lines);
}

void SavePdvLines(const std::vector<std::string>& lines, const std::string& path) {
    // The lines are already formatted, so the rules only fill the file's slot; every line is
    // added, then committed as one file.
    PdvLinesFile file(path, LoadFileRules());
    for (const std::string& line : lines) file.AddLine(line);
    file.Commit();
}

// Lines go out in chunks of about a megabyte; a chunk that is plain ASCII
// (most of a load) is written as it is, others pass through the code page.
constexpr size_t kChunkBytes = 1 << 20;

PdvLinesFile::PdvLinesFile(const std::string& path, const PdvLineRules& rules) : file_(path), rules_(rules) {
    // Room beyond the threshold lets the line that crosses it, up to about 4 KB, be appended
    // without regrowing the buffer.
    chunk_.reserve(kChunkBytes + 4096);
}

void PdvLinesFile::AddRows(DataSet& part) {
    if (!part.Active()) return;
    lines_.clear();
    // The header goes out only with the first active part, so the parts of a streamed query form
    // one H line followed by their D lines.
    if (header_written_) {
        AppendPdvDataLines(part, rules_, lines_);
    } else {
        AppendPdvLines(part, rules_, lines_);
        header_written_ = true;
    }
    for (const std::string& line : lines_) AddLine(line);
}

void PdvLinesFile::AddLine(std::string_view line) {
    // Once a byte of 0x80 or above is seen, the chunk stays non-ASCII until it is flushed, and
    // later lines are not scanned.
    if (ascii_)
        for (unsigned char c : line)
            if (c >= 0x80) {
                ascii_ = false;
                break;
            }
    chunk_ += line;
    chunk_ += "\r\n";
    if (chunk_.size() >= kChunkBytes) Flush();
}

void PdvLinesFile::Flush() {
    if (chunk_.empty()) return;
    file_.Write(ascii_ ? chunk_ : Utf8ToAnsi(chunk_));
    chunk_.clear();
    // Each chunk is judged afresh, so one non-ASCII line costs a conversion only for its own
    // chunk.
    ascii_ = true;
}

void PdvLinesFile::Commit() {
    // Lines still in the chunk reach the file only through this flush, which must come before the
    // file's own commit.
    Flush();
    file_.Commit();
}

}  // namespace zelto
