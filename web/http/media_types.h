// The media type of a file by its extension.
#pragma once

#include <string_view>

namespace zelto::http {

// The media type for a file name or path by its extension (ASCII case ignored):
// "index.html" -> "text/html", "5.jpg" -> "image/jpeg"; unknown or missing
// extensions give "application/octet-stream".
std::string_view MediaTypeForFile(std::string_view file_name);

}  // namespace zelto::http
