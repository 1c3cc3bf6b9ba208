// Which requests are quick to answer, learnt from the requests before them.
// Internal to the server.
//
// Handing a request from its I/O thread to a worker costs a wake-up and two
// thread switches, more than a static file or a short text takes to answer.
// A request whose method and path were answered quickly several times in a
// row (handler and writing together, without the thread going to sleep on
// anything: a database answer, a lock, a client) is answered on the I/O
// thread itself; one slow or sleeping answer sends that route back to the
// workers until it proves quick again there. Whether a thread slept costs a
// system call to learn: it is asked while a route proves itself, and of one
// answer in kRecheck after that. A route seen to sleep, or to take long
// before it proved quick (most routes that read the database), is asked only
// of one answer in kRelearn, so that it costs nothing on the others and may
// still prove quick one day; a quick route slow once proves itself again.
// The answer itself is never written by the
// handler (it goes out after the handler returns, without waiting for the
// client: connection.h), so a slow client
// cannot make a quick route block; should its handler block after all, the
// I/O thread's other connections are handed to a new thread (io_thread.h,
// at most one at a time), so it never holds up the others for long.
//
// Routes share slots by a hash of their key: at worst a slow route runs once
// on the I/O thread on the record of a quick one, and its slow answer sends
// both back to the workers.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zelto::http {

class QuickRoutes {
public:
    // Answers this long or shorter count as quick, unless their thread slept;
    // this many quick ones in a row make a route quick. The time is generous:
    // writing an answer also does the kernel's work for other connections'
    // packets now and then, and sleeping is what really disqualifies.
    static constexpr std::chrono::microseconds kQuick{1000};
    static constexpr uint8_t kProof = 8;
    static constexpr unsigned kRecheck = 32;
    static constexpr unsigned kRelearn = 1024;
    // Answers this short count as quick whatever they did.
    static constexpr std::chrono::microseconds kQuickAnyway{20};

    static size_t KeyOf(std::string_view method, std::string_view path) {
        return std::hash<std::string_view>()(path) * 31 + std::hash<std::string_view>()(method);
    }

    bool IsQuick(size_t key) const { return Slot(key).load(std::memory_order_relaxed) == kProof; }

    // Whether to learn if the thread sleeps while it answers this request:
    // always while the route proves itself, else one answer in kRecheck of a
    // quick route and one in kRelearn of a route seen not to be quick.
    bool AskWhetherItSleeps(size_t key) const {
        uint8_t state = Slot(key).load(std::memory_order_relaxed);
        if (state < kProof) return true;
        thread_local unsigned answers = 0;
        return ++answers % (state == kProof ? kRecheck : kRelearn) == 0;
    }

    // The route blocked: it is answered by workers until it proves quick again.
    void Demote(size_t key) { Slot(key).store(0, std::memory_order_relaxed); }

    // `asked`: whether `slept` was learnt (AskWhetherItSleeps); an answer
    // not asked about proves nothing.
    void Record(size_t key, std::chrono::steady_clock::duration took, bool slept, bool asked = true) {
        std::atomic<uint8_t>& slot = Slot(key);
        // Races between two answers of one route may lose a count: harmless.
        uint8_t state = slot.load(std::memory_order_relaxed);
        if (slept || (took > kQuick && state != kProof)) {
            slot.store(kNotQuick, std::memory_order_relaxed);
            return;
        }
        if (took > kQuick) {
            // A quick route slow once (a cold cache, a busy processor): back
            // to the workers, where it proves itself again.
            slot.store(0, std::memory_order_relaxed);
        } else if (state == kNotQuick) {
            if (asked) slot.store(1, std::memory_order_relaxed);  // proves itself again from here
        } else if (state < kProof) {
            slot.store(static_cast<uint8_t>(state + 1), std::memory_order_relaxed);
        }
    }

private:
    static constexpr size_t kSlots = 4096;
    // A slot counts the quick answers in a row up to kProof (quick); this
    // marks a route seen to sleep, or to take long before it proved quick.
    static constexpr uint8_t kNotQuick = 0xFF;

    std::atomic<uint8_t>& Slot(size_t key) const { return slots_[key % kSlots]; }

    mutable std::array<std::atomic<uint8_t>, kSlots> slots_{};
};

}  // namespace zelto::http
