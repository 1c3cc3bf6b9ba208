// The envelope of a query written a batch of rows at a time into a spool is
// the text DataSetToJsonText writes for the same rows, to the byte, whether
// it stays in memory or goes to a file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "data/json/envelope.h"
#include "data/json/envelope_spool.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

// In-memory results are returned directly. A file is read whole from offset 0 with pread, sized by
// fstat, so the file's current position plays no part.
std::string ReadAll(const SpooledText& spooled) {
    if (!spooled.file) return spooled.text;
    struct stat info {};
    EXPECT_EQ(::fstat(spooled.file.get(), &info), 0);
    std::string text(static_cast<size_t>(info.st_size), '\0');
    EXPECT_EQ(::pread(spooled.file.get(), text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    return text;
}

// Each test gets a fresh database holding a 4500-row table, so the spool sees many batches, and a
// connection opened after the rows are in.
class EnvelopeSpoolTest : public ::testing::Test {
protected:
    EnvelopeSpoolTest() {
        // Columns of text, decimal, datetime, text and blob give the writer each of its value
        // paths.
        env.Db().Execute(
            "create table produto (id int not null primary key, codigo varchar(20), preco decimal(15,2),"
            " dia datetime, texto text, foto blob)");
        // Runs of equal values across the edges of the batches read at once,
        // nulls, texts beyond ASCII.
        env.Db().Execute(
            "insert into produto select seq, if(seq % 7 = 0, null, concat('C', seq div 3)), (seq div 4) / 100,"
            " if(seq % 5 = 0, null, '2024-03-05 14:07:09'),"
            " if(seq % 11 = 0, null, concat('Feij', _latin1 x'E3', 'o')), x'00' from seq_1_to_4500");
        // The connection is opened only after the inserts, on the fixture's own database.
        connection = NewDatabaseConnection();
    }

    // env is declared before connection, so it is built first and destroyed last, after the
    // connection closes.
    test::DataEnv env{"envspool", true};
    ConnectionPtr connection;
};

// With a 64 KiB limit the full table's text goes to a file, while empty results and a one-row
// result stay in memory. A 1 GiB limit keeps even the full table in memory. One case gives an
// empty name.
TEST_F(EnvelopeSpoolTest, TheTextIsTheOneTheWholeDatasetGives) {
    struct Case {
        const char* sql;
        const char* name;
        bool with_status, nulls_as_null, with_metadata;
        const char* title;
        size_t memory_limit;
        bool in_file;
    } cases[] = {
        {"select * from produto order by id", "produto", true, true, false, "", 64 * 1024, true},
        {"select * from produto order by id", "produto", false, false, true, "Produtos", 64 * 1024, true},
        {"select * from produto order by id", "", true, true, true, "", 1u << 30, false},
        {"select * from produto where id <= 2000 order by id", "p", true, true, true, "", 1u << 30, false},
        {"select * from produto where id < 0", "produto", true, true, true, "", 64 * 1024, false},
        {"select * from produto where id < 0", "produto", false, true, false, "", 64 * 1024, false},
        {"select 1 as um", "x", true, true, false, "", 64 * 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " name=" + c.name + " limit=" + std::to_string(c.memory_limit));
        DataSet whole;
        // The dataset read whole by OpenQuery gives the reference text the spool must match byte
        // for byte.
        OpenQuery(whole, c.sql, connection.get());
        const std::string expected =
            DataSetToJsonText(whole, c.name, c.with_status, c.title, c.nulls_as_null, c.with_metadata);
        SpooledText spooled = QueryToJsonSpool(*connection, c.sql, c.name, c.with_status, c.title, c.nulls_as_null,
                                               c.with_metadata, c.memory_limit);
        // Whether a file was used is checked against the case, not only the text.
        EXPECT_EQ(static_cast<bool>(spooled.file), c.in_file);
        EXPECT_EQ(ReadAll(spooled), expected);
    }
}

// A query on a missing table must throw DatabaseError instead of returning a partial spool.
TEST_F(EnvelopeSpoolTest, AFailedQueryRaisesAndTheConnectionServesTheNext) {
    EXPECT_THROW(QueryToJsonSpool(*connection, "select * from nothing_here", "x", true, "", true, false),
                 DatabaseError);
    // The same connection answers the next query, and the small result is compared through
    // next.text, so it is expected to stay in memory.
    SpooledText next = QueryToJsonSpool(*connection, "select count(*) as n from produto", "x", false, "", true, false);
    EXPECT_EQ(next.text, R"({"data":{"x":[{"n":4500}]}})");
}

}  // namespace
}  // namespace zelto
