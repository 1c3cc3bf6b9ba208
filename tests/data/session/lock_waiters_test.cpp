// The bound on requests waiting for named locks: per lock, in all, and as a
// share of the database sessions; places given back when they go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "data/session/lock_waiters.h"

namespace zelto {
namespace {

TEST(LockWaitGate, AdmitsUpToEachBound) {
    // Each step enters a lock ("+name") or lets the oldest place of a lock go
    // ("-name"), and says whether an enter was admitted.
    struct Step {
        const char* op;
        bool admitted;
    };
    const struct {
        const char* name;
        // Given as {per lock, in all}. max_sessions feeds the share of the sessions, so with 6
        // sessions and a total of 100 only 3 may wait, as the fourth case checks.
        LockWaitLimits limits;
        size_t max_sessions;
        std::vector<Step> steps;
    } cases[] = {
        {"per lock", {2, 10}, 200, {{"+a", true}, {"+a", true}, {"+a", false}, {"+b", true}, {"+b", true}, {"+b", false}}},
        {"a place given back admits the next", {2, 10}, 200, {{"+a", true}, {"+a", true}, {"+a", false}, {"-a", true},
                                                              {"+a", true}, {"+a", false}}},
        {"in all", {5, 3}, 200, {{"+a", true}, {"+b", true}, {"+c", true}, {"+d", false}, {"+a", false}, {"-b", true},
                                 {"+d", true}}},
        {"in all, cut to half the sessions", {5, 100}, 6, {{"+a", true}, {"+b", true}, {"+c", true}, {"+d", false}}},
        {"one session still lets one wait", {5, 100}, 1, {{"+a", true}, {"+b", false}, {"-a", true}, {"+b", true}}},
        {"a lock without waiters is forgotten", {1, 10}, 200, {{"+a", true}, {"-a", true}, {"+a", true}, {"+a", false}}},
    };
    // Each case runs on a fresh gate. After every enter it checks that the gate's waiting count
    // equals the places the test still holds, and that its refused count equals the refusals seen
    // so far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LockWaitGate gate(c.limits);
        // A list keeps the order of entry, so the first match for a name is that lock's oldest
        // place. Destroying a Place is what gives it back to the gate.
        std::list<std::pair<std::string, std::optional<LockWaitGate::Place>>> held;
        uint64_t refused = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.op);
            // Skips the leading sign, so "+a" names the lock "a".
            const std::string name = step.op + 1;
            if (step.op[0] == '-') {
                for (auto it = held.begin(); it != held.end(); ++it)
                    if (it->first == name) {
                        held.erase(it);
                        break;
                    }
                continue;
            }
            // Every enter passes max_sessions, so the share of the sessions bounds each step as
            // well as the total.
            std::optional<LockWaitGate::Place> place = gate.Enter(name, c.max_sessions);
            EXPECT_EQ(place.has_value(), step.admitted);
            if (place) held.emplace_back(name, std::move(place));
            else ++refused;
            EXPECT_EQ(gate.Statistics().waiting, held.size());
            EXPECT_EQ(gate.Statistics().refused, refused);
        }
        // Destroying every remaining place must bring the waiting count back to zero.
        held.clear();
        EXPECT_EQ(gate.Statistics().waiting, 0u);
    }
}

TEST(LockWaitGate, ShareOfTheSessions) {
    const struct {
        LockWaitLimits limits;
        size_t max_sessions;
        size_t share;
    } cases[] = {
        {{64, 128}, 200, 100}, {{64, 128}, 1000, 128}, {{64, 128}, 257, 128},
        {{64, 128}, 3, 1},     {{64, 128}, 1, 1},      {{64, 10}, 200, 10},
    };
    // The expected share is half of max_sessions, cut to the total bound and never below one. 200
    // gives 100, 257 gives 128, 1000 gives 128 from the total, and both 3 and 1 give 1.
    for (const auto& c : cases)
        EXPECT_EQ(LockWaiterShare(c.limits, c.max_sessions), c.share) << c.limits.total << " of " << c.max_sessions;
}

TEST(LockWaitGate, LimitsFromTheEnvironment) {
    const struct {
        const char* per_key;  // nullptr: unset
        const char* total;
        // A value that is unset, zero, empty, starts with a space, ends with a letter, is negative
        // or overflows leaves that bound at its default of 64 per key or 128 in all. Each variable
        // is judged on its own, as the last case shows.
        size_t expected_per_key, expected_total;
    } cases[] = {
        {nullptr, nullptr, 64, 128}, {"8", "40", 8, 40},   {"0", "0", 64, 128},  {"", " 5", 64, 128},
        {"7x", "-1", 64, 128},       {"1", "1", 1, 1},     {"99999999999999999999", "300", 64, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.per_key ? c.per_key : "<unset>") + " / " + (c.total ? c.total : "<unset>"));
        // The overwrite flag of 1 replaces any value left by an earlier case.
        if (c.per_key) setenv("ZELTO_LOCK_MAX_WAITERS_PER_KEY", c.per_key, 1);
        else unsetenv("ZELTO_LOCK_MAX_WAITERS_PER_KEY");
        if (c.total) setenv("ZELTO_LOCK_MAX_WAITERS", c.total, 1);
        else unsetenv("ZELTO_LOCK_MAX_WAITERS");
        const LockWaitLimits limits = LockWaitLimitsFromEnvironment();
        EXPECT_EQ(limits.per_lock, c.expected_per_key);
        EXPECT_EQ(limits.total, c.expected_total);
    }
    // Cleared afterwards so that later tests read the defaults.
    unsetenv("ZELTO_LOCK_MAX_WAITERS_PER_KEY");
    unsetenv("ZELTO_LOCK_MAX_WAITERS");
}

}  // namespace
}  // namespace zelto
