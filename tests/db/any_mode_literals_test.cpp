// Literals of statements kept as text for someone to run by hand
// (SqlQuotedForAnyMode): the server reads each hostile text back as the same
// bytes, of the same character set and collation as a quoted literal, under
// the service's SQL mode and under the server's default mode, where a
// backslash starts an escape.
#include <gtest/gtest.h>

#include <string>

#include "data/dataset/sql_any_mode.h"
#include "data/dataset/sql_literals.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"
#include "util/windows1252.h"

namespace zelto::test {
namespace {

using namespace std::string_literals;

std::string Hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

class AnyModeLiteralsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new TestDatabase("anymode");
        service = new SqlSession(*db, SqlModeOf::kService);
        by_hand = new SqlSession(*db, SqlModeOf::kServerDefault);
    }
    static void TearDownTestSuite() {
        delete by_hand;
        delete service;
        delete db;
    }
    static TestDatabase* db;
    static SqlSession* service;
    static SqlSession* by_hand;
};

TestDatabase* AnyModeLiteralsTest::db = nullptr;
SqlSession* AnyModeLiteralsTest::service = nullptr;
SqlSession* AnyModeLiteralsTest::by_hand = nullptr;

TEST_F(AnyModeLiteralsTest, TheTwoModesDiffer) {
    EXPECT_NE(service->Value("select @@sql_mode").find("NO_BACKSLASH_ESCAPES"), std::string::npos);
    EXPECT_EQ(by_hand->Value("select @@sql_mode").find("NO_BACKSLASH_ESCAPES"), std::string::npos);
    // What a doubled quote alone leaves open: the default mode ends this
    // literal early and runs what follows as SQL.
    const std::string quoted = SqlQuoted("x\\') or 1 = 1 -- ");
    EXPECT_EQ(service->Value("select count(*) from produto where (produto_id = " + quoted + ")"), "0");
    EXPECT_NE(by_hand->Value("select count(*) from produto where (produto_id = " + quoted + ")"), "0");
}

TEST_F(AnyModeLiteralsTest, HostileTextsReadTheSameInBothModes) {
    const std::string texts[] = {
        "x\\') T; DELETE FROM produto; -- ",
        "\\",
        "\\\\",
        "ends with a backslash\\",
        "a\\'b",
        "\\'; DELETE FROM produto; #",
        "' OR '1' = '1' -- ",
        "''''",
        "\\0\\n\\r\\Z\\%\\_\\b\\t",
        "a\0b"s,
        "line\r\nbreak\nand\rmore",
        "\x1A end of file",
        "\x1Bp\x00\x19"s,
        "\x7F",
        "Ação € Š — “…”",
        "\u0081\u008D\u008F\u0090\u009D",
        "não \\ cabe: 日本",  // characters latin1 cannot hold read as "?" in both
        "/* ; */ -- #",
    };
    const std::string plain_collation = service->Value("select concat(collation('x'), '/', coercibility('x'))");
    for (const std::string& text : texts) {
        SCOPED_TRACE(Hex(text));
        // Sent as the service sends it, in the session's latin1.
        const std::string literal = Utf8ToWindows1252(SqlQuotedForAnyMode(text));
        const std::string expected = Hex(Utf8ToWindows1252(text));
        for (SqlSession* session : {service, by_hand}) {
            EXPECT_EQ(session->Value("select hex(" + literal + ")"), expected) << literal;
            EXPECT_EQ(session->Value("select concat(collation(" + literal + "), '/', coercibility(" + literal + "))"),
                      plain_collation);
            // Compared as a quoted literal compares: without regard to case.
            EXPECT_EQ(session->Value("select " + literal + " = lower(" + literal + ")"), "1");
        }
    }
    EXPECT_NE(db->Scalar("select count(*) from produto"), "0");
}

}  // namespace
}  // namespace zelto::test
