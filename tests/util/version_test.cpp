/*
 * Checks that the build version stamp is read back from the running binary and from arbitrary
 * files. A file is scanned for a marker followed by a dotted version ended by a zero byte.
 */
#include "util/version.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

using test::TempFolder;
using test::WriteFileBytes;

TEST(Version, ReadsTheStampOfAnyFile) {
    // This test binary links the library, so the build stamped it.
    EXPECT_EQ(BuildVersion(), ZELTO_EXPECTED_VERSION);
    EXPECT_EQ(ProgramVersion(), ZELTO_EXPECTED_VERSION);
    EXPECT_EQ(FileVersion("/proc/self/exe"), ZELTO_EXPECTED_VERSION);

    TempFolder tmp;
    // Built from two literals so that this test binary does not carry the whole marker text as a
    // string of its own.
    const std::string marker = std::string("ZELTO_FILE") + "VERSION=";
    const std::string chunk_filler(1 << 20, 'x');  // the reader works in 1 MiB chunks
    // Fewer than four numbers are padded with zeros, and a bad stamp is skipped in favor of a
    // later good one. The boundary rows put the marker, or the version, across the first 1 MiB
    // edge.
    struct Case { const char* what; std::string bytes; const char* version; } cases[] = {
        {"plain stamp", std::string("\x7f" "ELF junk") + marker + "2.3.4.5" + '\0' + "tail", "2.3.4.5"},
        {"short version", marker + "7.1" + '\0', "7.1.0.0"},
        {"bad then good", marker + '\0' + marker + "9.x" + '\0' + marker + "3.2.1.0" + '\0', "3.2.1.0"},
        {"number too big", marker + "70000.1.1.1" + '\0', ""},
        {"no zero byte", marker + "1.2.3.4", ""},
        {"five numbers", marker + "1.2.3.4.5" + '\0', ""},
        {"marker across chunks", chunk_filler.substr(0, (1 << 20) - 5) + marker + "4.4.4.4" + '\0', "4.4.4.4"},
        {"version across chunks", chunk_filler.substr(0, (1 << 20) - marker.size() - 2) + marker + "5.6.7.8" + '\0', "5.6.7.8"},
        {"no stamp", chunk_filler + chunk_filler, ""},
        {"empty file", "", ""},
    };
    for (auto& c : cases) {
        std::string path = tmp.Path() + "file";
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(FileVersion(path), c.version) << c.what;
    }
    EXPECT_EQ(FileVersion(tmp.Path() + "missing.exe"), "");
    EXPECT_EQ(FileVersion(tmp.Path()), "");  // a folder
}

}  // namespace
}  // namespace zelto
