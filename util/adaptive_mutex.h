// A mutex for critical sections of a few hundred nanoseconds taken by many
// threads: a thread that finds it held spins a little before it sleeps, as the
// holder is usually about to let go. Putting a thread to sleep and waking it
// costs microseconds and two context switches, many times the section itself.
//
// Meets the standard Lockable requirements (std::lock_guard, std::unique_lock).
#pragma once

#include <pthread.h>

namespace zelto {

class AdaptiveMutex {
public:
    AdaptiveMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

    void lock() { pthread_mutex_lock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

}  // namespace zelto
