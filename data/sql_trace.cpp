/*
 * Saves each SQL statement as a file when the -logsql switch is present. Quoted literals are
 * masked for secret statements and for statements that contain credential-like words. On request,
 * the oldest files are deleted first so that at most 1000 older ones stay.
 */
#include "data/sql_trace.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "util/command_line.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/log.h"
#include "util/program_folder.h"
#include "util/text.h"

namespace zelto {

namespace {

constexpr size_t kMaxTraceFiles = 1000;

// Lower-cases an ASCII copy and matches each word anywhere, so column names and literal text both
// count.
bool MentionsCredentials(std::string_view sql) {
    std::string lower = ToLowerAscii(sql);
    for (const char* word : {"senha", "password", "passwd", "pwd", "token", "secret"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// Keeps the text outside quotes and replaces the contents of each ' or " literal with ***: where a
// = 'x''y' becomes where a = '***'.
std::string MaskLiterals(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c != '\'' && c != '"') {
            out.push_back(c);
            ++i;
            continue;
        }
        // Skip to the closing quote; a doubled quote stays inside.
        size_t j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == c) {
                if (j + 1 < sql.size() && sql[j + 1] == c) { j += 2; continue; }
                break;
            }
            ++j;
        }
        out.push_back(c);
        out += "***";
        out.push_back(c);
        // An unclosed literal masks the rest of the text and still gets a closing quote.
        i = j + 1;
    }
    return out;
}

}  // namespace

std::string TraceText(std::string_view sql, SqlTrace mode) {
    if (mode == SqlTrace::kSecret || MentionsCredentials(sql)) return MaskLiterals(sql);
    return std::string(sql);
}

std::string TraceFileName(double local_days) {
    DateTime t(local_days);
    DateParts p = t.Decode();
    char ms[8];
    // %02d only pads: 7 ms gives 07, while 123 ms stays 123.
    std::snprintf(ms, sizeof ms, "%02d", p.millisecond);
    return t.Format("yyyymmddhhnnss") + ms + ".txt";
}

void TraceSql(std::string_view sql, SqlTrace mode, bool prune) {
    if (!HasCommandLineSwitch("-logsql")) return;
    std::string folder = GetProgramFolder() + "sql";
    if (prune) {
        // The names are times, so name order is age order.
        auto files = ListFiles(folder, "/*.*", true);
        if (files.size() > kMaxTraceFiles) {
            std::sort(files.begin(), files.end());
            // Removes all but the newest 1000: with 1003 files, the first three in sorted order
            // go.
            for (size_t i = 0; i + kMaxTraceFiles < files.size(); ++i) ::unlink(files[i].c_str());
        }
    }
    SaveTextToFile(TraceText(sql, mode), folder + "/" + TraceFileName(DateTime::Now().Days()), false);
}

}  // namespace zelto
