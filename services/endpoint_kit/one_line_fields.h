// Stored or sent text placed in a line-based output: a field of a
// fixed-width record (the scale file) or a field of a reply in the bridge
// protocol ("Y|data", "N|message"). Such text can add neither a line nor a
// field to what it is written into: what would end the line or the field
// becomes a blank, one for one, so a fixed-width field keeps its width and
// a message keeps its words apart.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The text with every line break and other control character (C0, DEL, C1,
// and the Unicode line and paragraph separators) replaced by a blank. Bytes
// that are no UTF-8 pass as they are.
std::string OneLineField(std::string_view text);

// A field of a bridge reply: one line, and every "|" a blank too.
std::string ReplyField(std::string_view text);

// The failure reply: "N|" and the message as one field (a database message
// may quote the statement, CR LF and "|" included).
std::string FailureReply(std::string_view message);

}  // namespace zelto
