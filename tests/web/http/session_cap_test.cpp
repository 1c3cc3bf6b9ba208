// The cap on HTTP sessions: past it the least recently used lapse first, so a
// flood of clients that never send their cookie back keeps the store bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unordered_set>
#include <list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "raw_client.h"
#include "web/http/server.h"
#include "web/http/session_store.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;

IpAddress Address(const char* text) {
    IpAddress address;
    EXPECT_TRUE(IpAddress::Parse(text, address)) << text;
    return address;
}

TEST(SessionCapTest, PastTheCapTheLeastRecentlyUsedLapse) {
    SessionStore store(1h, 3);
    IpAddress address = Address("10.0.0.5");
    std::string a = store.Create(address, 1);
    std::string b = store.Create(address, 2);
    std::string c = store.Create(address, 3);
    ASSERT_TRUE(store.Touch(a, address, 4));  // a becomes the most recently used
    std::string d = store.Create(address, 5);  // b lapses
    std::string e = store.Create(address, 6);  // c lapses
    EXPECT_EQ(store.size(), 3u);
    const struct {
        const char* name;
        const std::string& id;
        bool live;
    } cases[] = {{"a", a, true}, {"b", b, false}, {"c", c, false}, {"d", d, true}, {"e", e, true}};
    for (const auto& s : cases) EXPECT_EQ(store.Touch(s.id, address, 7), s.live) << s.name;
}

TEST(SessionCapTest, TheNewSessionNeverLapsesEvenWithinTheSameMillisecond) {
    SessionStore store(1h, 1);
    IpAddress address = Address("10.0.0.6");
    std::string last;
    for (int i = 0; i < 200; ++i) {
        last = store.Create(address, 42);
        ASSERT_EQ(store.size(), 1u);
        ASSERT_TRUE(store.Touch(last, address, 42)) << i;
    }
}

// Sessions used in a random order, with sweeps between: the survivors are
// exactly those a plain least-recently-used list keeps, whether most shards
// hold one session or many.
TEST(SessionCapTest, MatchesAPlainLeastRecentlyUsedList) {
    for (size_t cap : {size_t{20}, size_t{1000}}) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        constexpr SessionStore::Ticks kTimeout = 3000;
        SessionStore store(std::chrono::milliseconds(kTimeout), cap);
        IpAddress address = Address("10.0.0.7");
        struct Used {
            std::string id;
            SessionStore::Ticks last_use;
        };
        std::list<Used> model;  // least recently used first
        std::mt19937 random(20240611);
        SessionStore::Ticks now = 0;
        for (int step = 0; step < 20000; ++step) {
            ++now;
            const unsigned roll = random() % 100;
            if (roll < 55 || model.empty()) {
                model.push_back({store.Create(address, now), now});
                if (model.size() > cap) model.pop_front();
            } else if (roll < 99) {
                auto it = model.begin();
                std::advance(it, random() % model.size());
                ASSERT_TRUE(store.Touch(it->id, address, now)) << "step " << step;
                it->last_use = now;
                model.splice(model.end(), model, it);
            } else {
                size_t lapsed = 0;
                for (auto it = model.begin(); it != model.end();) {
                    if (now - it->last_use >= kTimeout) {
                        it = model.erase(it);
                        ++lapsed;
                    } else {
                        ++it;
                    }
                }
                ASSERT_EQ(store.Sweep(now), lapsed) << "step " << step;
            }
            ASSERT_EQ(store.size(), model.size()) << "step " << step;
        }
        ASSERT_EQ(model.size(), cap);
        for (const Used& used : model) EXPECT_TRUE(store.Touch(used.id, address, now));
    }
}

TEST(SessionCapTest, LoweringTheCapLapsesTheLeastRecentlyUsedNow) {
    SessionStore store(1h, 500);
    IpAddress address = Address("10.0.0.8");
    std::vector<std::string> ids;
    for (SessionStore::Ticks t = 1; t <= 100; ++t) ids.push_back(store.Create(address, t));
    store.set_capacity(10);
    EXPECT_EQ(store.size(), 10u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(store.Touch(ids[i], address, 101), i >= 90) << i;
}

// Threads making sessions at once far past the cap, as cookie-less clients
// on every I/O thread do: every id is new and well formed, the store ends at
// the cap exactly and keeps none of the old sessions.
TEST(SessionCapTest, ThreadsCreatingPastTheCapAtOnce) {
    constexpr size_t kCap = 6400;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 20000;
    SessionStore store(1h, kCap);
    IpAddress address = Address("10.0.0.10");
    std::vector<std::vector<std::string>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ids[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i) ids[t].push_back(store.Create(address));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(store.size(), kCap);

    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::unordered_set<std::string> distinct;
    for (const auto& mine : ids) {
        for (const std::string& id : mine) {
            ASSERT_EQ(id.size(), SessionStore::kIdLength) << id;
            ASSERT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
            distinct.insert(id);
        }
    }
    EXPECT_EQ(distinct.size(), size_t{kThreads} * kPerThread);

    // Each thread made half its sessions after the first half of its own, so
    // those lapsed, but for a few: a lapse passes over a shard another thread
    // holds, and a thread the machine holds up inside a shard keeps that
    // shard's oldest sessions while it waits (about a shard's share of the
    // cap for each such thread).
    size_t survivors = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread / 2; ++i) survivors += store.Touch(ids[t][i], address) ? 1 : 0;
    }
    EXPECT_LE(survivors, kCap / 8);
    // The count kept no drift: a cap's worth of new sessions, one after the
    // other, replaces every session there was, one for one.
    std::vector<std::string> fresh;
    for (size_t i = 0; i < kCap; ++i) {
        fresh.push_back(store.Create(address));
        ASSERT_EQ(store.size(), kCap) << i;
    }
    for (const std::string& id : fresh) ASSERT_TRUE(store.Touch(id, address)) << id;
}

TEST(SessionCapTest, CapFromTheEnvironment) {
    const struct {
        const char* value;  // nullptr: unset
        size_t expected;
    } cases[] = {{nullptr, 100000}, {"5", 5}, {"2000000", 2000000}, {"0", 100000},
                 {"", 100000},      {"12x", 100000}, {"-3", 100000}};
    std::optional<std::string> saved;
    if (const char* v = std::getenv("ZELTO_HTTP_MAX_SESSIONS")) saved = v;
    for (const auto& c : cases) {
        if (c.value) setenv("ZELTO_HTTP_MAX_SESSIONS", c.value, 1);
        else unsetenv("ZELTO_HTTP_MAX_SESSIONS");
        EXPECT_EQ(SessionStore().capacity(), c.expected) << (c.value ? c.value : "(unset)");
    }
    if (saved) setenv("ZELTO_HTTP_MAX_SESSIONS", saved->c_str(), 1);
    else unsetenv("ZELTO_HTTP_MAX_SESSIONS");
}

std::string SessionCookie(const std::string& answer) {
    const std::string mark = "Set-Cookie: IDHTTPSESSIONID=";
    size_t at = answer.find(mark);
    return at == std::string::npos ? std::string() : answer.substr(at + mark.size(), SessionStore::kIdLength);
}

TEST(SessionCapTest, FloodOfCookielessRequestsStaysUnderTheCap) {
    constexpr size_t kCap = 200;
    HttpServer server;
    server.sessions().set_capacity(kCap);
    server.AddBinding("127.0.0.1", 0);
    server.SetCommandHandler([](ConnectionContext&, Request& request, Response& response) {
        StartSession(request, response);
    });
    server.Activate();
    test::RawClient client("127.0.0.1", server.bound_port());
    auto request = [&](const std::string& id) {
        client.Send("GET / HTTP/1.1\r\nHost: h\r\n" + (id.empty() ? "" : "Cookie: IDHTTPSESSIONID=" + id + "\r\n") +
                    "\r\n");
        return SessionCookie(client.ReadAnswer());
    };
    const std::string kept = request("");
    ASSERT_FALSE(kept.empty());
    const std::string first_of_flood = request("");
    for (int i = 0; i < 2000; ++i) {
        ASSERT_FALSE(request("").empty());
        // A client that does send its cookie back keeps its session.
        if (i % 10 == 0) {
            ASSERT_EQ(request(kept), "") << i;
        }
        ASSERT_LE(server.sessions().size(), kCap);
    }
    EXPECT_EQ(server.sessions().size(), kCap);
    EXPECT_EQ(request(kept), "");
    EXPECT_NE(request(first_of_flood), "");  // lapsed long ago: a new session
    server.Deactivate();
}

}  // namespace
}  // namespace zelto::http
