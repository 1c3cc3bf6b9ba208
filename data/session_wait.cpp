#include "data/session_wait.h"

namespace zelto {

namespace {

// Kept out of line on purpose (no inline accessor in the header): a fiber
// may resume on another thread, and a call the compiler cannot see into
// makes it look up the calling thread's slot afresh each time.
thread_local SessionWaiter* current_waiter = nullptr;

}  // namespace

SessionWaiter* CurrentSessionWaiter() noexcept { return current_waiter; }

ScopedSessionWaiter::ScopedSessionWaiter(SessionWaiter* waiter) noexcept : previous_(current_waiter) {
    current_waiter = waiter;
}

ScopedSessionWaiter::~ScopedSessionWaiter() { current_waiter = previous_; }

}  // namespace zelto
