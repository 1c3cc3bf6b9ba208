// Folder and file-name helpers. Paths use "/" as the separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// Empty stays empty; otherwise exactly one trailing "/" and no run of
// separators longer than one ("/a//b" -> "/a/b/", "//x" -> "/x/").
std::string NormalizeFolder(std::string_view folder);

// Names of the files matching `mask` in the folder that `folder` and `mask`
// name when joined as they are (callers put the separator into one of them:
// the mask "/*.zip", or a folder ending with "/"). The mask matches like the
// Windows wildcards: "*" any run of characters, "?" one character, without
// regard to case; "*.*" takes every file and "name.*" also the bare "name".
// Only regular files are listed (they are the entries that carry the archive
// attribute), never folders. With `with_path` each name comes after the
// folder and one "/". Listing stops once `maximum` names are found; -1 (or
// any negative value) lists all. Names come sorted case-insensitively, as
// the store's file system lists them. A folder that does not exist gives an
// empty list; a listing that fails part-way throws std::system_error.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask, bool with_path = false,
                                   int maximum = -1);

// True when `name` matches the wildcard mask (see ListFiles).
bool MatchesFileMask(std::string_view name, std::string_view mask);

// Deletes the files of the folder (not its subfolders) when the folder
// exists; a file that cannot be deleted is skipped.
void DeleteFilesInFolder(std::string_view folder);

// The file name without its folder and extension. The extension (the text
// from the last dot of the name) is removed where it first occurs in the name.
std::string FileNameWithoutExtension(std::string_view path);

}  // namespace zelto
