// Bytes per HTTP session after creating 1,000,000, and the time to create,
// touch and sweep them, beside a std::unordered_map of the same records as the
// baseline.
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include "web/http/session_store.h"

using namespace zelto::http;
using Clock = std::chrono::steady_clock;

namespace {

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main() {
    constexpr size_t kSessions = 1000000;
    IpAddress address;
    IpAddress::Parse("192.168.10.20", address);

    SessionStore store(std::chrono::milliseconds(600000), kSessions);
    std::vector<std::string> ids;
    ids.reserve(kSessions);
    size_t ids_heap = HeapInUse();
    auto start = Clock::now();
    for (size_t i = 0; i < kSessions; ++i) ids.push_back(store.Create(address, 1000));
    double create_seconds = Seconds(start);
    size_t store_bytes = HeapInUse() - ids_heap;
    size_t table_bytes = store.MemoryBytes();
    start = Clock::now();
    size_t found = 0;
    for (const std::string& id : ids) found += store.Touch(id, address, 2000);
    double touch_seconds = Seconds(start);
    start = Clock::now();
    size_t swept = store.Sweep(2000 + 600000);
    double sweep_seconds = Seconds(start);

    // Baseline: the obvious map from id text to (address, last use).
    struct Entry {
        IpAddress address;
        uint32_t last_use;
    };
    size_t map_before = HeapInUse();
    auto map = std::make_unique<std::unordered_map<std::string, Entry>>();
    start = Clock::now();
    for (const std::string& id : ids) map->emplace(id, Entry{address, 1000});
    double map_seconds = Seconds(start);
    size_t map_bytes = HeapInUse() - map_before;

    std::printf("sessions created        %zu (found again %zu, swept %zu)\n", kSessions, found, swept);
    std::printf("store bytes/session     %.1f (tables report %.1f)\n", double(store_bytes) / kSessions,
                double(table_bytes) / kSessions);
    std::printf("baseline bytes/session  %.1f (unordered_map<string, record>)\n", double(map_bytes) / kSessions);
    std::printf("ratio store/baseline    %.2f\n", double(store_bytes) / double(map_bytes));
    std::printf("create  %.0f ns/session, touch %.0f ns, sweep of all %.1f ms; baseline insert %.0f ns\n",
                create_seconds * 1e9 / kSessions, touch_seconds * 1e9 / kSessions, sweep_seconds * 1e3,
                map_seconds * 1e9 / kSessions);

    // Many threads creating sessions at once, as connection threads do, with the
    // sweeper running beside them: first with room for all of them, then under
    // the default cap, where every session made past it lapses another.
    constexpr int kThreads = 64;
    constexpr size_t kEach = 20000;
    for (size_t capacity : {kThreads * kEach, SessionStore::DefaultCapacity()}) {
        SessionStore shared(std::chrono::milliseconds(600000), capacity);
        std::atomic<bool> done = false;
        std::thread sweeper([&] {
            while (!done) {
                shared.Sweep();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        start = Clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (size_t i = 0; i < kEach; ++i) shared.Create(address);
            });
        }
        for (auto& thread : threads) thread.join();
        double parallel_seconds = Seconds(start);
        done = true;
        sweeper.join();
        std::printf("%d threads, cap %zu: %.0f sessions/s created together; %zu kept, %.1f MiB of tables\n", kThreads,
                    capacity, kThreads * kEach / parallel_seconds, shared.size(), shared.MemoryBytes() / 1048576.0);
    }
    return 0;
}
