// The log writer and the text-file writer beneath it.
//
// Log files live in "logWebService" under the program folder, one per day of
// the local clock ("yyyymmdd.log"); each line is "yyyy-mm-dd hh:nn:ss - text"
// ending in CR LF. The store-side tools read these files in the ANSI code page,
// so text is converted from UTF-8 on the way out. Lines are appended under one
// process-wide lock: lines of concurrent threads never interleave or get lost.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// Appends one line to today's log file: one entry, one line, whatever the
// text holds. CR and LF are written as "\r" and "\n", the other control
// characters (the rest of ASCII's but TAB, DEL, and U+0080 to U+009F) as
// "\x" and two hex digits ("\x1B"), so that no text starts a line of its
// own or reaches a terminal as a command. Backslashes are kept as they are:
// a text without control characters is written as it always was. Throws
// std::system_error when the folder cannot be created or the file cannot be
// written.
void WriteLog(std::string_view text);

// Writes `text` plus CR LF into the file at `path`: after its existing lines
// with `append`, replacing the file without it. The folder (and missing
// parents) is created. The broken declaration "<xml version="1.0" encoding="UTF-8">"
// is written as "<?xml version="1.0" encoding="UTF-8"?>". The file text is in
// the ANSI code page. Throws std::system_error on failure.
void SaveTextToFile(std::string_view text, const std::string& path, bool append);

}  // namespace zelto
