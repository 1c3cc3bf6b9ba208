// Literals of statements that are also kept as text for someone to run again
// by hand (the shift calendar's query files), in a client that may not run
// the service's SQL mode. Every session of the service runs with
// NO_BACKSLASH_ESCAPES (data/session/session_mode.h), where SqlQuoted's
// doubled quotes are a complete quoting; a client with its default mode reads
// a backslash as the start of an escape, so there a quoted text holding one
// could end early and what follows it would run as SQL.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The text as a literal that reads as the same value with and without
// NO_BACKSLASH_ESCAPES, in a latin1 session (the service's, and the client's
// with --default-character-set=latin1). A text without backslashes and
// control characters is SqlQuoted's literal, so the kept files stay readable.
// Any other is the hexadecimal of its Windows-1252 bytes (the bytes the
// session is sent) under the session's character set, _latin1 X'...', which
// every mode reads alike and which compares as a quoted literal of a latin1
// session does. Control characters (C0, DEL and C1) go in hexadecimal too:
// the client reads its input by lines and refuses NUL, and a file in the ANSI
// code page keeps no C1 character.
std::string SqlQuotedForAnyMode(std::string_view text);

}  // namespace zelto
