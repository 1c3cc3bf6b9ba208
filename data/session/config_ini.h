// Reading Config.ini the way the store's Windows programs read it: section and
// key names without regard to case, the first occurrence of a section or key
// wins, lines starting with ";" are comments, blanks around names and values
// are dropped and a value between double quotes loses them. The file is in
// the ANSI code page; values come back as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The value of `key` in `section` of the INI file at `path`, or `fallback`
// when the file, the section or the key is missing.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback = "");

// The whole file as UTF-8 text (empty when it cannot be read).
std::string ReadIniFileText(const std::string& path);

// The same lookup on INI text already in memory (UTF-8).
std::string FindIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback = "");

// Config.ini in the program folder.
std::string ConfigIniPath();

}  // namespace zelto
