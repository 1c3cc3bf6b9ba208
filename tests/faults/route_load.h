// Many HTTP clients at once against the service, each request with its own
// deadline, and what came back, route by route: the route's answer, its
// refusal (the failure answer it gives when the database fails), or anything
// else (no answer in time, a broken connection, a wrong status), which the
// fault tests count as a fault of the service.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelto::test {

using Clock = std::chrono::steady_clock;

struct Answer {
    int status = 0;  // 0: no complete answer
    std::string body;
    std::string failure;  // why no complete answer came
};

// One request on a connection of its own ("Connection: close"), given up at
// the deadline.
Answer HttpCall(int port, const std::string& request, Clock::time_point deadline);

// A request of a route: its whole text, and for a write the key its stored
// row is counted by.
struct Call {
    std::string request;
    std::string key;
};

struct Route {
    std::string name;
    // Client number and a number unique to the call.
    std::function<Call(int client, long number)> make;
    std::function<bool(const Answer&)> answered;  // the route's answer (for a write: acknowledged)
    std::function<bool(const Answer&)> refused;   // the route's failure answer
    // For a write: the SQL that counts the stored rows of each key, rows of
    // (key, count); empty for a read.
    std::string count_sql;
};

enum class Outcome { kAnswered, kRefused, kWrong };

struct RouteTally {
    long answered = 0, refused = 0, wrong = 0;
    std::vector<std::string> acknowledged;  // keys of the writes answered
    std::string wrong_sample;               // the first wrong answer
    std::string refused_sample;             // the first refusal
    Clock::duration slowest{};              // the longest a request took, whatever came back
    // The first answer of the route that was asked after `back` (see Load).
    Clock::time_point first_answer_after_back{};
};

// Runs `clients` threads, each calling the routes in turn (client i starts at
// route i), until Stop; every request has `deadline` from its start.
class Load {
public:
    Load(int port, const std::vector<Route>& routes, int clients, std::chrono::seconds deadline);
    ~Load();
    // From now on the first answer of each route is noted (the database is back).
    void MarkBack();
    Clock::time_point Back() const { return back_; }
    // Whether every route has answered a request asked after MarkBack.
    bool EveryRouteAnsweredSinceBack();
    // Stops the clients after their requests in flight and returns the tallies.
    std::map<std::string, RouteTally> Stop();

private:
    void Client(int client);

    int port_;
    const std::vector<Route>& routes_;
    std::chrono::seconds deadline_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> back_marked_{false};
    Clock::time_point back_{};
    std::mutex mutex_;
    std::map<std::string, RouteTally> tallies_;
    std::vector<std::thread> threads_;
};

Outcome Classify(const Route& route, const Answer& answer);

// A number no other call of the process had: write keys stay unique across loads.
long NextCallNumber();

// Counts of the threads of a process and of the database sessions of the
// service, looked at every 100 ms; the most of each seen.
class Sampler {
public:
    Sampler(int pid, std::function<int()> sessions);
    ~Sampler();
    int MostThreads() const { return most_threads_; }
    int MostSessions() const { return most_sessions_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> most_threads_{0}, most_sessions_{0};
    std::thread thread_;
};

// The threads of a process now (its /proc entries).
int ThreadsOf(int pid);

}  // namespace zelto::test
