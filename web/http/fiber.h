// A handler's own stack on an I/O thread. Internal to the server.
//
// A request of a route whose handler waits on nothing but sockets through the
// thread's waiter (util/socket_waiter.h: the database's) runs on its I/O
// thread as a fiber: its own stack, which it leaves whenever it would wait
// (fiber_task.h hands the socket to the reactor) and which the reactor
// resumes once the wait is over. While one fiber waits, the thread reads,
// answers and runs other connections' fibers, and no thread sleeps for the
// database.
//
// A fiber runs only on the thread that started it: it is never resumed by
// another (thread-local values seen before a wait are still the thread's own
// after it).
#pragma once

#include <ucontext.h>

#include <cstddef>

namespace zelto::http {

class Fiber {
public:
    using Body = void (*)(void* argument);

    // Bytes of stack a fiber may use; a page below them faults when passed.
    static constexpr size_t kStackBytes = 256 * 1024;

    // Ready to run `body(argument)`, which must not throw. Takes a stack from
    // the thread's cache of freed ones, else maps a new one (throws
    // std::bad_alloc when it cannot).
    Fiber(Body body, void* argument);
    // Only once ended, or never resumed.
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // On the thread's own stack: runs the fiber until it suspends itself or
    // ends. True once it has ended.
    bool Resume();
    bool ended() const { return ended_; }

    // On the fiber: gives the thread back to whoever resumed it, and returns
    // when it is resumed.
    void Suspend();

    // The fiber running on this thread, or null on the thread's own stack.
    static Fiber* Current();

    // For tests: while on, each fiber made afterwards has its stack filled
    // with a mark before it runs, and how deep it wrote is looked at when it
    // is destroyed. DeepestStackUse: the most bytes any such fiber used since
    // measuring was turned on (fibers still alive are not counted).
    static void MeasureStacks(bool on);
    static size_t DeepestStackUse();

private:
    static void Entry(unsigned high, unsigned low);

    Body body_;
    void* argument_;
    void* stack_ = nullptr;  // the mapping, its guard page first
    ucontext_t context_{};
    ucontext_t caller_{};
    bool ended_ = false;
    bool measured_ = false;  // its stack was filled with the mark
    // What the sanitizers need to follow a stack switch.
    const void* caller_stack_ = nullptr;
    size_t caller_stack_bytes_ = 0;
    void* sanitizer_fiber_ = nullptr;
    void* caller_sanitizer_fiber_ = nullptr;
};

}  // namespace zelto::http
