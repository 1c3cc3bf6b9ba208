// The threads that run request handlers. Internal to the server; it knows
// nothing of connections or sockets: a job is a function and its argument.
//
// A job goes to the worker that went idle last (the others age out and end
// after the idle time); with none idle it waits in a queue. The pool grows:
//  - at once, while it has fewer workers than the CPUs the process may use;
//  - past that, while jobs wait and fewer workers run on a processor than
//    there are CPUs (the others are blocked: on the database, a lock): a
//    housekeeping thread looks as soon as a job waits and then every
//    millisecond, and starts a worker for every waiting job at once, up to
//    max_workers, however short the handlers are. A worker whose job has
//    run for tens of milliseconds counts as held whatever it does.
// So requests in flight follow the clients when handlers wait on something,
// while a flood of short requests that keep the processors busy is served by
// about one worker per CPU.
// Only the housekeeping thread starts workers, never the thread that submits
// (an I/O thread): that one neither waits on a thread's creation nor has a
// new thread wear its name until the worker names itself.
// The same thread runs a periodic chore (the server's housekeeping: the
// session sweep, the log's windows, the layers above's work); worker growth
// waits while it runs, so the chore does only short work.
#pragma once

#include <sys/types.h>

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
    // Runs what is queued, then ends every worker and the housekeeping thread,
    // waiting up to `wait` for jobs still running. False when some still run
    // then: the pool must then outlive them (its owner abandons it). Submit no
    // more jobs once it is called.
    bool Stop(std::chrono::milliseconds wait = std::chrono::milliseconds::max());

    size_t worker_count() const;
    size_t idle_count() const;

private:
    struct Worker;
    using Clock = std::chrono::steady_clock;

    static void* WorkerEntry(void* pool);
    void RunWorker();
    void Supervise();
    // The workers started at once when jobs find none idle.
    size_t EagerCount() const;
    // How many workers to start at once for waiting jobs, below the eager
    // count (lock held).
    size_t EagerWanted() const;
    // How many workers to start while jobs wait (lock held).
    size_t WorkersWanted() const;
    // Starts `count` workers already counted in workers_ (lock not held);
    // how many could be started.
    size_t StartWorkers(size_t count);

    const WorkerPoolSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable supervisor_wake_;
    std::condition_variable all_ended_;
    std::deque<Job> queue_;
    std::vector<Worker*> all_;   // the workers running
    std::vector<Worker*> idle_;  // the last to go idle at the back
    size_t workers_ = 0;         // threads started and not ended
    bool stalled_ = false;       // jobs wait and no worker is idle: the supervisor watches
    bool stopping_ = false;
    bool supervisor_running_ = false;
    std::thread supervisor_;
};

}  // namespace zelto::http
