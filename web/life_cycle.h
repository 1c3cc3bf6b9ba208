// The start/stop life cycle that every framework object shares: the server,
// its connectors, the handlers and contexts, and the component holders.
//
// Start and Stop act once per change of state and never raise: a part whose
// start fails stays stopped, without a log line, and the rest of the server
// goes on. Both are serialised per object; the state flags are read without
// a lock by the request threads.
#pragma once

#include <atomic>
#include <mutex>

namespace zelto::web {

class TLifeCycle {
public:
    TLifeCycle() = default;
    TLifeCycle(const TLifeCycle&) = delete;
    TLifeCycle& operator=(const TLifeCycle&) = delete;
    virtual ~TLifeCycle() = default;

    // Runs DoStart once while stopped; a failure leaves the object stopped.
    void Start() noexcept;
    // Runs DoStop once while started; a failure leaves the object as it was.
    void Stop() noexcept;
    bool IsStarted() const noexcept { return started_.load(std::memory_order_acquire); }
    bool IsStopped() const noexcept { return stopped_.load(std::memory_order_acquire); }

protected:
    virtual void DoStart() {}
    virtual void DoStop() {}

    // Raise "Component started already!" / "Component stopped already!".
    void CheckNotStarted() const;
    void CheckNotStopped() const;

private:
    void SetStarted();
    void SetStopped();

    std::atomic<bool> started_{false};
    std::atomic<bool> stopped_{true};
    std::mutex cs_;
};

// The interface names the rest of the framework speaks of.
using ILifeCycle = TLifeCycle;

}  // namespace zelto::web
