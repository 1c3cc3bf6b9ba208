// The threads that run request handlers. Internal to the server.
//
// A job goes to the worker that went idle last (the others age out and end
// after the idle time); with none idle it waits in a queue. The pool grows in
// two ways:
//  - at once, while it has fewer workers than the CPUs the process may use;
//  - past that, only while jobs wait and workers are held up: a housekeeping
//    thread looks every millisecond while jobs wait, and counts a worker
//    whose job has run for a few milliseconds and that sleeps (on the
//    database, a lock, a slow client) as held, as it does one whose job has
//    run for tens of milliseconds whatever it does; it adds workers until as
//    many run freely as there are CPUs.
// So a flood of short requests is served by about one worker per CPU, which
// rarely sleeps, while handlers that block never starve the ones behind them
// (not even one that waits for a request still queued).
// The same thread runs a periodic chore (the server's session sweep), and
// watches the I/O threads while they answer quick requests themselves.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelto::http {

// Whether a thread of this process is running or waiting for a processor,
// rather than sleeping (on a lock, a socket, the database). The housekeeping
// thread asks before it adds threads for one that seems held up.
bool ThreadIsRunning(pid_t thread);

struct WorkerPoolSettings {
    size_t max_workers = 256;
    // Workers started at once when a job finds none idle, and the number that
    // should run freely when jobs wait.
    size_t eager_workers = 4;
    std::chrono::milliseconds idle_lifetime{30000};
    size_t stack_bytes = 8u << 20;
    // The periodic chore and its interval (none when empty).
    std::function<void()> chore;
    std::chrono::milliseconds chore_interval{1000};
    // Called every millisecond from a call to Watch on, while it answers that
    // there is something to watch.
    std::function<bool()> watch;
};

class WorkerPool {
public:
    struct Job {
        void (*run)(void* argument) = nullptr;
        void* argument = nullptr;
    };

    explicit WorkerPool(WorkerPoolSettings settings);
    ~WorkerPool();  // Stop()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts the housekeeping thread; throws std::system_error when it cannot.
    void Start();
    // Runs `job` on a worker as soon as one is free. Never blocks on a job.
    void Submit(Job job);
    // Asks the housekeeping thread to call the watch every millisecond until
    // it answers that there is nothing to watch (cheap when it already does).
    void Watch();
    // Runs what is queued, then ends every worker and the housekeeping thread,
    // waiting for jobs still running. Submit no more jobs once it is called.
    void Stop();

    size_t worker_count() const;
    size_t idle_count() const;

private:
    struct Worker;
    using Clock = std::chrono::steady_clock;

    static void* WorkerEntry(void* pool);
    void RunWorker();
    void Supervise();
    // How many workers to add while jobs wait (lock held).
    size_t WorkersWanted() const;
    // Starts `count` workers already counted in workers_ (lock not held).
    void StartWorkers(size_t count);

    const WorkerPoolSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable supervisor_wake_;
    std::condition_variable all_ended_;
    std::deque<Job> queue_;
    std::vector<Worker*> all_;   // the workers running
    std::vector<Worker*> idle_;  // the last to go idle at the back
    std::atomic<bool> watching_{false};
    size_t workers_ = 0;         // threads started and not ended
    bool stalled_ = false;       // jobs wait and no worker is idle: the supervisor watches
    bool stopping_ = false;
    bool supervisor_running_ = false;
    std::thread supervisor_;
};

}  // namespace zelto::http
