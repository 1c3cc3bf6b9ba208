// The memory that request bodies may hold at once across one server. Without
// it, a handful of clients sending large bodies together can take the process
// past what the machine holds, each body being within max_body_bytes on its
// own.
//
// A reader takes a body's share as the bytes arrive (the room its buffer
// needs, never the length a header announces). The share goes back once the
// handler is done with the body (BodyShare frees it on every path out: the
// request ends, is refused, or the connection drops).
//
// A second budget of the same kind counts the bytes connections keep between
// reads (unfinished headers: kept_bytes.h), so that many clients that each
// hold the start of a large header cannot either.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace zelto::http {

class BodyBudget {
public:
    explicit BodyBudget(uint64_t limit) : limit_(limit) {}
    BodyBudget(const BodyBudget&) = delete;
    BodyBudget& operator=(const BodyBudget&) = delete;

    // Takes `bytes` when they fit beside what is held; false (nothing taken) otherwise.
    bool TryTake(uint64_t bytes) {
        uint64_t held = held_.load(std::memory_order_relaxed);
        do {
            if (bytes > limit_ - std::min(held, limit_)) return false;
        } while (!held_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
        return true;
    }
    void Give(uint64_t bytes) { held_.fetch_sub(bytes, std::memory_order_relaxed); }
    uint64_t held() const { return held_.load(std::memory_order_relaxed); }
    uint64_t limit() const { return limit_; }

private:
    const uint64_t limit_;
    std::atomic<uint64_t> held_{0};
};

// What one request holds of a budget (none when the reader has no budget:
// tests and the fuzzer read without one).
class BodyShare {
public:
    explicit BodyShare(BodyBudget* budget) : budget_(budget) {}
    ~BodyShare() { Release(); }
    BodyShare(const BodyShare&) = delete;
    BodyShare& operator=(const BodyShare&) = delete;

    bool Grow(uint64_t bytes) {
        if (budget_ == nullptr || bytes == 0) return true;
        if (!budget_->TryTake(bytes)) return false;
        bytes_ += bytes;
        return true;
    }
    // Whether `bytes` could ever be held, were the budget free.
    bool CouldEverHold(uint64_t bytes) const { return budget_ == nullptr || bytes <= budget_->limit(); }
    void Shrink(uint64_t bytes) {
        bytes = std::min(bytes, bytes_);
        if (budget_ != nullptr && bytes > 0) budget_->Give(bytes);
        bytes_ -= bytes;
    }
    void Release() {
        if (budget_ != nullptr && bytes_ > 0) budget_->Give(bytes_);
        bytes_ = 0;
    }

private:
    BodyBudget* budget_;
    uint64_t bytes_ = 0;
};

}  // namespace zelto::http
