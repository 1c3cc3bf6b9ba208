// Connections from Config.ini, the session pool's clean-session promise,
// latin1 and backslash texts, lost sessions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "data/session/connection.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "data/session/connection_pool.h"
#include "data/session/connection_settings.h"
#include "data/session/session_mode.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

// The texto table is latin1, so text written through the sessions is stored in that character set.
class ConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dconn", true);
        env_->Db().Execute("create table texto (id int primary key, valor varchar(200)) default charset=latin1");
    }
    static void TearDownTestSuite() { delete env_; }
    static DataEnv* env_;
};
DataEnv* ConnectionTest::env_ = nullptr;

// Opens sql on c and returns the first column of the first row as text.
std::string Scalar(Connection& c, const std::string& sql) {
    DataSet ds;
    OpenQuery(ds, sql, &c);
    ds.First();
    return ds.FieldAt(0).AsString();
}

// Each new connection arrives with latin1 on both client and results, NO_BACKSLASH_ESCAPES set,
// the test database selected, and a nonzero server session id.
TEST_F(ConnectionTest, SessionSettingsOnEveryConnection) {
    auto c = NewDatabaseConnection();
    EXPECT_EQ(Scalar(*c, "select @@character_set_client"), "latin1");
    EXPECT_EQ(Scalar(*c, "select @@character_set_results"), "latin1");
    EXPECT_NE(Scalar(*c, "select @@session.sql_mode").find("NO_BACKSLASH_ESCAPES"), std::string::npos);
    EXPECT_EQ(Scalar(*c, "select database()"), env_->Db().Name());
    EXPECT_NE(c->ServerConnectionId(), 0u);
}

// The session's whole SQL mode is the service's, whatever the server runs
// (the test server keeps MariaDB's strict default): a free text past its
// column is cut as the store's other programs expect, and the ERP's GROUP BY
// and double-quoted strings work, where a strict server would refuse them.
TEST_F(ConnectionTest, SessionModeIsTheServicesWhateverTheServers) {
    auto c = NewDatabaseConnection();
    EXPECT_EQ(Scalar(*c, "select @@session.sql_mode"), kSessionSqlMode);
    // Deliberately leaves the session in a strict mode. The next lease must get the service's mode
    // back.
    ExecuteSQL("set session sql_mode = 'STRICT_ALL_TABLES,ONLY_FULL_GROUP_BY,ANSI_QUOTES'", c.get());
    c.reset();  // a changed session setting: the session is reset before its next use
    c = NewDatabaseConnection();
    EXPECT_EQ(Scalar(*c, "select @@session.sql_mode"), kSessionSqlMode);
    ExecuteSQL("delete from texto", c.get());
    // 250 characters go into a varchar(200). The double-quoted "b" is a string only without
    // ANSI_QUOTES.
    ExecuteSQL("insert into texto values (1, '" + std::string(250, 'x') + "'), (2, \"b\")", c.get());
    // Cut to 200 instead of refused, as the service's mode allows.
    EXPECT_EQ(Scalar(*c, "select length(valor) from texto where id = 1"), "200");
    // Grouping by valor alone while selecting id works only without ONLY_FULL_GROUP_BY.
    EXPECT_EQ(Scalar(*c, "select concat(id, valor) from texto group by valor order by id desc limit 1"), "2b");
}

TEST_F(ConnectionTest, TextsRoundTripUnchanged) {
    // Quoting doubles single quotes and nothing else: backslashes stay as they are.
    const std::vector<std::string> texts = {"\\' or 1=1 -- ", "\\", "a\\nb", "Ação, côco, pão e maçã", "O''Brien's",
                                            "tab\there", "€ – — ‘’ “” … Š Ž Œ", "✓ não cabe em latin1"};
    auto c = NewDatabaseConnection();
    ExecuteSQL("delete from texto", c.get());
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string quoted = "'";
        // Only single quotes are doubled; a backslash goes through as is, which
        // NO_BACKSLASH_ESCAPES keeps literal.
        for (char ch : texts[i]) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        quoted += "'";
        ExecuteSQL("insert into texto values (" + std::to_string(i) + ", " + quoted + ")", c.get());
    }
    DataSet ds;
    OpenQuery(ds, "select id, valor, length(valor) bytes from texto order by id", c.get());
    ASSERT_EQ(ds.RecordCount(), texts.size());
    for (ds.First(); !ds.Eof(); ds.Next()) {
        size_t i = static_cast<size_t>(ds["id"].AsInt());
        std::string expected = texts[i];
        // latin1 is Windows-1252: it holds the euro sign and the curly quotes, not a check mark.
        if (i == texts.size() - 1) expected = "? não cabe em latin1";
        EXPECT_EQ(ds["valor"].AsString(), expected) << i;
    }
    // Stored as Latin-1: one byte per accented letter.
    ASSERT_TRUE(ds.Locate("id", "3"));
    // "Ação, côco, pão e maçã" is 22 characters, with six of them accented. In latin1 that is 22
    // bytes; in UTF-8 it would be 28.
    EXPECT_EQ(ds["bytes"].AsInt(), 22);
}

// Each case leaves something behind in a session and returns it to the pool at the end of the
// inner block. The next lease must reuse that same server session and find it clean.
TEST_F(ConnectionTest, PooledSessionComesBackClean) {
    struct Case {
        const char* name;
        const char* leave_behind;
        const char* probe;
        const char* clean_answer;
    };
    const Case cases[] = {
        {"user variable by SET", "set @segredo = 'x'", "select coalesce(@segredo, 'limpo')", "limpo"},
        {"user variable by SELECT", "select @segredo := 'x'", "select coalesce(@segredo, 'limpo')", "limpo"},
        {"session setting", "set session sql_mode = ''", "select instr(@@session.sql_mode, 'NO_BACKSLASH_ESCAPES') > 0", "1"},
        {"temporary table", "create temporary table tmp_resto (a int)",
         "select count(*) from information_schema.tables where table_name = 'tmp_resto' and table_type like '%TEMPORARY%'",
         "0"},
        {"open transaction", "start transaction", "select @@in_transaction", "0"},
        {"failed statement", "select * from tabela_que_nao_existe", "select 'limpo'", "limpo"},
    };
    for (const Case& c : cases) {
        unsigned long id = 0;
        {
            auto first = NewDatabaseConnection();
            id = first->ServerConnectionId();
            // The failing case throws here. The error is swallowed, since only the session's later
            // state matters.
            try {
                DataSet ds;
                OpenQuery(ds, c.leave_behind, first.get());
            } catch (const DatabaseError&) {
            }
        }
        auto second = NewDatabaseConnection();
        // The same server id proves the pool handed back the very session, not a new one.
        EXPECT_EQ(second->ServerConnectionId(), id) << c.name << ": the session was not reused";
        EXPECT_EQ(Scalar(*second, c.probe), c.clean_answer) << c.name;
    }
}

TEST_F(ConnectionTest, OpenTransactionIsRolledBackWhenTheConnectionGoes) {
    // Empties texto through a connection that is released at once.
    ExecuteSQL("delete from texto", NewDatabaseConnection().get());
    {
        auto c = NewDatabaseConnection();
        // Started and never committed; leaving the scope drops the connection with the transaction
        // open.
        Transaction t = BeginConnectionTransaction(*c);
        ExecuteSQL("insert into texto values (100, 'pendente')", c.get());
    }
    // Read through the environment's own connection, which sees no pending row.
    EXPECT_EQ(env_->Db().Scalar("select count(*) from texto where id = 100"), "0");
}

TEST_F(ConnectionTest, CleanSessionIsReusedWithoutReset) {
    { auto c = NewDatabaseConnection(); Scalar(*c, "select 1"); }
    PoolStatistics before = GetPoolStatistics();
    for (int i = 0; i < 5; ++i) {
        auto c = NewDatabaseConnection();
        Scalar(*c, "select count(*) from texto where id = 1");
        ExecuteSQL("update texto set valor = valor where id = 1", c.get());
    }
    PoolStatistics after = GetPoolStatistics();
    // Reads and a no-change update leave the session clean: no reset, and no new session opened.
    EXPECT_EQ(after.resets, before.resets);
    EXPECT_EQ(after.opened, before.opened);
}

TEST_F(ConnectionTest, OpenQueryOnDisconnectedConnectionLeavesDatasetAlone) {
    auto c = NewDatabaseConnection();
    c->Disconnect();
    DataSet ds;
    // On a disconnected connection, OpenQuery does not throw. The dataset just stays closed.
    OpenQuery(ds, "select 1 a", c.get());
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.FieldByName("a"), DataSetError);
    // ExecuteSQL connects it again with the settings it holds.
    ExecuteSQL("delete from texto where id = 999", c.get());
    EXPECT_TRUE(c->Connected());
}

TEST_F(ConnectionTest, FailedQueryKeepsPreviousRows) {
    auto c = NewDatabaseConnection();
    DataSet ds;
    OpenQuery(ds, "select 1 a union select 2", c.get());
    // The failed query throws and leaves the two rows from the earlier query in place.
    EXPECT_THROW(OpenQuery(ds, "select nada from lugar_nenhum", c.get()), DatabaseError);
    EXPECT_EQ(ds.RecordCount(), 2u);
}

// Ends a server session by its id, from outside the connection under test.
void KillFromOutside(unsigned long id) { test::ExecuteOnServer("KILL " + std::to_string(id)); }

TEST_F(ConnectionTest, SessionKilledWhileIdleIsReplaced) {
    auto c = NewDatabaseConnection();
    unsigned long id = c->ServerConnectionId();
    KillFromOutside(id);
    // The killed idle session is replaced on the next statement without an error, and gets a new
    // id.
    EXPECT_EQ(Scalar(*c, "select 'de volta'"), "de volta");
    EXPECT_NE(c->ServerConnectionId(), id);

    // A killed idle session in the pool is never handed out.
    unsigned long pooled = c->ServerConnectionId();
    // Returns the session to the pool before killing it there.
    c.reset();
    KillFromOutside(pooled);
    auto d = NewDatabaseConnection();
    EXPECT_NE(d->ServerConnectionId(), pooled);
    EXPECT_EQ(Scalar(*d, "select 2"), "2");
}

TEST_F(ConnectionTest, SessionLostInsideTransactionFails) {
    auto c = NewDatabaseConnection();
    Transaction t = BeginConnectionTransaction(*c);
    ExecuteSQL("insert into texto values (200, 'x')", c.get());
    KillFromOutside(c->ServerConnectionId());
    // Inside a transaction, a lost session is not replaced silently: the statement fails.
    EXPECT_THROW(ExecuteSQL("insert into texto values (201, 'y')", c.get()), DatabaseError);
    t.Rollback();
    // After the rollback, neither the row inserted before the kill nor the one after it is stored.
    EXPECT_EQ(Scalar(*c, "select count(*) from texto where id in (200, 201)"), "0");
}

TEST_F(ConnectionTest, SharedConnectionReconnectsAfterKill) {
    OpenSharedConnection();
    unsigned long id = GetSharedConnection()->ServerConnectionId();
    KillFromOutside(id);
    // QueryFieldValue goes through the shared connection, which reconnects with a new session id.
    EXPECT_EQ(QueryFieldValue("select 'ok' r", "r"), "ok");
    EXPECT_NE(GetSharedConnection()->ServerConnectionId(), id);
}

TEST_F(ConnectionTest, ConfigIniEditTakesEffectAtNextConnection) {
    std::string path = env_->Folder() + "Config.ini";
    std::string saved;
    {
        // The file is kept byte for byte, CRLF line ends included, so it can be restored exactly.
        std::ifstream in(path, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Port 1 has nothing listening, so the next connection attempt fails.
        out << "[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\n";
    }
    // The edited file is read at this connection, not at startup.
    EXPECT_THROW(NewDatabaseConnection(), DatabaseError);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << saved;
    }
    EXPECT_NO_THROW(NewDatabaseConnection());
}

TEST_F(ConnectionTest, PooledSessionIsCheckedOnceByALookAtItsSocket) {
    // Empties the pool so the statistics deltas start from a known pool.
    ClearConnectionPool();
    auto lease = [] {
        auto c = NewDatabaseConnection();
        EXPECT_EQ(Scalar(*c, "select 1"), "1");
        return c->ServerConnectionId();
    };
    // Each lease returns its session to the pool when the lambda's connection goes out of scope.
    lease();  // connects the session the cases lease again
    struct Case {
        const char* name;
        bool killed_while_idle;
    };
    for (const Case& c : {Case{"alive in the pool", false}, Case{"killed in the pool", true}}) {
        SCOPED_TRACE(c.name);
        const unsigned long pooled = lease();
        if (c.killed_while_idle) KillFromOutside(pooled);
        PoolStatistics before = GetPoolStatistics();
        const unsigned long now = lease();
        PoolStatistics after = GetPoolStatistics();
        // One look per lease, whether it finds the session alive or dead; a
        // dead one is replaced before the statement runs, and nothing fails.
        EXPECT_EQ(after.checks - before.checks, 1u);
        EXPECT_EQ(after.reused - before.reused, 1u);
        EXPECT_EQ(after.dropped - before.dropped, c.killed_while_idle ? 1u : 0u);
        EXPECT_EQ(after.opened - before.opened, c.killed_while_idle ? 1u : 0u);
        // The same id back means the session was reused. A killed one yields a different id.
        EXPECT_EQ(now == pooled, !c.killed_while_idle);
    }
}

// Three ways of changing the file are each tried with alternating databases. Each change must be
// read exactly once, on the first connection after it.
TEST_F(ConnectionTest, EditedConfigIniTakesEffectOnTheNextConnectionAndIsReadOnlyThen) {
    namespace fs = std::filesystem;
    test::TestDatabase other("dconnedit", true);
    const std::string folder = env_->Folder();
    const std::string ini = folder + "Config.ini";
    auto database_now = [] {
        auto c = NewDatabaseConnection();
        return Scalar(*c, "select database()");
    };
    fs::create_directories(folder + "staging");
    fs::create_directories(folder + "elsewhere");
    struct Edit {
        const char* name;
        std::function<void(const test::TestDatabase&)> write;
    };
    const Edit edits[] = {
        {"written in place", [&](const test::TestDatabase& db) { db.WriteConfigIni(folder); }},
        {"replaced by a rename",
         [&](const test::TestDatabase& db) { fs::rename(db.WriteConfigIni(folder + "staging/"), ini); }},
        // The name is a link: what it points at is edited.
        {"edited behind a link", [&](const test::TestDatabase& db) { db.WriteConfigIni(folder + "elsewhere/"); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // For the link case, Config.ini becomes a symlink to elsewhere/Config.ini. The writes
        // below then change only the link's target.
        if (std::string(edit.name) == "edited behind a link") {
            env_->Db().WriteConfigIni(folder + "elsewhere/");
            fs::remove(ini);
            fs::create_symlink(folder + "elsewhere/Config.ini", ini);
        }
        EXPECT_EQ(database_now(), env_->Db().Name());
        // Alternating between the two databases makes every write change what the file says.
        for (const test::TestDatabase* db : {&other, &env_->Db(), &other, &env_->Db()}) {
            edit.write(*db);
            const uint64_t reads = ConnectionSettingsReads();
            EXPECT_EQ(database_now(), db->Name());
            // Kept while nothing changes: read once after the edit, then not again.
            EXPECT_EQ(database_now(), db->Name());
            EXPECT_EQ(database_now(), db->Name());
            // Three connections after one edit cost exactly one settings read.
            EXPECT_EQ(ConnectionSettingsReads(), reads + 1);
        }
    }
    // Replaces the link or file with a plain Config.ini for the main database, leaving later tests
    // connected to it.
    fs::remove(ini);
    env_->Db().WriteConfigIni(folder);
    EXPECT_EQ(database_now(), env_->Db().Name());
}

}  // namespace
}  // namespace zelto
