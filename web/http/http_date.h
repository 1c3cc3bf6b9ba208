// HTTP dates: "Sun, 06 Nov 1994 08:49:37 GMT" and the two obsolete forms.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zelto::http {

// IMF-fixdate of a UTC time.
std::string FormatHttpDate(std::time_t when);
// Writes the 29 characters of the IMF-fixdate into out.
void FormatHttpDate(std::time_t when, char out[29]);
// Parses IMF-fixdate, RFC 850 and asctime forms; nullopt when malformed.
std::optional<std::time_t> ParseHttpDate(std::string_view text);

}  // namespace zelto::http
