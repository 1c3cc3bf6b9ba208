// A load file written as the rows of its query arrive (StreamQuery and
// PdvLinesFile) holds the bytes of the file written from the whole result,
// whatever the size of the parts; a part that fails leaves the session fit
// for the next statement and the old file in place.
#include "data/session/streamed_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/session/connection.h"
#include "data/session/query.h"
#include "data/store_files/pdv_lines.h"
#include "tests/support/data_env.h"
#include "tests/support/temp_folder.h"

namespace zelto {
namespace {

class StreamedLoadFile : public ::testing::Test {
protected:
    StreamedLoadFile() : env_("streamload", true) {
        env_.Db().Execute(
            "CREATE TABLE produto (produto_id varchar(36) NOT NULL, nome varchar(60), preco decimal(15,4),"
            " largo decimal(30,6), fator double, contagem bigint, datacadastro datetime, obs text,"
            " PRIMARY KEY (produto_id)) ENGINE=InnoDB DEFAULT CHARSET=latin1");
        // Latin-1 literals: the session that loads them runs in latin1.
        env_.Db().Execute(
            "INSERT INTO produto VALUES"
            " ('P1', 'A\xE7\xFA" "car', 2.5, 123456789012345678.5, 0.125, 4294967296, '2024-03-05 14:30:09',"
            "  'linha1\r\nlinha2 \"x\" a|b D''Avila'),"
            " ('P2', NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            " ('P3', 'Caf\xE9', -0.25, 1, 1, -1, '2024-01-01', ''),"
            " ('P4', 'x', 1, 1, 1, 1, '2024-01-02', 'y'), ('P5', 'z', 1, 1, 1, 1, '2024-01-03', 'w')");
    }

    // The file as written from the whole result.
    std::string WholeResultFile(const std::string& sql) {
        auto connection = NewDatabaseConnection();
        DataSet rows;
        OpenQuery(rows, sql, connection.get());
        std::vector<std::string> lines;
        DataSetToPdvLoadLines(rows, lines);
        const std::string path = folder_.Path() + "whole.pdv";
        SavePdvLines(lines, path);
        return test::ReadFileBytes(path);
    }

    test::DataEnv env_;
    test::TempFolder folder_;
};

TEST_F(StreamedLoadFile, PartsOfAnySizeWriteTheBytesOfTheWholeResult) {
    struct Case {
        const char* sql;
        size_t rows;
    } cases[] = {
        {"select * from produto order by produto_id", 5},
        {"select * from produto where produto_id = 'none'", 0},  // the header alone
        {"select produto_id, nome from produto where produto_id = 'P3'", 1},
    };
    for (const Case& c : cases) {
        const std::string whole = WholeResultFile(c.sql);
        for (size_t per_part : {1, 2, 5, 7}) {
            SCOPED_TRACE(std::string(c.sql) + ", parts of " + std::to_string(per_part));
            auto connection = NewDatabaseConnection();
            const std::string path = folder_.Path() + "streamed.pdv";
            PdvLinesFile file(path, LoadFileRules());
            std::vector<size_t> parts;
            StreamQuery(
                c.sql, *connection,
                [&](DataSet& part) {
                    parts.push_back(part.RecordCount());
                    file.AddRows(part);
                },
                per_part);
            file.Commit();
            EXPECT_EQ(test::ReadFileBytes(path), whole);
            // Full parts, then what is left; one call for a result without rows.
            std::vector<size_t> expected;
            for (size_t left = c.rows; left > 0; left -= std::min(left, per_part))
                expected.push_back(std::min(left, per_part));
            if (expected.empty()) expected.push_back(0);
            EXPECT_EQ(parts, expected);
        }
    }
}

TEST_F(StreamedLoadFile, APartThatFailsLeavesTheOldFileAndAWorkingSession) {
    const std::string path = folder_.Path() + "produto.pdv";
    test::WriteFileBytes(path, "old");
    auto connection = NewDatabaseConnection();
    {
        PdvLinesFile file(path, LoadFileRules());
        int calls = 0;
        EXPECT_THROW(StreamQuery(
                         "select * from produto order by produto_id", *connection,
                         [&](DataSet& part) {
                             file.AddRows(part);
                             if (++calls == 2) throw std::runtime_error("disk full");
                         },
                         2),
                     std::runtime_error);
        EXPECT_EQ(calls, 2);
    }
    EXPECT_EQ(test::ReadFileBytes(path), "old");
    // The rest of the result was read and dropped: the session answers the next query.
    DataSet count;
    OpenQuery(count, "select count(*) n from produto", connection.get());
    count.First();
    EXPECT_EQ(count["n"].AsInt(), 5);
}

TEST_F(StreamedLoadFile, AFailingQueryRaisesAndCallsNothing) {
    auto connection = NewDatabaseConnection();
    int calls = 0;
    EXPECT_THROW(StreamQuery("select nada from produto", *connection, [&](DataSet&) { ++calls; }), DatabaseError);
    EXPECT_EQ(calls, 0);
    DataSet count;
    OpenQuery(count, "select count(*) n from produto", connection.get());
    count.First();
    EXPECT_EQ(count["n"].AsInt(), 5);
}

}  // namespace
}  // namespace zelto
