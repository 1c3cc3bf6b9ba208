// Zip archives: the packages the store side picks up (table exports, point-of-sale
// loads) and the web bundle the employee app is installed from.
#pragma once

#include <string>
#include <vector>

namespace zelto {

// Adds each listed file to the archive at `archive_path` under its bare file name
// (folders and relative dots dropped), with the default deflate compression.
// When the archive exists, the files are added to it; a file whose bare name the
// archive already holds is not added and the earlier entry stays (callers that
// want a fresh archive delete the old file first). An entry whose name part holds
// "*" or "?" is a mask over its folder; a plain path that names no file throws.
// The archive is written to a temporary file beside it and renamed into place,
// so a reader never sees a half-written package. Throws std::runtime_error.
void ZipFiles(const std::vector<std::string>& files, const std::string& archive_path);

// Extracts every entry of the archive below the folder part of `destination`
// (the text up to its last "/", so the destination should end with "/"),
// recreating stored sub-folders and overwriting files of the same name. The
// destination folder and its parents are created first. Entries whose names
// would land outside that folder by the rule of util/contained_path.h
// (absolute names, drive letters, ".." that climbs above it, links already on
// disk that lead elsewhere) are skipped; their names are returned; ".." that
// stays inside is followed ("a/../b" lands at "b"). Each file is
// written under a temporary name and renamed, so a web client never reads a
// half-extracted file. Throws std::runtime_error on a missing or broken archive.
std::vector<std::string> UnzipFile(const std::string& archive_path, const std::string& destination);

}  // namespace zelto
