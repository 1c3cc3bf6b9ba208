// The picture cache under the static web root: every picture of table
// `imagem` as "webapps/zelto/public/img/<imagem_id>.jpg" with a 60 x 60
// thumbnail of the same name in ".../thumb/", so clients fetch pictures as
// static files instead of asking the database.
#pragma once

#include <string>

namespace zelto {

// Writes the picture files and thumbnails that are missing; existing files
// are never rewritten, so a repeated export only works for new pictures.
// Pictures are walked in pages of ten ids on a connection of its own; a
// picture's bytes are read from the database only when its file is missing.
// Every file appears under its final name complete (written under a
// temporary name, then renamed). A failure of one picture (a write error, bytes
// that are not a JPEG) is skipped and the export goes on; a failure of the
// connection or of a page query raises.
void ExportImagesToDisk();

// The two cache folders, under the program folder, ending with "/".
std::string PictureFolder();
std::string ThumbnailFolder();

}  // namespace zelto
