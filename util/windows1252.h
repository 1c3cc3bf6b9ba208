// Windows-1252, the code page of the ERP's database texts: MariaDB's "latin1"
// is Windows-1252, not ISO-8859-1, so the store's own programs keep "€",
// "–", "—", curly quotes, "…", "Š", "Ž" and "Œ" in it. Every text that goes to
// or comes from a database session passes through these two, so whatever the
// store's programs can store survives a round trip through the service.
//
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// are read as the C1 control characters of the same number, U+0081 and so on,
// and written back as the same byte: MariaDB converts them that way, and no
// stored byte is lost on a round trip.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// UTF-8 -> Windows-1252. A character the code page cannot hold, and a byte
// that is not valid UTF-8, becomes "?".
std::string Utf8ToWindows1252(std::string_view utf8);
// The same within the text's own bytes (Windows-1252 is never longer than
// the UTF-8 it comes from): a long text is not held twice.
void Utf8ToWindows1252InPlace(std::string& text);
// Windows-1252 -> UTF-8; every byte has a character.
std::string Windows1252ToUtf8(std::string_view windows1252);

}  // namespace zelto
