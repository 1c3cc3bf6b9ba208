/*
 * Writes each SQL statement to its own file in the program folder's sql directory, but only when
 * the process runs with -logsql. Quoted literals are masked for secret statements and for any text
 * that mentions a credential word. File names begin with a local timestamp, then the thread id and
 * a per-process counter, so sorting the names sorts the files by age and the oldest can be pruned
 * beyond a fixed count.
 */
#include "data/session/sql_trace.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// Matches anywhere in the lower-cased text, identifiers included, so a column named pwd masks
// every literal of the statement.
bool MentionsCredentials(std::string_view sql) {
    std::string lower = ToLowerAscii(sql);
    for (const char* word : {"senha", "password", "passwd", "pwd", "token", "secret"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// Each quoted run becomes its quote, three asterisks and the quote again: a='x''y' and "z" become
// a='***' and "***". An unclosed quote masks everything after it.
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
        i = j + 1;
    }
    return out;
}

}  // namespace

std::string TraceText(std::string_view sql, SqlTrace mode) {
    if (mode == SqlTrace::kSecret || MentionsCredentials(sql)) return MaskLiterals(sql);
    return std::string(sql);
}

namespace {

std::string TraceTimeStem(double local_days) {
    DateTime t(local_days);
    DateParts p = t.Decode();
    char ms[8];
    // %02d pads to at least two digits: 5 ms gives "05" and 123 ms gives "123".
    std::snprintf(ms, sizeof ms, "%02d", p.millisecond);
    return t.Format("yyyymmddhhnnss") + ms;
}

}  // namespace

std::string TraceFileName(double local_days) { return TraceTimeStem(local_days) + ".txt"; }

std::string TraceFileName(double local_days, uint64_t thread_id, uint64_t number) {
    return TraceTimeStem(local_days) + "_" + std::to_string(thread_id) + "_" + std::to_string(number) + ".txt";
}

void TraceSql(std::string_view sql, SqlTrace mode, bool prune) {
    if (!HasCommandLineSwitch("-logsql")) return;
    std::string folder = GetProgramFolder() + "sql";
    // The thread id keeps apart the traces of two processes sharing the folder.
    static std::atomic<uint64_t> counter{0};
    std::string name = TraceFileName(DateTime::Now().Days(), static_cast<uint64_t>(::gettid()), ++counter);
    if (prune) {
        // The names start with times, so name order is age order.
        auto files = ListFiles(folder, "/*.*", true);
        if (files.size() > kMaxTraceFiles) {
            std::sort(files.begin(), files.end());
            // Deletes the oldest names until 1000 remain. The new trace is saved afterwards, so
            // the folder can then hold 1001.
            for (size_t i = 0; i + kMaxTraceFiles < files.size(); ++i) ::unlink(files[i].c_str());
        }
    }
    SaveTextToFile(TraceText(sql, mode), folder + "/" + name, false);
}

}  // namespace zelto
