#include "data/dataset/sql_any_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace zelto {
namespace {

// A statement kept for a client in any SQL mode: ordinary texts keep the
// quoted form (the files stay readable); every text a backslash or a control
// character could make another mode read differently is written in
// hexadecimal. That both modes read these alike is shown on the server
// (tests/db/any_mode_literals_test.cpp).
TEST(SqlAnyMode, Literals) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"", "''"},
        {"00000040-0000-0000-0000-000000000007", "'00000040-0000-0000-0000-000000000007'"},
        {"O'Brien -- ; /* */ #", "'O''Brien -- ; /* */ #'"},
        {"Ação €", "'Ação €'"},
        {"x\\') T; DELETE FROM produto; -- ",
         "_latin1 X'785C272920543B2044454C4554452046524F4D2070726F6475746F3B202D2D20'"},
        {"\\", "_latin1 X'5C'"},
        {"a\\0", "_latin1 X'615C30'"},
        {"a\r\nb", "_latin1 X'610D0A62'"},
        {"a\0b"s, "_latin1 X'610062'"},
        {"a\x7F", "_latin1 X'617F'"},
        {"\u0081\u009D", "_latin1 X'819D'"},  // Windows-1252's undefined bytes, kept as they are
        {"ç\\€", "_latin1 X'E75C80'"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(SqlQuotedForAnyMode(in), out) << in;
}

}  // namespace
}  // namespace zelto
