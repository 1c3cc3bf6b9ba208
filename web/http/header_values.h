// Reading structured header values.
#pragma once

#include <string>
#include <string_view>

namespace zelto::http {

// The value of parameter `name` (ASCII case ignored) of a header value such as
// "multipart/form-data; boundary="abc"": a quoted value loses its quotes and
// backslash escapes. Empty when absent.
std::string HeaderParameter(std::string_view header_value, std::string_view name);
// The part before the first ";", trimmed: "text/html; charset=x" -> "text/html".
std::string_view MediaTypeOf(std::string_view header_value);

// Percent-decodes a path; false on a malformed escape ("%" not followed by two
// hex digits). "+" stays "+".
bool PercentDecodePath(std::string_view text, std::string& out);
// Decodes one name or value of a query string or form body: "+" is a blank and
// malformed escapes stay as they are.
void FormDecode(std::string_view text, std::string& out);
// Bytes that are no valid UTF-8 are taken as Latin-1 and converted, in place.
void NormalizeToUtf8(std::string& text);

}  // namespace zelto::http
