// The delimited table format the store side reads: one table per file, a
// header line "H|name|name|...|" and one "D|value|value|...|" line per row,
// every line ended by CR LF, in the system's ANSI code page. The store's
// point-of-sale programs read the load files (".pdv", ".delta"); the head
// office's importers read the table export packages. Both share this one line
// writer; they differ only in the rules below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/dataset/dataset.h"
#include "util/atomic_file.h"

namespace zelto {

// Separators of the machine's regional settings: the locale this process runs
// under (the one the program selected, else the one its environment names
// through LC_ALL / LC_NUMERIC / LC_TIME / LANG). Read once, without changing
// any process-wide setting.
struct RegionalSeparators {
    char decimal = '.';
    char date = '/';
    char time = ':';
};
const RegionalSeparators& ProcessRegionalSeparators();

// How the two readers of the format want values written.
struct PdvLineRules {
    enum class TextEscape {
        kLoadFile,     // EscapePdvLoadText
        kTableExport,  // EscapePdvField
    };
    TextEscape escape = TextEscape::kLoadFile;
    // Separator of the numbers written with four decimals.
    char decimal_separator = ',';
    // Separators of the "dd/mm/yyyy hh:nn:ss" date-time pattern.
    char date_separator = '/';
    char time_separator = ':';
    // Load files write a null date as 30/12/1899 00:00:00 and every date as a
    // date; table exports leave dates up to that day (null included) empty.
    bool empty_dates_up_to_zero = false;
    // A number beyond the four-decimal range (|x| > 922337203685477.5807):
    // load files write its general text form, table exports fail.
    bool fail_on_number_out_of_range = false;
};

// "," as decimal separator, regional date and time separators.
PdvLineRules LoadFileRules();
// The regional decimal, date and time separators.
PdvLineRules TableExportRules();

// Appends the header line and one data line per visible row of an open dataset
// (nothing for a closed one), without line ends, in UTF-8. Leaves the cursor
// after the last row. Throws std::runtime_error for a number out of range
// when the rules ask for it.
void AppendPdvLines(DataSet& dataset, const PdvLineRules& rules, std::vector<std::string>& lines);
// The same without the header line.
void AppendPdvDataLines(DataSet& dataset, const PdvLineRules& rules, std::vector<std::string>& lines);

// Load-file text escape: a CR LF pair becomes "<#13>", other CRs and LFs are
// dropped, "|" becomes "<#179>", '"' "<#34>" and "'" "<#39>".
std::string EscapePdvLoadText(std::string_view text);
// Table-export text escape: every line break (CR LF, CR or LF) becomes
// "<#13>", '"' becomes "''" and "|" becomes "<#179>"; "'" stays.
std::string EscapePdvField(std::string_view text);

// The load generators' line writer: AppendPdvLines with LoadFileRules().
void DataSetToPdvLoadLines(DataSet& dataset, std::vector<std::string>& lines);
// The table exports' line writer: AppendPdvLines with TableExportRules().
void TableToPdvLines(DataSet& dataset, std::vector<std::string>& lines);

// Saves the lines as a file of the format: each line and CR LF, converted from
// UTF-8 to the ANSI code page ("?" for characters it cannot hold), no BOM.
// Replaces an existing file by rename, so a reader never sees a part.
void SavePdvLines(const std::vector<std::string>& lines, const std::string& path);

// A file of the format written as its rows come, the bytes SavePdvLines
// writes for the same lines: a table read in parts (streamed_query.h) never
// has all its lines in memory. Nothing replaces `path` until Commit; a
// writer dropped before it leaves the old file (or none) in place.
class PdvLinesFile {
public:
    PdvLinesFile(const std::string& path, const PdvLineRules& rules);
    // The header line of the first open dataset added, then one data line per
    // visible row of each (AppendPdvLines in parts); a closed one adds nothing.
    void AddRows(DataSet& part);
    // One line as it is, in UTF-8.
    void AddLine(std::string_view line);
    void Commit();

private:
    void Flush();

    AtomicFileWriter file_;
    PdvLineRules rules_;
    bool header_written_ = false;
    std::vector<std::string> lines_;
    std::string chunk_;
    bool ascii_ = true;
};

}  // namespace zelto
