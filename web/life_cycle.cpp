#include "web/life_cycle.h"

#include "web/web_exception.h"

namespace zelto::web {

void TLifeCycle::Start() noexcept {
    if (IsStarted()) return;
    std::lock_guard lock(cs_);
    if (IsStarted()) return;  // another thread started it while this one waited
    try {
        DoStart();
        SetStarted();
    } catch (...) {
        // A part that cannot start stays stopped; nothing is recorded.
    }
}

void TLifeCycle::Stop() noexcept {
    if (IsStopped()) return;
    std::lock_guard lock(cs_);
    if (IsStopped()) return;
    try {
        DoStop();
        SetStopped();
    } catch (...) {
        // The object keeps its state.
    }
}

void TLifeCycle::CheckNotStarted() const {
    if (IsStarted()) throw EWebComponentException("Component started already!");
}

void TLifeCycle::CheckNotStopped() const {
    if (IsStopped()) throw EWebComponentException("Component stopped already!");
}

void TLifeCycle::SetStarted() {
    stopped_.store(false, std::memory_order_release);
    started_.store(true, std::memory_order_release);
}

void TLifeCycle::SetStopped() {
    started_.store(false, std::memory_order_release);
    stopped_.store(true, std::memory_order_release);
}

}  // namespace zelto::web
