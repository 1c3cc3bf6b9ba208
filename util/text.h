// Text helpers. Internal text is UTF-8; lengths and positions that the ERP's
// rules speak of count characters, not bytes. Files and database sessions that
// the store side reads use single-byte code pages: conversions live here.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelto {

// Number of characters (code points) in a UTF-8 text. Invalid bytes count one each.
size_t Utf8Length(std::string_view text);
// The characters [start, start + count) of a UTF-8 text (0-based, clipped to the text).
std::string Utf8Substr(std::string_view text, size_t start, size_t count = std::string::npos);
// True when no byte is 0x80 or above: the same text in UTF-8 and every
// single-byte code page.
bool IsAscii(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t code_point);
// Decodes the code point at bytes[pos], advancing pos; an invalid byte yields U+FFFD and advances one.
char32_t NextCodePoint(std::string_view bytes, size_t& pos);

// ISO-8859-1 <-> UTF-8. Characters Latin-1 cannot hold become "?".
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

// The system's ANSI code page: the one the store-side programs read the files
// of this service in (logs, load tables, exports). One setting, Windows-1252 by
// default; ZELTO_ANSI_CODEPAGE in the environment names another iconv charset.
const std::string& AnsiCodePage();
// UTF-8 -> the ANSI code page; characters it cannot hold become "?".
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);
// General conversion between two iconv charsets, "?" for what the target cannot hold.
std::string ConvertCharset(std::string_view text, const std::string& from, const std::string& to);

std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
std::string_view TrimView(std::string_view text);  // blanks, tabs, CR and LF at both ends
std::string Trim(std::string_view text);
// Every occurrence of `from` replaced by `to`, left to right.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// The parts one after the other, in one allocation.
std::string Concat(std::initializer_list<std::string_view> parts);

}  // namespace zelto
