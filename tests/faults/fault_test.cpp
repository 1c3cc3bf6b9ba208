// The whole service under database faults, with every endpoint mounted and
// more than a hundred clients in flight: the server stopped and started
// again, every session of the service killed, tables the routes read renamed
// away and back, tables locked by another program past the lock bound. Each
// time the process stays up, every request gets its route's answer or its
// failure answer within its deadline, every acknowledged write is stored
// once, threads and sessions stay bounded, and every route answers again
// soon after the database is whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tests/faults/own_server.h"
#include "tests/faults/route_load.h"
#include "tests/faults/routes.h"
#include "tests/service/network_probe.h"
#include "tests/service/service_process.h"
#include "tests/web/http/raw_client.h"
#include "util/cipher.h"

namespace zelto::test {
namespace {

using namespace std::chrono_literals;
using http::test::Eventually;

constexpr int kClients = 120;
constexpr auto kDeadline = 20s;  // a request's: session wait + a few lock-bounded statements, and margin
constexpr int kMaxSessions = 48;
constexpr int kLockWaitSeconds = 2;
// The web server's workers (256), its I/O threads and their spares, the
// housekeeping thread and the process's own few.
constexpr int kThreadBound = 256 + 32;
constexpr auto kRecovery = 15s;

class FaultTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new OwnServer; }
    static void TearDownTestSuite() { delete server_; }

    // A service process of its own for each test, so that one that a fault
    // brought down does not hide what the next fault does.
    void SetUp() override {
        service_ = new ServiceFolder;
        http_port_ = FreePort();
        service_->folder.Write(
            "Config.ini", "[WEBSERVER]\r\nPORTA=" + std::to_string(http_port_) +
                              "\r\n[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=" + std::to_string(server_->Port()) +
                              "\r\nBANCO=" + OwnServer::kDatabase + "\r\nUSER=" + OwnServer::kServiceUser +
                              "\r\nSENHA=" + XorCipherText(OwnServer::kServicePassword, "Q-RUVNO") + "\r\n");
        service_->folder.Write("webapps/zelto/index.html", "<html></html>");
        service_->folder.Write("services/ZeltoWebServer.service", "");
        notify_ = new NotifySocket(service_->folder / "notify.sock");
        service_->extra_environment = {notify_->Environment(),
                                       "ZELTO_DB_MAX_SESSIONS=" + std::to_string(kMaxSessions),
                                       "ZELTO_DB_SESSION_WAIT_SECONDS=3",
                                       "ZELTO_DB_LOCK_WAIT_SECONDS=" + std::to_string(kLockWaitSeconds)};
        service_->Start({"/run"});
        ASSERT_TRUE(notify_->WaitFor("READY=1", [] { return service_->Running(); }))
            << service_->folder.Read("stderr.txt");
    }
    // The stop too runs without a memory fault (leaks at the exit aside).
    void TearDown() override {
        if (service_->Running()) {
            service_->Signal(SIGTERM);
            service_->Wait();
            const std::string errors = service_->folder.Read("stderr.txt");
            EXPECT_EQ(errors.find("AddressSanitizer"), std::string::npos) << errors;
            EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
        }
        delete notify_;
        delete service_;
    }

    // The service's sessions the server holds, less those it is ending after
    // a KILL: the service has let them go already.
    static int ServiceSessions() {
        return std::stoi(ScalarOn(server_->Port(),
                                  std::string("select count(*) from information_schema.processlist where user = '") +
                                      OwnServer::kServiceUser + "' and command <> 'Killed'"));
    }

    // Runs the clients, injects the fault (which marks when the database is
    // whole again, or is marked on its return), lets the clients go on a
    // while, then checks everything the fault must not break.
    static void UnderLoad(const char* fault, const std::function<void(Load&)>& inject) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(service_->Running());
        const std::vector<Route>& routes = FaultRoutes();
        std::map<std::string, RouteTally> tallies;
        Clock::time_point back;
        int most_threads = 0, most_sessions = 0;
        {
            Sampler sampler(service_->Pid(), &ServiceSessions);
            Load load(http_port_, routes, kClients, kDeadline);
            std::this_thread::sleep_for(1s);
            inject(load);
            if (load.Back() == Clock::time_point{}) load.MarkBack();
            back = load.Back();
            // The clients go on a while with the database whole, and until
            // every route has answered again (the recovery is judged below).
            std::this_thread::sleep_for(3s);
            const auto recovery_left =
                std::chrono::duration_cast<std::chrono::milliseconds>(back + kRecovery - Clock::now());
            Eventually([&] { return load.EveryRouteAnsweredSinceBack(); }, std::max(recovery_left, 0ms));
            tallies = load.Stop();
            most_threads = sampler.MostThreads();
            most_sessions = sampler.MostSessions();
        }

        // The process is up, and no sanitizer spoke.
        EXPECT_TRUE(service_->Running()) << service_->folder.Read("stderr.txt");
        const std::string errors = service_->folder.Read("stderr.txt");
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;

        long answered = 0, refused = 0;
        for (const Route& route : routes) {
            const RouteTally& tally = tallies[route.name];
            answered += tally.answered;
            refused += tally.refused;
            // Every request got the route's answer or its failure answer in time.
            EXPECT_EQ(tally.wrong, 0) << route.name << ": " << tally.wrong_sample;
            // Every route answers again soon after the database is whole.
            Clock::time_point first = tally.first_answer_after_back;
            while (first == Clock::time_point{} && Clock::now() < back + kRecovery) {
                const Call call = route.make(0, NextCallNumber());
                if (Classify(route, HttpCall(http_port_, call.request, back + kRecovery)) == Outcome::kAnswered)
                    first = Clock::now();
                else
                    std::this_thread::sleep_for(200ms);
            }
            EXPECT_NE(first, Clock::time_point{}) << route.name << " never answered again";
            EXPECT_LE(first - back, kRecovery) << route.name;
            const double again =
                first == Clock::time_point{} ? -1.0 : std::chrono::duration<double>(first - back).count();
            std::printf("  %-32s answered %5ld  refused %5ld  wrong %ld  slowest %.1f s  again after %.1f s%s%s\n",
                        route.name.c_str(), tally.answered, tally.refused, tally.wrong,
                        std::chrono::duration<double>(tally.slowest).count(), again, tally.refused ? "  e.g. " : "",
                        tally.refused_sample.substr(0, 90).c_str());
            // Every acknowledged write is stored once, and none twice.
            if (route.count_sql.empty()) continue;
            std::map<std::string, int> stored;
            for (const auto& [key, count] : TestSession(server_->Port()).Pairs(route.count_sql))
                stored[key] = std::stoi(count);
            for (const auto& [key, count] : stored) EXPECT_EQ(count, 1) << route.name << " stored " << key << " twice";
            int missing = 0;
            for (const std::string& key : tally.acknowledged) missing += stored.count(key) ? 0 : 1;
            EXPECT_EQ(missing, 0) << route.name << ": acknowledged writes not stored";
        }
        std::printf("%s: %ld answered, %ld refused; at most %d threads and %d database sessions\n", fault, answered,
                    refused, most_threads, most_sessions);
        EXPECT_LE(most_threads, kThreadBound);
        EXPECT_LE(most_sessions, kMaxSessions);
        EXPECT_GT(answered, 0);
    }

    static OwnServer* server_;
    static ServiceFolder* service_;
    static NotifySocket* notify_;
    static int http_port_;
};

OwnServer* FaultTest::server_ = nullptr;
ServiceFolder* FaultTest::service_ = nullptr;
NotifySocket* FaultTest::notify_ = nullptr;
int FaultTest::http_port_ = 0;

// The routes' answers as the tests read them, with the database whole: no
// refusal at all.
TEST_F(FaultTest, EveryRouteAnswersWhileTheDatabaseIsWhole) {
    const std::vector<Route>& routes = FaultRoutes();
    for (const Route& route : routes) {
        const Answer answer = HttpCall(http_port_, route.make(0, NextCallNumber()).request, Clock::now() + kDeadline);
        EXPECT_EQ(Classify(route, answer), Outcome::kAnswered)
            << route.name << ": " << answer.status << " " << answer.body.substr(0, 300) << answer.failure;
    }
}

TEST_F(FaultTest, TheServerStopsForAFewSecondsAndStartsAgain) {
    UnderLoad("server stopped", [](Load& load) {
        server_->Stop();
        std::this_thread::sleep_for(3s);
        server_->Start();
        load.MarkBack();
    });
}

TEST_F(FaultTest, EverySessionOfTheServiceIsKilled) {
    UnderLoad("sessions killed", [](Load&) {
        TestSession killer(server_->Port());
        for (int round = 0; round < 12; ++round) {
            const std::string kills = killer.Scalar(
                std::string("select group_concat(concat('KILL ', id) separator '; ') from"
                            " information_schema.processlist where user = '") +
                OwnServer::kServiceUser + "'");
            if (kills != "<null>") {
                try {
                    killer.Run(kills);
                } catch (const std::exception&) {
                    // A session that ended meanwhile: the rest go the next round.
                }
            }
            std::this_thread::sleep_for(250ms);
        }
    });
}

TEST_F(FaultTest, TablesTheRoutesReadAreRenamedAwayAndBack) {
    const char* kTables[] = {"pedido", "produto", "prevenda", "usuariosessaotoken", "statusterminalpdv"};
    auto rename = [&](bool away) {
        std::string sql = "RENAME TABLE ";
        for (const char* table : kTables) {
            if (sql.size() > 13) sql += ", ";
            sql += away ? std::string(table) + " TO " + table + "_fora" : std::string(table) + "_fora TO " + table;
        }
        RunOn(server_->Port(), sql);
    };
    UnderLoad("tables renamed", [&](Load&) {
        rename(true);
        std::this_thread::sleep_for(3s);
        rename(false);
    });
}

TEST_F(FaultTest, TablesLockedByAnotherProgramPastTheLockBound) {
    UnderLoad("tables locked", [](Load&) {
        TestSession holder(server_->Port());
        holder.Run(
            "LOCK TABLES pedido WRITE, pedidoproduto WRITE, produto WRITE, prevenda WRITE, statusterminalpdv WRITE,"
            " usuariosessaotoken WRITE, coletadados WRITE, ocorrenciaproduto WRITE");
        std::this_thread::sleep_for(std::chrono::seconds(2 * kLockWaitSeconds + 1));
        holder.Run("UNLOCK TABLES");
    });
}

}  // namespace
}  // namespace zelto::test
