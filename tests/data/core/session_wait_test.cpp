// Statements with a waiter named for the thread: every wait on the server's
// socket goes through the waiter, and what the statements give (rows, errors,
// sessions, the pool's refusal) is what the blocking calls give.
#include <errmsg.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "data/connection.h"
#include "data/config_ini.h"
#include "data/connection_pool.h"
#include "data/connection_settings.h"
#include "data/dataset.h"
#include "data/query.h"
#include "util/socket_waiter.h"
#include "data/shared_connection.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using namespace std::chrono_literals;
using test::DataEnv;

constexpr const char* kAllBusy = "Todas as conexões com o banco de dados estão em uso; tente novamente";

// Waits in poll() as a fiber's reactor would, and counts what it was asked.
class PollWaiter : public SocketWaiter {
public:
    int WaitForSocket(int fd, int wait_for, unsigned timeout_ms) override {
        ++socket_waits;
        sockets.insert(fd);
        pollfd p{fd, 0, 0};
        if (wait_for & MYSQL_WAIT_READ) p.events |= POLLIN;
        if (wait_for & MYSQL_WAIT_WRITE) p.events |= POLLOUT;
        if (wait_for & MYSQL_WAIT_EXCEPT) p.events |= POLLPRI;
        int n = ::poll(&p, 1, (wait_for & MYSQL_WAIT_TIMEOUT) ? static_cast<int>(timeout_ms) : -1);
        if (n == 0) return MYSQL_WAIT_TIMEOUT;
        int happened = 0;
        if (p.revents & (POLLIN | POLLERR | POLLHUP)) happened |= MYSQL_WAIT_READ;
        if (p.revents & (POLLOUT | POLLERR | POLLHUP)) happened |= MYSQL_WAIT_WRITE;
        if (p.revents & POLLPRI) happened |= MYSQL_WAIT_EXCEPT;
        return happened & wait_for;
    }
    void Pause(std::chrono::milliseconds pause) override {
        ++pauses;
        std::this_thread::sleep_for(pause);
    }

    int socket_waits = 0;
    int pauses = 0;
    std::set<int> sockets;
};

// Runs a step aside on a thread of its own, as an I/O thread's waiter does,
// while the calling thread does `while_aside`.
class AsideWaiter : public PollWaiter {
public:
    void RunAside(void (*step)(void*), void* argument) override {
        ++asides;
        std::thread helper([&] { step(argument); });
        if (while_aside) while_aside();
        helper.join();
    }

    int asides = 0;
    std::function<void()> while_aside;
};

class SessionWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dwait", true);
        env_->Db().Execute(
            "create table artigo (id int primary key, nome varchar(40), preco decimal(12,4), quando datetime, "
            "nota text) default charset=latin1");
        env_->Db().Execute(
            "insert into artigo values (1, 'Caf\xC3\xA9', 1.5, '2024-02-29 10:11:12', null), "
            "(2, 'P\xC3\xA3o de a\xC3\xA7\xC3\xBA\x63\x61r', 0.25, null, 'x'), (3, null, null, '1999-12-31', '')");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        saved_ = CurrentSessionLimits();
        DisconnectSharedConnection();
        ClearConnectionPool();
    }
    void TearDown() override {
        ClearConnectionPool();
        SetSessionLimits(saved_);
        env_->RestoreConfig();  // after a test that changed it, failed ones included
    }

    // Config.ini's text as the suite wrote it.
    static std::string ConfigText() {
        std::stringstream text;
        text << std::ifstream(ConfigIniPath(), std::ios::binary).rdbuf();
        return text.str();
    }

    static ConnectionPtr Leased() { return NewDatabaseConnection(); }
    static int SocketOf(Connection& c) { return static_cast<int>(mysql_get_socket(c.LiveSession().mysql)); }

    static DataEnv* env_;
    SessionLimits saved_;
};
DataEnv* SessionWaitTest::env_ = nullptr;

// Field names and kinds, then every cell: what two loads must share.
std::string Dump(DataSet& ds) {
    std::string out;
    for (size_t f = 0; f < ds.FieldCount(); ++f)
        out += ds.FieldDefAt(f).name + ":" + std::to_string(static_cast<int>(ds.FieldDefAt(f).kind)) + " ";
    out += "\n";
    for (size_t r = 0; r < ds.RecordCount(); ++r) {
        RowView row = ds.RowAt(r);
        for (size_t f = 0; f < ds.FieldCount(); ++f) out += row.IsNull(f) ? "<null>|" : row.AsString(f) + "|";
        out += "\n";
    }
    return out;
}

TEST_F(SessionWaitTest, RowsThroughTheWaiterAreTheRowsWithoutIt) {
    struct Case {
        const char* name;
        std::string sql;
        size_t rows;
        int min_waits;  // what the server's pace forces the client to wait for at least
    };
    const Case cases[] = {
        {"a statement that takes its time", "SELECT SLEEP(0.05) AS s", 1, 1},
        {"rows of every kind", "select * from artigo order by id", 3, 0},
        // Each row is past the server's network buffer, so it leaves as soon
        // as it is made, after its pause: the rows are waited for one by one.
        {"rows that come one by one",
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5) "
         "select i, sleep(0.01) as s, repeat('r', 40000) as linha from n",
         5, 5},
        {"one row of 4 MB", "select repeat('z', 4 * 1024 * 1024) as grande", 1, 1},
        {"many rows of 4 MB in all",
         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) "
         "select i, repeat(char(64 + i % 26), 100000) as bloco from n",
         40, 1},
    };
    ConnectionPtr c = Leased();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DataSet blocking, waited;
        OpenQuery(blocking, k.sql, c.get());
        PollWaiter waiter;
        {
            ScopedSocketWaiter named(&waiter);
            OpenQuery(waited, k.sql, c.get());
        }
        EXPECT_EQ(waited.RecordCount(), k.rows);
        EXPECT_EQ(Dump(waited), Dump(blocking));
        EXPECT_GE(waiter.socket_waits, k.min_waits);
        // Waits on the session's own socket, never on nothing.
        EXPECT_TRUE(waiter.sockets.empty() || waiter.sockets == std::set<int>{SocketOf(*c)});
    }
    EXPECT_EQ(CurrentSocketWaiter(), nullptr);
}

TEST_F(SessionWaitTest, ErrorsThroughTheWaiterAreTheErrorsWithoutIt) {
    // A quick answer from a server on this machine is often there before the
    // client looks: only the statements that pause first must be waited for.
    struct Case {
        const char* sql;
        int min_waits;
    };
    const Case cases[] = {
        {"selec 1", 0},
        {"select * from no_such_table", 0},
        {"select no_such_column from artigo", 0},
        {"insert into artigo (id) values (1)", 0},  // duplicate key
        {"select sleep(0.02) + (select 1 union select 2) as x", 1},
        // Fails while its rows stream in: two rows have come, the third fails.
        {"with recursive n(i) as (select 1 union all select i + 1 from n where i < 5) "
         "select i, sleep(0.01) as s, repeat('r', 40000) as linha, if(i = 3, (select 1 union select 2), 0) as f "
         "from n",
         3},
    };
    ConnectionPtr c = Leased();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        auto failure = [&] {
            try {
                DataSet ds;
                OpenQuery(ds, k.sql, c.get());
            } catch (const DatabaseError& e) {
                return std::to_string(e.Code()) + " " + e.what();
            }
            return std::string("no error");
        };
        const std::string blocking = failure();
        PollWaiter waiter;
        ScopedSocketWaiter named(&waiter);
        EXPECT_EQ(failure(), blocking);
        EXPECT_NE(blocking, "no error");
        EXPECT_GE(waiter.socket_waits, k.min_waits);
        // The session goes on after the failure.
        DataSet ds;
        OpenQuery(ds, "select count(*) from artigo", c.get());
        ds.First();
        EXPECT_EQ(ds.FieldAt(0).AsString(), "3");
    }
}

// A fiber cancelled in the middle of a statement: its waiter gives up on the
// first wait, by answering that the time ran out or by throwing.
TEST_F(SessionWaitTest, AWaiterThatGivesUpFailsTheStatementAndTheSessionIsNotUsedAgain) {
    struct Cancelled {};
    class GivingUp : public PollWaiter {
    public:
        explicit GivingUp(bool throws) : throws_(throws) {}
        int WaitForSocket(int, int, unsigned) override {
            ++socket_waits;
            if (throws_) throw Cancelled{};
            return MYSQL_WAIT_TIMEOUT;
        }

    private:
        bool throws_;
    };
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "times out");
        ConnectionPtr c = Leased();
        const unsigned long server_id = c->ServerConnectionId();
        const uint64_t dropped = GetPoolStatistics().dropped;
        GivingUp waiter(throws);
        {
            ScopedSocketWaiter named(&waiter);
            DataSet ds;
            if (throws) {
                EXPECT_THROW(OpenQuery(ds, "select sleep(0.05) as s", c.get()), Cancelled);
            } else {
                try {
                    OpenQuery(ds, "select sleep(0.05) as s", c.get());
                    ADD_FAILURE() << "the statement went on";
                } catch (const DatabaseError& e) {
                    EXPECT_EQ(e.Code(), static_cast<unsigned>(CR_SERVER_LOST)) << e.what();
                }
            }
        }
        EXPECT_EQ(waiter.socket_waits, 1);
        // The next statement, without a waiter, runs on a new session.
        DataSet ds;
        OpenQuery(ds, "select count(*) as n from artigo", c.get());
        ds.First();
        EXPECT_EQ(ds.FieldAt(0).AsString(), "3");
        EXPECT_NE(c->ServerConnectionId(), server_id);
        EXPECT_EQ(GetPoolStatistics().dropped, dropped + 1);
    }
}

TEST_F(SessionWaitTest, LeaseWithAWaiterPausesInsteadOfSleepingAndIsRefusedAfterTheWait) {
    SetSessionLimits({1, 100ms});
    ConnectionPtr holder = Leased();
    const uint64_t refused = GetPoolStatistics().refused;
    PollWaiter waiter;
    ScopedSocketWaiter named(&waiter);
    auto started = std::chrono::steady_clock::now();
    try {
        ConnectionPtr c = Leased();
        FAIL() << "leased past the cap";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), kAllBusy);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
    EXPECT_GT(waiter.pauses, 10);  // looked again about every millisecond
    EXPECT_EQ(GetPoolStatistics().refused, refused + 1);
    EXPECT_EQ(GetPoolStatistics().waiting, 0u);
}

TEST_F(SessionWaitTest, LeaseWithAWaiterGetsTheSessionGivenBackMeanwhile) {
    SetSessionLimits({1, 10s});
    ConnectionPtr holder = Leased();
    const int held_socket = SocketOf(*holder);
    std::thread giver([&] {
        while (GetPoolStatistics().waiting == 0) std::this_thread::yield();
        std::this_thread::sleep_for(20ms);
        holder->Disconnect();
    });
    PollWaiter waiter;
    ScopedSocketWaiter named(&waiter);
    auto started = std::chrono::steady_clock::now();
    ConnectionPtr c = Leased();
    giver.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_GT(waiter.pauses, 0);
    EXPECT_EQ(SocketOf(*c), held_socket);  // the very session given back
    DataSet ds;
    OpenQuery(ds, "select count(*) from artigo", c.get());
    EXPECT_EQ(ds.RecordCount(), 1u);
}

TEST_F(SessionWaitTest, SessionConnectedAndResetThroughTheWaiterServesBlockingCallsToo) {
    const uint64_t opened = GetPoolStatistics().opened;
    PollWaiter waiter;
    int socket = -1;
    {
        ScopedSocketWaiter named(&waiter);
        ConnectionPtr c = Leased();
        EXPECT_EQ(GetPoolStatistics().opened, opened + 1);
        EXPECT_GT(waiter.socket_waits, 0);  // the server's greeting at least
        socket = SocketOf(*c);
        EXPECT_EQ(waiter.sockets, std::set<int>{socket});
        // A user variable makes the session's way back a reset, with the waiter named.
        c->Execute("set @marca = 'x'");
        const uint64_t resets = GetPoolStatistics().resets;
        c->Disconnect();
        EXPECT_EQ(GetPoolStatistics().resets, resets + 1);
    }
    // Taken again by a thread without a waiter: the blocking calls, same session, clean.
    ConnectionPtr c = Leased();
    EXPECT_EQ(SocketOf(*c), socket);
    DataSet ds;
    OpenQuery(ds, "select @marca is null as limpa, database() as banco, @@sql_mode like '%NO_BACKSLASH_ESCAPES%' as modo",
              c.get());
    ds.First();
    EXPECT_EQ(ds.FieldByName("limpa").AsString(), "1");
    EXPECT_EQ(ds.FieldByName("banco").AsString(), env_->Db().Name());
    EXPECT_EQ(ds.FieldByName("modo").AsString(), "1");
    EXPECT_EQ(GetPoolStatistics().opened, opened + 1);
}

TEST_F(SessionWaitTest, SettingsToBeReadAgainAreReadAsideWhileTheThreadServesOthers) {
    const std::string ini = ConfigIniPath();
    const std::string text = ConfigText();
    ASSERT_FALSE(text.empty());
    ReadConnectionSettings();  // known from here

    AsideWaiter waiter;
    ScopedSocketWaiter named(&waiter);
    Leased()->Execute("DO 1");
    EXPECT_EQ(waiter.asides, 0) << "settings known, nothing to read";

    // Config.ini becomes a pipe whose text this thread gives once it is free
    // to: read in place, the lease would wait on it for good (a watchdog
    // gives it after a while, so that the test ends).
    ASSERT_TRUE(std::filesystem::remove(ini));
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    std::atomic<bool> given{false};
    auto give = [&] {
        int fd = ::open(ini.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    };
    waiter.while_aside = [&] {
        give();
        given = true;
    };
    std::atomic<bool> leased{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !leased && !given; ++i) std::this_thread::sleep_for(10ms);
        if (!given) give();
    });
    Leased()->Execute("DO 7");
    leased = true;
    watchdog.join();
    EXPECT_EQ(waiter.asides, 1);
    EXPECT_TRUE(given) << "the lease read Config.ini on the thread itself";
}

TEST_F(SessionWaitTest, AServerNamedByAHostNameIsConnectedAsideAndOneNamedByItsAddressInPlace) {
    const std::string ini = ConfigIniPath();
    const std::string text = ConfigText();
    const char* host = std::getenv("ZELTO_DB_HOST");
    const std::string address = "HOST=" + std::string(host ? host : "127.0.0.1");
    ASSERT_NE(text.find(address), std::string::npos) << text;
    if (address != "HOST=127.0.0.1") GTEST_SKIP() << "the test server is not on the loopback address";
    struct Case {
        const char* host;
        int connects_aside;
    };
    for (const Case& c : {Case{"localhost", 1}, Case{"127.0.0.1", 0}}) {
        std::string named = text;
        named.replace(named.find(address), address.size(), std::string("HOST=") + c.host);
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << named;
        ClearConnectionPool();
        ReadConnectionSettings();  // known from here
        AsideWaiter waiter;
        ScopedSocketWaiter in_place(&waiter);
        auto lease = Leased();
        lease->Execute("DO 1");  // the lookup, however long it takes, holds no thread that serves others
        EXPECT_EQ(waiter.asides, c.connects_aside) << c.host;
    }
}

}  // namespace
}  // namespace zelto
