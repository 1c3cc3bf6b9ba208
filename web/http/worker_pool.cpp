#include "web/http/worker_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace zelto::http {

namespace {

// How often the housekeeping thread looks while jobs wait, and how long a job
// runs before its worker counts as held up even while it computes.
constexpr auto kTick = std::chrono::milliseconds(1);
constexpr auto kBusyAfter = std::chrono::milliseconds(20);
// Workers whose state one look reads at most (each costs a read of /proc).
constexpr size_t kMostLooked = 64;

int64_t Ticks(std::chrono::steady_clock::time_point when) { return when.time_since_epoch().count(); }

pid_t ThisThread() {
    thread_local const pid_t id = ::gettid();
    return id;
}

}  // namespace

// A worker waits on a semaphore of its own: the one that hands it a job wakes
// it without the pool's lock, and it takes the job without the lock either.
struct WorkerPool::Worker {
    Worker() { ::sem_init(&wake, 0, 0); }
    ~Worker() { ::sem_destroy(&wake); }

    // False when `wait` passed first.
    bool WaitFor(std::chrono::milliseconds wait) {
        // The semaphore's clock is the wall clock: a jump of it only makes an
        // idle worker end a little sooner or later.
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += static_cast<time_t>(wait.count() / 1000);
        until.tv_nsec += static_cast<long>(wait.count() % 1000) * 1000000;
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        for (;;) {
            if (::sem_timedwait(&wake, &until) == 0) return true;
            if (errno != EINTR) return false;
        }
    }
    void Wait() {
        while (::sem_wait(&wake) != 0 && errno == EINTR) {
        }
    }

    sem_t wake;
    // Set by Submit (under the pool's lock) before it wakes the worker.
    Job job;
    bool has_job = false;
    // When the job running started (steady clock ticks); 0 between jobs.
    std::atomic<int64_t> job_started{0};
    pid_t thread = ThisThread();
};

bool ThreadIsRunning(pid_t thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(thread));
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return false;
    text[n] = '\0';
    const char* name_end = std::strrchr(text, ')');  // the state follows the name in parentheses
    return name_end != nullptr && name_end[1] == ' ' && name_end[2] == 'R';
}

WorkerPool::WorkerPool(WorkerPoolSettings settings) : settings_(std::move(settings)) {}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Start() {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    supervisor_running_ = true;
    supervisor_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "http-pool");
        Supervise();
    });
}

void WorkerPool::Submit(Job job) {
    std::unique_lock lock(mutex_);
    if (!idle_.empty()) {
        Worker* worker = idle_.back();
        idle_.pop_back();
        worker->job = job;
        worker->has_job = true;
        lock.unlock();
        // The worker cannot end before it has taken this wake-up.
        ::sem_post(&worker->wake);
        return;
    }
    queue_.push_back(job);
    // The housekeeping thread starts the workers (worker_pool.h); below the
    // eager count it is woken for every job, as each gets a worker at once.
    if (!stalled_ || workers_ < EagerCount()) {
        stalled_ = true;
        supervisor_wake_.notify_one();
    }
}

size_t WorkerPool::StartWorkers(size_t count) {
    size_t started = 0;
    for (size_t i = 0; i < count; ++i) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (settings_.stack_bytes > 0) pthread_attr_setstacksize(&attributes, settings_.stack_bytes);
        pthread_t thread;
        int error = pthread_create(&thread, &attributes, &WorkerPool::WorkerEntry, this);
        pthread_attr_destroy(&attributes);
        if (error != 0) {
            // Out of threads for now: the jobs wait for the workers there are,
            // and the housekeeping thread tries again while they wait.
            std::lock_guard lock(mutex_);
            --workers_;
            if (workers_ == 0) all_ended_.notify_all();
        } else {
            ++started;
        }
    }
    return started;
}

void* WorkerPool::WorkerEntry(void* pool) {
    pthread_setname_np(pthread_self(), "http-worker");
    static_cast<WorkerPool*>(pool)->RunWorker();
    return nullptr;
}

void WorkerPool::RunWorker() {
    Worker self;
    std::unique_lock lock(mutex_);
    all_.push_back(&self);
    for (;;) {
        Job job;
        if (!queue_.empty()) {
            job = queue_.front();
            queue_.pop_front();
        } else if (stopping_) {
            break;
        } else {
            idle_.push_back(&self);
            lock.unlock();
            if (!self.WaitFor(settings_.idle_lifetime)) {
                lock.lock();
                auto listed = std::find(idle_.begin(), idle_.end(), &self);
                if (listed != idle_.end()) {
                    idle_.erase(listed);  // nobody took it: it ends
                    break;
                }
                lock.unlock();
                self.Wait();  // taken meanwhile: its wake-up is on the way
            }
            if (!self.has_job) {  // woken to stop
                lock.lock();
                continue;
            }
            job = self.job;
            self.has_job = false;
        }
        if (lock.owns_lock()) lock.unlock();
        self.job_started.store(Ticks(Clock::now()), std::memory_order_relaxed);
        job.run(job.argument);
        self.job_started.store(0, std::memory_order_relaxed);
        lock.lock();
    }
    all_.erase(std::find(all_.begin(), all_.end(), &self));
    // The last touch of the pool: Stop waits for this under the same lock.
    --workers_;
    if (workers_ == 0) all_ended_.notify_all();
}

size_t WorkerPool::EagerCount() const { return std::min(settings_.eager_workers, settings_.max_workers); }

size_t WorkerPool::EagerWanted() const {
    // Started and not yet listed: each takes a waiting job as soon as it runs.
    size_t starting = workers_ - all_.size();
    if (!idle_.empty() || queue_.size() <= starting || workers_ >= EagerCount()) return 0;
    return std::min(queue_.size() - starting, EagerCount() - workers_);
}

size_t WorkerPool::WorkersWanted() const {
    if (queue_.empty() || !idle_.empty() || workers_ >= settings_.max_workers) return 0;
    if (workers_ < EagerCount()) return EagerWanted();
    size_t starting = workers_ - all_.size();
    if (queue_.size() <= starting) return 0;
    int64_t busy_before = Ticks(Clock::now() - kBusyAfter);
    size_t running = starting;
    size_t looked = 0;
    for (const Worker* worker : all_) {
        // A sample is enough to tell blocked workers from busy ones, and keeps
        // each look cheap with hundreds of workers.
        if (++looked > kMostLooked) break;
        int64_t started = worker->job_started.load(std::memory_order_relaxed);
        if (started == 0) {
            ++running;  // between two jobs: about to take the next
        } else if (started >= busy_before && ThreadIsRunning(worker->thread)) {
            ++running;
        }
        if (running >= settings_.eager_workers) return 0;
    }
    // The processors are not all in use while requests wait: the workers are
    // blocked, and each waiting request gets a worker of its own.
    return std::min(queue_.size() - starting, settings_.max_workers - workers_);
}

void WorkerPool::Supervise() {
    std::unique_lock lock(mutex_);
    Clock::time_point next_chore = Clock::now() + settings_.chore_interval;
    while (!stopping_) {
        bool starved = stalled_ && !queue_.empty() && idle_.empty();
        if (starved) {
            bool short_of_threads = false;
            if (size_t wanted = WorkersWanted(); wanted > 0) {
                workers_ += wanted;
                lock.unlock();
                short_of_threads = StartWorkers(wanted) < wanted;
                lock.lock();
            }
            // Woken early for a job that gets an eager worker at once; when
            // threads could not be started, it tries again a tick later.
            supervisor_wake_.wait_for(lock, kTick,
                                      [&] { return stopping_ || (!short_of_threads && EagerWanted() > 0); });
            if (stopping_) break;
        } else {
            stalled_ = false;
            auto wake = [&] { return stopping_ || stalled_; };
            if (settings_.chore) {
                supervisor_wake_.wait_until(lock, next_chore, wake);
            } else {
                supervisor_wake_.wait(lock, wake);
            }
        }
        if (settings_.chore && !stopping_ && Clock::now() >= next_chore) {
            lock.unlock();
            settings_.chore();
            lock.lock();
            next_chore = Clock::now() + settings_.chore_interval;
        }
    }
}

bool WorkerPool::Stop(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    // Idle workers leave the list and are woken without a job: they end.
    std::vector<Worker*> idle;
    idle.swap(idle_);
    for (Worker* worker : idle) ::sem_post(&worker->wake);
    supervisor_wake_.notify_all();
    if (supervisor_running_) {
        supervisor_running_ = false;
        lock.unlock();
        supervisor_.join();
        lock.lock();
    }
    // Jobs still queued have no worker when every one has ended: start one.
    if (!queue_.empty() && workers_ == 0) {
        ++workers_;
        lock.unlock();
        StartWorkers(1);
        lock.lock();
    }
    auto ended = [&] { return workers_ == 0; };
    if (wait == std::chrono::milliseconds::max()) {
        all_ended_.wait(lock, ended);
    } else if (!all_ended_.wait_for(lock, wait, ended)) {
        return false;
    }
    // Only when no worker could be started at all: the jobs run here.
    while (!queue_.empty()) {
        Job job = queue_.front();
        queue_.pop_front();
        lock.unlock();
        job.run(job.argument);
        lock.lock();
    }
    return true;
}

size_t WorkerPool::worker_count() const {
    std::lock_guard lock(mutex_);
    return workers_;
}

size_t WorkerPool::idle_count() const {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

}  // namespace zelto::http
